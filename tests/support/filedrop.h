#pragma once

class QString;
class QWidget;

namespace tachra2test {

// Drags one local file onto target and drops it there, the two events a
// file manager's drag sends.
void dropFile(QWidget *target, const QString &path);

} // namespace tachra2test
