// Leaks a few objects on purpose, after a whole application life with a
// window on the offscreen platform. Run under LeakSanitizer with the
// project's suppressions, its report must still name this file: the
// suppressions may only take away what the platform leaks.
#include <QApplication>
#include <QTimer>
#include <QWidget>

static void leak()
{
    for (int i = 0; i < 3; ++i)
        new QTimer; // no parent, no pointer kept
}

int main(int argc, char *argv[])
{
    int status = 0;
    {
        QApplication app(argc, argv);
        QWidget window;
        window.show();
        leak();
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        status = app.exec();
    }
    return status;
}
