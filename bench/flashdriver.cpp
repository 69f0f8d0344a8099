/*
 * Runs one firmware flash through the updater window without a user and measures it. An event
 * filter on the application answers the message boxes, while runFlash waits for the bootloader,
 * hands over the package and waits for the window to finish. Measurement starts in the filter's
 * beforeYes hook, just before Yes is clicked, and ends in the handler of the window's finished
 * signal. The trace clock links the two: until it is started, progress values and finished signals
 * are ignored.
 */
#include "flashdriver.h"

#include "droparea.h"
#include "hiddfu.h"
#include "hiddfu_runner.h"
#include "mkdfu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QTextBrowser>
#include <QTimer>

namespace bench {

namespace {

// Waits in an event loop (the thread keeps serving events) until `done`
// holds; false when `limitMs` pass first.
bool waitUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the time limit, so one that already holds succeeds at once.
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Answers the window's message boxes as soon as they are shown: Yes to the
// question whether to update, and every other box (a warning) is closed and
// its text kept as an error.
class BoxAnswers : public QObject
{
public:
    std::function<void()> beforeYes;
    QStringList others;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = event->type() == QEvent::Show ? qobject_cast<QMessageBox *>(watched) : nullptr;
        if (!box)
            return false;
        // The box may be deleted before the queued call runs, and the guard is then null.
        QPointer<QMessageBox> guard(box);
        const bool question = box->standardButtons() & QMessageBox::Yes;
        if (!question)
            others << box->text();
        // Queued, because the box is still being shown here: a modal box has to enter its own
        // event loop before an answer can end it.
        QMetaObject::invokeMethod(
            this,
            [this, guard, question] {
                if (!guard)
                    return;
                if (!question) {
                    guard->done(QMessageBox::Ok);
                    return;
                }
                if (beforeYes)
                    beforeYes();
                guard->button(QMessageBox::Yes)->click();
            },
            Qt::QueuedConnection);
        return false;
    }
};

} // namespace

FlashResult runFlash(const FlashTarget &target, const QString &package, const std::function<void()> &beforeFlash)
{
    FlashResult res;
    HIDDfu window(nullptr, Qt::Window);
    window.setTransport(target.transport);
    window.setProducts(target.products);
    window.setMedium(target.port);
    window.setBaudrate(uint(target.baudrate));
    window.setAddress(target.address);
    window.show();
    BoxAnswers boxes;
    // Installed before startDfu so that warnings raised during the search are caught as well.
    qApp->installEventFilter(&boxes);
    auto *bar = window.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    auto *log = window.findChild<QTextBrowser *>(QStringLiteral("dfuLog"));
    auto *area = window.findChild<DropArea *>(QStringLiteral("dfuDropArea"));
    auto *tools = window.findChild<QWidget *>(QStringLiteral("controlWidget"));
    if (!bar || !log || !area || !tools) {
        res.errors << QStringLiteral("updater window widgets not found");
        return res;
    }
    if (!window.startDfu()) {
        res.errors << QStringLiteral("the window refused to start");
        return res;
    }
    // Setup, Status and Info: the tools come on and the runner falls idle.
    const bool idle = waitUntil(
        [&] {
            // Fetched again on each pass, since there may be no runner yet.
            const QObject *runner = window.runner();
            return tools->isEnabled() && runner && runner->property("connected").toBool() &&
                   !runner->property("busy").toBool();
        },
        30000);
    if (!idle) {
        res.errors << QStringLiteral("no bootloader found") << boxes.others;
        return res;
    }

    TickWatch ticks;
    double workerBefore = 0;
    CpuUse before;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
        if (res.trace.clock.isValid())
            res.trace.add(v);
    });
    // The order keeps the preparation out of the figures: beforeFlash and the /proc scan come
    // before the process's CPU reading, and the clock starts last.
    boxes.beforeYes = [&] {
        if (beforeFlash)
            beforeFlash();
        // The runner's thread carries the QThread class name.
        workerBefore = CpuUse::threadsNamed(QStringLiteral("QThread"));
        before = CpuUse::self();
        ticks.start();
        res.trace.clock.start();
    };
    QEventLoop flashing;
    bool finished = false;
    QObject::connect(&window, &HIDDfu::finished, &flashing, [&] {
        if (!res.trace.clock.isValid())
            return;
        // The duration is taken first, so that the /proc reads below do not lengthen it.
        res.seconds = res.trace.clock.nsecsElapsed() / 1e9;
        ticks.stop();
        res.cpu = CpuUse::self() - before;
        res.workerCpuSeconds = CpuUse::threadsNamed(QStringLiteral("QThread")) - workerBefore;
        res.longestGapMs = ticks.longestGapMs();
        finished = true;
        flashing.quit();
    });
    QTimer::singleShot(600000, &flashing, &QEventLoop::quit);
    emit area->changed(package);
    // The signal above can run the whole flash in the nested loop of a message box. A quit() sent
    // before exec() has no effect, so entering the loop after that would wait for nothing.
    if (!finished)
        flashing.exec();
    qApp->removeEventFilter(&boxes);
    res.errors << boxes.others;
    if (!finished)
        res.errors << QStringLiteral("the flash did not end");
    // The finished signal alone does not prove success; the log text does, looked up in the
    // window's translation context so that it matches in any language. Warnings can stand in
    // errors even when ok is true, so callers check both.
    res.ok =
        finished && log->toPlainText().contains(QCoreApplication::translate("HIDDfu", "Firmware has been written"));
    if (finished && !res.ok)
        res.errors << log->toPlainText().right(300);
    return res;
}

QString writePackage(const QString &path, const QByteArray &image)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(mkdfu::buildFirmwarePackage(image, 0x1234, QStringLiteral("Benchmark image")));
    return f.error() == QFile::NoError ? path : QString();
}

QByteArray patternImage(int size)
{
    QByteArray b(size, '\0');
    // The fixed seed gives the same bytes on each call, and a shorter image is the start of a
    // longer one, so a caller can build the image again to compare it with what the device holds.
    quint32 x = 12345;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // The top byte is used because the low bits of such a generator repeat after short
        // periods. The first x is 3554416254, which gives 211.
        b[i] = char(x >> 24);
    }
    return b;
}

} // namespace bench
