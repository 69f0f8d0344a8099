// The smallest Qt Widgets program with a window: what tachra2's start-up
// time and memory are compared against.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare Qt"));
    window.setCentralWidget(new QLabel(QStringLiteral("Hello")));
    window.show();
    return app.exec();
}
