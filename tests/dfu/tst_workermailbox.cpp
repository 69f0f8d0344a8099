#include "testmain.h"
#include "workermailbox.h"

#include <QSemaphore>
#include <QThread>

#include <atomic>

#include <functional>
#include <memory>

// The worker's signals reach the runner's thread through the mailbox:
// every one, in the order emitted, with one wake-up for a burst of values.
class TestWorkerMailbox : public QObject
{
    Q_OBJECT

    // What the receiving side saw, one entry per signal.
    QStringList received;

    void listen(WorkerMailbox &box)
    {
        connect(&box, &WorkerMailbox::progress, this, [this](int v) { received << QStringLiteral("p%1").arg(v); });
        connect(&box, &WorkerMailbox::info, this,
                [this](int t, const QVariant &p) { received << QStringLiteral("i%1:%2").arg(t).arg(p.toString()); });
        connect(&box, &WorkerMailbox::error, this,
                [this](int c, const QVariant &p) { received << QStringLiteral("e%1:%2").arg(c).arg(p.toString()); });
        connect(&box, &WorkerMailbox::finished, this,
                [this](int c, bool s) { received << QStringLiteral("f%1:%2").arg(c).arg(int(s)); });
        auto text = [this](char kind) {
            return [this, kind](const QString &t) { received << QLatin1Char(kind) + QStringLiteral("0:") + t; };
        };
        connect(&box, &WorkerMailbox::stageChanged, this, text('S'));
        connect(&box, &WorkerMailbox::notice, this, text('N'));
        connect(&box, &WorkerMailbox::nonFatal, this, text('W'));
        connect(&box, &WorkerMailbox::deviceFound, this, text('D'));
        connect(&box, &WorkerMailbox::deviceDescription, this, text('R'));
        connect(&box, &WorkerMailbox::packageDescription, this, text('K'));
        connect(&box, &WorkerMailbox::statusRead, this,
                [this](const DFUStatus &st) { received << QStringLiteral("T0:%1").arg(st.board_id); });
        connect(&box, &WorkerMailbox::failed, this,
                [this](dfu::Error c, const QString &t) { received << QStringLiteral("F%1:%2").arg(int(c)).arg(t); });
        connect(&box, &WorkerMailbox::ended, this,
                [this](int c, bool s) { received << QStringLiteral("E%1:%2").arg(c).arg(int(s)); });
    }

    // Posts one entry as the receiver writes it.
    static void post(WorkerMailbox &box, const QString &s)
    {
        const QStringList f = s.mid(1).split(QLatin1Char(':'));
        const int n = f.at(0).toInt();
        const QString t = f.value(1);
        switch (s.at(0).toLatin1()) {
        case 'p':
            box.postProgress(n);
            break;
        case 'i':
            box.postInfo(n, t);
            break;
        case 'e':
            box.postError(n, t);
            break;
        case 'f':
            box.postFinished(n, t == QLatin1String("1"));
            break;
        case 'S':
            box.postStage(t);
            break;
        case 'N':
            box.postNotice(t);
            break;
        case 'W':
            box.postNonFatal(t);
            break;
        case 'D':
            box.postDevice(t);
            break;
        case 'R':
            box.postDeviceDescription(t);
            break;
        case 'K':
            box.postPackageDescription(t);
            break;
        case 'T': {
            DFUStatus st;
            st.board_id = t.toUInt();
            box.postStatus(st);
            break;
        }
        case 'F':
            box.postFailure(dfu::Error(n), t);
            break;
        default:
            box.postEnd(n, t == QLatin1String("1"));
            break;
        }
    }

    // Posts `script` (entries as the receiver writes them) from a thread of
    // its own, as the worker does.
    static void postFromThread(WorkerMailbox &box, const QStringList &script)
    {
        std::unique_ptr<QThread> worker(QThread::create([&] {
            for (const QString &s : script)
                post(box, s);
        }));
        worker->start();
        worker->wait();
    }

    static QStringList burst(int from, int to)
    {
        QStringList values;
        for (int v = from; v <= to; ++v)
            values << QStringLiteral("p%1").arg(v);
        return values;
    }

private slots:
    void init() { received.clear(); }

    void everySignalArrivesInOrder_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::newRow("a flash") << QStringList{"p-1", "p-1", "i2:Flashing..."} + burst(0, 100) + QStringList{"f4:1"};
        QTest::newRow("stages between values")
            << burst(0, 30) + QStringList{"i1:half"} + burst(31, 60) + QStringList{"e2:slow", "p61", "f4:0"};
        QTest::newRow("a result alone") << QStringList{"f1:1"};
        QTest::newRow("values without an end") << burst(0, 2000);
        QTest::newRow("both faces of a flash") << aFlash();
    }

    // One flash as the worker reports it, both faces, with a burst of
    // values in the middle.
    static QStringList aFlash()
    {
        return QStringList{"D0:NV", "i0:NV", "E0:1",           "f0:1",          "T0:4660",       "i2:st",
                           "E1:1",  "f1:1",  "K0:Fan",         "i4:Fan",        "S0:Erasing...", "i2:Erasing...",
                           "p-1",   "p-1",   "S0:Flashing...", "i2:Flashing..."} +
               burst(0, 40) + QStringList{"W0:data bulk transfer", "e2:data bulk transfer", "N0:slower", "i1:slower"} +
               burst(41, 99) + QStringList{"F5:stopped", "e5:stopped", "E4:0", "f4:0"};
    }

    void everySignalArrivesInOrder()
    {
        QFETCH(QStringList, script);
        WorkerMailbox box;
        listen(box);
        postFromThread(box, script);
        QTRY_COMPARE(received.size(), script.size());
        QCOMPARE(received, script);
    }

    // A handler that runs an event loop of its own (a message box) gets the
    // signals that follow in it, still in order, as queued calls do.
    void nestedLoopKeepsTheOrder()
    {
        WorkerMailbox box;
        listen(box);
        bool nested = false;
        connect(&box, &WorkerMailbox::error, this, [&] {
            nested = true;
            QEventLoop loop;
            connect(&box, &WorkerMailbox::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            loop.exec();
        });
        const QStringList script = burst(0, 10) + QStringList{"e3:box"} + burst(11, 20) + QStringList{"f4:0"};
        postFromThread(box, script);
        QTRY_COMPARE(received.size(), script.size());
        QVERIFY(nested);
        QCOMPARE(received, script);
    }

    // The worker goes on posting while the receiver drains: each part of the
    // script is posted only once the receiver has taken some of what came
    // before, so that posts and drains really overlap. Nothing is lost,
    // doubled or reordered.
    void postingAndDrainingInterleave()
    {
        WorkerMailbox box;
        listen(box);
        QStringList script;
        for (int round = 0; round < 20; ++round)
            script += aFlash();
        std::atomic<int> posted{0};
        std::atomic<int> taken{0};
        std::atomic<bool> gaveUp{false};
        QSemaphore drained;
        int takenWhilePosting = 0;
        connect(&box, &WorkerMailbox::ended, this, [&] {
            taken = received.size();
            if (posted < script.size())
                ++takenWhilePosting;
            drained.release();
        });
        const int flashLength = aFlash().size();
        std::unique_ptr<QThread> worker(QThread::create([&] {
            for (const QString &s : script) {
                post(box, s);
                ++posted;
                // After each command's end, wait until the receiver has
                // seen an earlier end: its drain then overlaps the posts.
                if (s.startsWith(QLatin1Char('f')))
                    while (taken < posted - flashLength && !gaveUp)
                        drained.tryAcquire(1, 50);
            }
        }));
        // However the test ends, the worker stops waiting and is joined
        // before what it uses goes.
        struct Join
        {
            std::atomic<bool> &gaveUp;
            QThread &thread;
            ~Join()
            {
                gaveUp = true;
                thread.wait();
            }
        } join{gaveUp, *worker};
        worker->start();
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), script.size(), 20000);
        gaveUp = true;
        QVERIFY(worker->wait(5000));
        QCOMPARE(received, script);
        QVERIFY2(takenWhilePosting > 0, "nothing was drained while the worker posted");
    }

    // A burst of values costs the worker one wake-up of the receiving
    // thread, not one per value.
    void burstWakesOnce()
    {
        WorkerMailbox box;
        listen(box);
        int wakes = 0;
        struct Counter : QObject
        {
            std::function<void()> seen;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::MetaCall)
                    seen();
                return false;
            }
        } counter;
        counter.seen = [&] { ++wakes; };
        box.installEventFilter(&counter);
        const QStringList script = burst(0, 500);
        postFromThread(box, script);
        QTRY_COMPARE(received.size(), script.size());
        QVERIFY2(wakes >= 1 && wakes * 10 < script.size(), qPrintable(QString::number(wakes)));
    }
};

TACHRA2_TEST_MAIN(TestWorkerMailbox)
#include "tst_workermailbox.moc"
