#pragma once

#include <QString>

// Asks question on the terminal and waits for the answer, Ctrl+C included.
// Yes only for an answer that starts with y (or the language's own yes);
// false at once when standard input is not a terminal, as a script that
// forgot --yes must not hang or erase anything.
bool confirm(const QString &question);

// Whether standard input is a terminal that can be asked.
bool canAsk();
