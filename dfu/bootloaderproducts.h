#pragma once

#include <QStringList>

// Product strings of the Norvane USB bootloaders, in the order the search
// tries them; the updater window and tachra2-cli look for the same ones.
QStringList bootloaderProductNames();
