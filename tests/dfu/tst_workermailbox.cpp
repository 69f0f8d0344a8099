#include "testmain.h"
#include "workermailbox.h"

#include <QThread>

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
    }

    // Posts `script` (entries as the receiver writes them) from a thread of
    // its own, as the worker does.
    static void postFromThread(WorkerMailbox &box, const QStringList &script)
    {
        std::unique_ptr<QThread> worker(QThread::create([&] {
            for (const QString &s : script) {
                const QStringList f = s.mid(1).split(QLatin1Char(':'));
                switch (s.at(0).toLatin1()) {
                case 'p':
                    box.postProgress(f.at(0).toInt());
                    break;
                case 'i':
                    box.postInfo(f.at(0).toInt(), f.value(1));
                    break;
                case 'e':
                    box.postError(f.at(0).toInt(), f.value(1));
                    break;
                default:
                    box.postFinished(f.at(0).toInt(), f.value(1) == QLatin1String("1"));
                    break;
                }
            }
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
