// Leaks a few objects on purpose: from main, after a whole application life
// with a window on the offscreen platform, and from inside that window's
// paint event, below the toolkit's event delivery as a leak of the program's
// would be. Run under LeakSanitizer with the suite's suppressions and options,
// its report must still name both leaking functions in this file: the
// suppressions may only take away what the platform leaks.
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

// Sizes that differ from each other and from the platform's leaks, so that
// each shows as a report of its own.
struct MainLeak
{
    char bytes[104];
};

struct PaintLeak
{
    char bytes[232];
};

// The compiler may drop an allocation nobody uses; this one is used.
template <typename T> void keepAllocation(T *p)
{
    asm volatile("" : : "r"(p) : "memory");
}

// Out of line, so that each keeps a frame of its own in the report. A lost
// QObject and its private part point at each other (an indirect leak); the
// plain block is a direct one.
__attribute__((noinline)) void leakFromMain()
{
    for (int i = 0; i < 3; ++i) {
        keepAllocation(new QTimer); // no parent, no pointer kept
        keepAllocation(new MainLeak);
    }
}

__attribute__((noinline)) void leakFromPaint()
{
    keepAllocation(new QTimer);
    keepAllocation(new PaintLeak);
}

class ProbeWindow : public QWidget
{
public:
    bool painted = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (painted)
            return;
        painted = true;
        leakFromPaint();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    int status = 0;
    {
        QApplication app(argc, argv);
        ProbeWindow window;
        window.resize(120, 80);
        window.show();
        leakFromMain();
        // A platform that never paints would leave the second leak out.
        QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(3); });
        status = app.exec();
        if (!window.painted)
            status = 2;
    }
    return status;
}
