// The smallest Qt Widgets program with a window: what tachra2's start-up
// time and memory are compared against.
//   tachra2-bareqt             as Qt sets up any widget program
//   tachra2-bareqt --raster    drawing with the raster engine only, as
//                              tachra2 does: the like-for-like reference

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <cstring>

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--raster") == 0)
        QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare Qt"));
    window.setCentralWidget(new QLabel(QStringLiteral("Hello")));
    window.show();
    return app.exec();
}
