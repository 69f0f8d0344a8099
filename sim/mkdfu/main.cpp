/*
 * Runs the package builder once and exits with its status.
 */
#include "mkdfu.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tachra2-mkdfu"));
    return mkdfu::run(app.arguments());
}
