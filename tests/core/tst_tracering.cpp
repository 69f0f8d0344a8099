// The ring of trace lines kept for Help, Save Diagnostics: what it keeps, how
// much, and that every message still reaches the handler before it.
#include "testmain.h"
#include "tracelog.h"
#include "tracering.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QThread>

namespace {

// The messages that arrived behind the ring, as plain text without time or category. Emptied
// before each test and row.
QStringList passedOn;
QMutex passedOnMutex; // the threads' lines arrive together
// The handler that recordingHandler replaced; messages go on to it, so they still appear in the
// test's output.
QtMessageHandler before = nullptr;

void recordingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        // Held only for the append. The next handler runs outside the lock, so a message logged
        // from there could not block on this mutex.
        QMutexLocker lock(&passedOnMutex);
        passedOn << message;
    }
    if (before)
        before(type, context, message);
}

} // namespace

class TestTraceRing : public QObject
{
    Q_OBJECT
private slots:
    // The order matters: Qt calls the handler installed last, so the ring gets each message first
    // and the recorder sees only what the ring passes on.
    void initTestCase()
    {
        // The handler in place before the ring: the test's, then the ring on top.
        before = qInstallMessageHandler(recordingHandler);
        tracering::install();
    }
    void init()
    {
        // Runs before every test function and every data row. It undoes what these change: the
        // capacity set by keepsTheLastLines, the lines kept so far and the filter rules that
        // enableAll or a test has set.
        tracering::install(tracering::DefaultCapacity);
        tracering::clear();
        passedOn.clear();
        QLoggingCategory::setFilterRules(QString());
    }

    void keepsEnabledLinesAndPassesThemOn()
    {
        // Debug lines of these categories are off by default, so without this nothing would reach
        // either handler.
        tracelog::enableAll();
        qCDebug(lcSerial) << "ttyACM0 sent: t";
        qCDebug(lcUsb) << "feature report 3";
        const QStringList lines = tracering::lines();
        QCOMPARE(lines.size(), 2);
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} D tachra2\\.serial: ttyACM0 sent: t$"))
                .match(lines.first())
                .hasMatch(),
            qPrintable(lines.first()));
        QVERIFY(lines.last().endsWith(QLatin1String("D tachra2.usb: feature report 3")));
        // The ring adds time, level and category to its own copy only; the next handler gets the
        // message as it was logged.
        QCOMPARE(passedOn, (QStringList{"ttyACM0 sent: t", "feature report 3"}));
    }

    // The categories decide, as QT_LOGGING_RULES and --verbose say: a line
    // that is filtered out is neither printed nor kept.
    void filteredLinesAreNotKept()
    {
        qCDebug(lcSerial) << "off by default";
        // Turns on the debug lines of one category. lcFlash stays off for debug, while its warning
        // below needs no rule.
        QLoggingCategory::setFilterRules(QStringLiteral("tachra2.serial.debug=true"));
        qCDebug(lcFlash) << "still off";
        qCDebug(lcSerial) << "on";
        qCWarning(lcFlash) << "warnings always";
        QCOMPARE(passedOn, (QStringList{"on", "warnings always"}));
        QCOMPARE(tracering::lines().size(), 2);
    }

    void keepsTheLastLines_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("logged");
        QTest::newRow("fewer than kept") << 2000 << 10;
        QTest::newRow("exactly as many") << 2000 << 2000;
        QTest::newRow("more") << 2000 << 2500;
        // The smallest ring: step 2 is both its first and its last line.
        QTest::newRow("one kept") << 1 << 3;
    }
    void keepsTheLastLines()
    {
        QFETCH(int, capacity);
        QFETCH(int, logged);
        // Replaces the default capacity that init() has just set.
        tracering::install(capacity);
        tracelog::enableAll();
        for (int i = 0; i < logged; ++i)
            qCDebug(lcFlash, "step %d", i);
        const QStringList lines = tracering::lines();
        QCOMPARE(lines.size(), qMin(capacity, logged));
        QVERIFY(lines.last().endsWith(QStringLiteral("step %1").arg(logged - 1)));
        // The oldest line kept is the number logged less the number kept: 0 while nothing has been
        // dropped, 500 for 2500 lines in a ring of 2000.
        QVERIFY(lines.first().endsWith(QStringLiteral("step %1").arg(logged - lines.size())));
        // Lines that the ring has dropped must still have been passed on.
        QCOMPARE(passedOn.size(), logged);
    }

    // Workers log from their own threads.
    void linesFromOtherThreads()
    {
        tracelog::enableAll();
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t)
            threads << QThread::create([] {
                // Four threads with 200 lines each give the 800 expected below, which must fit in
                // the default capacity for the count to hold.
                for (int i = 0; i < 200; ++i)
                    qCDebug(lcUsb, "report %d", i);
            });
        for (QThread *t : threads)
            t->start();
        for (QThread *t : threads) {
            // A bounded wait makes a deadlock in the handlers a failure instead of a hang. A
            // thread may be deleted only once it has finished.
            QVERIFY(t->wait(10000));
            delete t;
        }
        QCOMPARE(tracering::lines().size(), 800);
    }

    void printable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QByteArray("t31,12040") << 200 << "t31,12040";
        QTest::newRow("line feeds") << QByteArray("t\nR\nr") << 200 << "t\\x0aR\\x0ar";
        // The length is given, and each byte outside printable ASCII becomes \x and two hex
        // digits, so no text encoding is assumed.
        QTest::newRow("control and 8-bit") << QByteArray("I\x01\xe9\x7f", 4) << 200 << "I\\x01\\xe9\\x7f";
        // The backslash is escaped too; otherwise the four characters \x0a in the data would look
        // the same as an escaped line feed.
        QTest::newRow("backslash") << QByteArray("a\\b") << 200 << "a\\x5cb";
        // The maximum counts the bytes shown and the ellipsis comes on top: five letters, six
        // characters in all.
        QTest::newRow("cut") << QByteArray(300, 'k') << 5 << QString::fromUtf8("kkkkk\u2026");
        QTest::newRow("empty") << QByteArray() << 200 << QString();
    }
    void printable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, max);
        QFETCH(QString, shown);
        QCOMPARE(tracering::printable(bytes, max), shown);
    }
};

TACHRA2_CORE_TEST_MAIN(TestTraceRing)
#include "tst_tracering.moc"
