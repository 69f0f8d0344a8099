#pragma once

#include <QString>
#include <QVariant>

// The updater's words for a worker error (hiddfu_worker::Errors with its
// parameter), translated; the updater window and tachra2-cli say the same.
QString dfuErrorText(int code, const QVariant &param);
