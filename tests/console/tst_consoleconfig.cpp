/*
 * Runs the console window against a simulated fan device and checks what passes between them when
 * the configuration is read, written or reset. Most tests prepare the simulator, connect, open the
 * Config page, which itself reads the curve, and then clear the command log so that it holds just
 * the step under test. Results are checked from both ends: the commands and curve the device
 * holds, and the table, check boxes, status messages and boxes of the window. The rig is rebuilt
 * around every test row, so delays, flags and curves set on the simulator do not carry over.
 */
#include "consolerig.h"

#include "fanprotocol.h"
#include "rpmcurvemodel.h"
#include "spline.h"

#include <QCheckBox>
#include <QRegularExpression>

using Points = QList<CurvePoint>;
// Lets a whole curve be a test data column, as write_data and write use it.
Q_DECLARE_METATYPE(Points)

// Reading and writing the device configuration, busy and broken replies,
// and the factory reset.
class TestConsoleConfig : public QObject
{
    Q_OBJECT
    std::unique_ptr<ConsoleRig> rig;

    // Builds a simulator point, where a is the rpm at that duty and b, c and d are the other
    // coefficients of its segment. The cast is needed because the device's duty is an int, and
    // braces refuse a narrowing from quint32.
    static FanDevice::Point stored(quint32 duty, double a, double b = 0, double c = 0, double d = 0)
    {
        return {int(duty), a, b, c, d};
    }

private slots:
    // Runs before every data row too. If the check here fails, QTest skips the test function, so
    // the tests can rely on a started rig.
    void init()
    {
        tachra2test::freshSettings();
        rig.reset(new ConsoleRig);
        QVERIFY(rig->start());
    }
    // Without this, the reset in init would construct the new rig while the old one was still
    // alive.
    void cleanup() { rig.reset(); }

    void readIntoTable()
    {
        // The 3, 4 and 5 must not show up in the table, which takes only duty and a. The bad duty
        // sits third so that the read has to carry on behind it and still put 90 in the fourth
        // row.
        rig->dev.setCurve({stored(10, 1720.9, 3, 4, 5), stored(40, 2000), stored(150, 3000), stored(90, 5999.99)});
        // Bit 0 is the polarity box and bit 1 the manual box: 2 checks manual alone, the 1 further
        // down polarity alone.
        rig->dev.setFlags(2);
        QVERIFY(rig->connectAndSettle());
        rig->dev.clearCommands();
        QVERIFY(rig->openConfigPage());
        QCOMPARE(rig->page(), int(NVTachRA::P_Config));
        // Four points take five k requests: k04 asks one past the last point, which is how the
        // read meets the end of the curve.
        QCOMPARE(rig->dev.commands(), (QStringList{"L", "k00", "k01", "k02", "k03", "k04"}));
        // Rounded down; a duty beyond 100 leaves its row at 0, 0.
        QCOMPARE(rig->win->curveModel()->points(), (Points{{10, 1720}, {40, 2000}, {0, 0}, {90, 5999}}));
        QVERIFY(rig->child<QCheckBox>("cfgManualCheck")->isChecked());
        QVERIFY(!rig->child<QCheckBox>("cfgPolCheck")->isChecked());
        QCOMPARE(rig->win->state(), NVTachRA::S_Idle);

        // Polling stopped with the Status page; Read replaces the rows again.
        const int polls = rig->count("t");
        rig->dev.setCurve({stored(5, 100), stored(95, 200)});
        rig->dev.setFlags(1);
        // The first read may have left the same "Config read" on the status bar, and the wait
        // below would then pass before the second read was done.
        rig->win->statusBar()->clearMessage();
        rig->button("cfgReadButton")->click();
        QTRY_COMPARE(rig->statusMessage(), QString("Config read"));
        QCOMPARE(rig->win->curveModel()->points(), (Points{{5, 100}, {95, 200}}));
        QVERIFY(rig->child<QCheckBox>("cfgPolCheck")->isChecked());
        QVERIFY(!rig->child<QCheckBox>("cfgManualCheck")->isChecked());
        QCOMPARE(rig->count("t"), polls);
    }

    void write_data()
    {
        QTest::addColumn<Points>("table");
        QTest::addColumn<bool>("polarity");
        QTest::addColumn<bool>("manual");
        // The acknowledgement style travels as an int and is cast back in write, which spares the
        // enum a metatype of its own.
        QTest::addColumn<int>("ack");
        const Points templ{{10, 1274}, {13, 1380}, {25, 1720}, {50, 6000}};
        QTest::newRow("two points, no flags")
            << Points{{50, 6000}, {10, 1274}} << false << false << int(FanDevice::AckIndex);
        QTest::newRow("template, polarity") << templ << true << false << int(FanDevice::AckIndex);
        // Duties fall from 100 to 22 (100 - 26 * 3) while rpm rises from 500 to 4400, so the write
        // has to reverse the whole table. With 27 points the last index is 26, sent as 1a, which
        // tells hexadecimal from decimal.
        Points full;
        for (quint32 i = 0; i < 27; ++i)
            full << CurvePoint{100 - i * 3, 500 + i * 150};
        QTest::newRow("27 points, both flags") << full << true << true << int(FanDevice::AckIndex);
        // Firmwares that acknowledge every point with "Kok" or by echoing it.
        QTest::newRow("template, points acknowledged Kok") << templ << false << true << int(FanDevice::AckOk);
        QTest::newRow("27 points, points echoed") << full << false << false << int(FanDevice::AckEcho);
    }
    void write()
    {
        QFETCH(Points, table);
        QFETCH(bool, polarity);
        QFETCH(bool, manual);
        QFETCH(int, ack);
        rig->dev.setAckStyle(FanDevice::AckStyle(ack));
        QVERIFY(rig->connectAndSettle());
        QVERIFY(rig->openConfigPage());
        // The table and boxes are set only after the page is open, because opening it reads the
        // device and would overwrite them.
        rig->win->applyPoints(table);
        rig->child<QCheckBox>("cfgPolCheck")->setChecked(polarity);
        rig->child<QCheckBox>("cfgManualCheck")->setChecked(manual);
        rig->dev.clearCommands();
        QSignalSpy written(&rig->dev, &FanDevice::curveWritten);
        rig->button("cfgWriteButton")->click();
        // Written, then read back and compared.
        QTRY_COMPARE(rig->statusMessage(), QString("Config written and verified"));
        QVERIFY(rig->messages.contains("Config written"));
        QCOMPARE(written.count(), 1);
        QCOMPARE(rig->win->state(), NVTachRA::S_Idle);

        // Points go out by rising duty whatever the table's order, so the expected spline is
        // computed from a sorted copy. It uses the program's own computeSpline: this test checks
        // what is sent, not the spline's mathematics.
        Points sorted = table;
        std::sort(sorted.begin(), sorted.end(),
                  [](const CurvePoint &l, const CurvePoint &r) { return l.duty < r.duty; });
        const QList<SplineSegment> segments = computeSpline(sorted);
        const int flags = (polarity ? 1 : 0) + (manual ? 2 : 0);
        const QStringList all = rig->dev.commands();
        // Everything up to the first "A" is the write, the rest the read-back. Had no "A" been
        // sent, indexOf would give -1, the list would be empty and the size check would fail.
        const QStringList sent = all.mid(0, all.indexOf("A") + 1);
        // The three extra commands are the flags, "W" and "A": 27 points make 30 commands, then 29
        // for the read-back.
        QCOMPARE(sent.size(), sorted.size() + 3);
        // The read-back: the flags, then every point and one past the end.
        QCOMPARE(all.mid(sent.size()).size(), sorted.size() + 2);
        QCOMPARE(all.at(sent.size()), QString("L"));
        // An "L" with a number sets the flags, here L0 to L3; a bare "L" asks for them.
        QCOMPARE(sent.first(), "L" + QString::number(flags));
        QCOMPARE(sent.at(1), QString("W"));
        QCOMPARE(sent.last(), QString("A"));
        // Two lower-case hex digits of index, the duty in decimal, then four coefficients with
        // exactly six decimals.
        const QRegularExpression form("^K([0-9a-f]{2});(\\d+);(-?\\d+\\.\\d{6});(-?\\d+\\.\\d{6});"
                                      "(-?\\d+\\.\\d{6});(-?\\d+\\.\\d{6})$");
        for (int i = 0; i < sorted.size(); ++i) {
            const QRegularExpressionMatch m = form.match(sent.at(2 + i));
            QVERIFY2(m.hasMatch(), qPrintable(sent.at(2 + i)));
            QCOMPARE(m.captured(1).toInt(nullptr, 16), i);
            QCOMPARE(m.captured(2).toUInt(), sorted.at(i).duty);
            QCOMPARE(m.captured(3), QString::number(segments.at(i).a, 'f', 6));
            QCOMPARE(m.captured(6), QString::number(segments.at(i).d, 'f', 6));
        }
        // The device now holds exactly those points and flags.
        QCOMPARE(rig->dev.flags(), flags);
        const QList<FanDevice::Point> curve = rig->dev.curve();
        QCOMPARE(curve.size(), sorted.size());
        for (int i = 0; i < sorted.size(); ++i) {
            QCOMPARE(quint32(curve.at(i).duty), sorted.at(i).duty);
            QCOMPARE(curve.at(i).a, double(sorted.at(i).rpm));
            // Six decimals can round c by up to half a millionth, hence the tolerance; the whole
            // rpm in a comes through unchanged.
            QVERIFY(qAbs(curve.at(i).c - segments.at(i).c) < 1e-6);
        }
        // The table keeps the user's order.
        QCOMPARE(rig->win->curveModel()->points(), table);
    }

    void invalidTableSendsNothing()
    {
        QVERIFY(rig->connectAndSettle());
        QVERIFY(rig->openConfigPage());
        // Duty 10 appears twice, with another row between, so comparing neighbouring rows as
        // entered would not find it.
        rig->win->applyPoints({{10, 1}, {20, 2}, {10, 3}});
        rig->dev.clearCommands();
        rig->boxes.press(QMessageBox::Ok);
        rig->button("cfgWriteButton")->click();
        QVERIFY(rig->boxes.waitForBoxes(1));
        QCOMPARE(rig->boxes.last().title, QString("Invalid Data"));
        QCOMPARE(rig->win->state(), NVTachRA::S_Idle);
        QVERIFY(rig->dev.commands().isEmpty());
    }

    void busyWarnings()
    {
        QVERIFY(rig->connectAndSettle());
        // Slowed only after connecting, so that the config read is still waiting for replies when
        // both buttons are clicked.
        rig->dev.setReplyDelay(300);
        rig->win->applyPoints({{10, 1000}, {20, 2000}});
        rig->action("actionConfig")->trigger();
        QCOMPARE(rig->win->state(), NVTachRA::S_ReadConfig);
        const int sent = rig->dev.commands().size();

        rig->boxes.press(QMessageBox::Ok);
        rig->button("cfgReadButton")->click();
        rig->boxes.press(QMessageBox::Ok);
        rig->button("cfgWriteButton")->click();
        QVERIFY(rig->boxes.waitForBoxes(2));
        QCOMPARE(rig->boxes.boxes().at(0).title, QString("Read Config"));
        QCOMPARE(rig->boxes.boxes().at(1).title, QString("Write Config"));
        for (const BoxAnswerer::Box &b : rig->boxes.boxes()) {
            QCOMPARE(b.text, QString("The device is busy. Please wait"));
            QCOMPARE(b.icon, QMessageBox::Warning);
            QCOMPARE(b.className, QString("QAutoCloseMessageBox"));
        }
        // Nothing was sent for either button; the read goes on.
        QVERIFY(rig->dev.commands().size() <= sent + 1);
        QTRY_COMPARE_WITH_TIMEOUT(rig->statusMessage(), QString("Config read"), 5000);
        QVERIFY(!rig->dev.commands().contains("L0"));
        QVERIFY(!rig->dev.commands().contains("W"));
    }

    void invalidPointReply()
    {
        rig->dev.setInvalidPointReply(true);
        QVERIFY(rig->connectAndSettle());
        rig->boxes.press(QMessageBox::Ok);
        rig->action("actionConfig")->trigger();
        QVERIFY(rig->boxes.waitForBoxes(1));
        QCOMPARE(rig->boxes.last().title, QString("Read Config"));
        QCOMPARE(rig->boxes.last().text, QString("Device does not respond - invalid data received"));
        QCOMPARE(rig->boxes.last().icon, QMessageBox::Warning);
        QVERIFY(!rig->button("cfgWriteButton")->isEnabled());
        // The failed read is over: the console is not left busy.
        QCOMPARE(rig->win->state(), NVTachRA::S_Idle);
        QCOMPARE(rig->win->curveModel()->rowCount(), 0);
        // The read gives up at the first bad reply instead of asking for the next point.
        QVERIFY(!rig->dev.commands().contains("k01"));
    }

    void strayRepliesIgnored_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("A outside a write") << QByteArray("A");
        QTest::newRow("K outside a write") << QByteArray("K00");
        QTest::newRow("W outside a write") << QByteArray("W");
        QTest::newRow("k outside a read") << QByteArray("k00;10;100;0;0;0");
        QTest::newRow("unknown letter") << QByteArray("Zzz");
        QTest::newRow("inexact reset echo") << QByteArray("E0000");
    }
    void strayRepliesIgnored()
    {
        QFETCH(QByteArray, line);
        QVERIFY(rig->connectAndSettle());
        QVERIFY(rig->openConfigPage());
        const Points before = rig->win->curveModel()->points();
        rig->win->statusBar()->clearMessage();
        const int sent = rig->dev.commands().size();
        // The line goes straight to the window's reply handler while no exchange is running, so
        // the state alone must decide that it is ignored.
        rig->win->handleReply(line);
        QCOMPARE(rig->win->state(), NVTachRA::S_Idle);
        QCOMPARE(rig->statusMessage(), QString());
        QCOMPARE(rig->win->curveModel()->points(), before);
        // Gives a command wrongly sent in answer the chance to reach the simulator before the
        // count is compared.
        QCoreApplication::processEvents();
        QCOMPARE(rig->dev.commands().size(), sent);
    }

    void garbageLinesAreSkipped()
    {
        // Switched on before connecting, so both connecting and the config read have to get past
        // the garbage.
        rig->dev.setGarbage(true);
        QVERIFY(rig->connectAndSettle());
        QVERIFY(rig->openConfigPage());
        QCOMPARE(rig->win->curveModel()->rowCount(), rig->dev.curve().size());
    }

    void factoryReset_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("confirmed") << int(QMessageBox::Yes);
        QTest::newRow("declined") << int(QMessageBox::No);
    }
    void factoryReset()
    {
        QFETCH(int, answer);
        // Differs from the factory curve, so the table can match that curve at the end only if the
        // reset took effect.
        rig->dev.setCurve({stored(5, 100), stored(95, 200)});
        QVERIFY(rig->connectAndSettle());
        QVERIFY(rig->openConfigPage());
        QVERIFY(rig->action("actionFactory_Reset")->isVisible());
        rig->dev.clearCommands();
        // Must be queued first: the box opens and is answered inside trigger(), as the count
        // checked right after it shows.
        rig->boxes.press(QMessageBox::StandardButton(answer));
        rig->action("actionFactory_Reset")->trigger();
        QCOMPARE(rig->boxes.count(), 1);
        QCOMPARE(rig->boxes.last().title, QString("Factory Reset"));
        QCOMPARE(rig->boxes.last().text, QString("Perform a factory reset?\nThis will erase all the device "
                                                 "configuration and restore the factory defaults."));
        if (answer == QMessageBox::No) {
            QCoreApplication::processEvents();
            QVERIFY(rig->dev.commands().isEmpty());
            return;
        }
        QCOMPARE(rig->win->state(), NVTachRA::S_FactRst);
        // The longer no-response limit applies only while the reset runs; the short one must be
        // back once the configuration has been read.
        QCOMPARE(rig->win->noResponseInterval(), FanProtocol::NoResponseLongMs);
        // The configuration is read again, now the factory one.
        rig->messages.clear();
        QTRY_COMPARE(rig->messages, (QStringList{"Factory reset has been performed.", "Config read"}));
        QCOMPARE(rig->win->noResponseInterval(), FanProtocol::NoResponseShortMs);
        QCOMPARE(rig->dev.commands().first(),
                 QString::fromLatin1(FanProtocol::factoryResetCommand(FanSession::storedFactoryResetCode())));
        QCOMPARE(rig->dev.commands().at(1), QString("L"));
        Points factory;
        // The cast cuts off any fraction of the rpm, just as the table does when reading.
        for (const FanDevice::Point &p : FanDevice::factoryCurve())
            factory << CurvePoint{quint32(p.duty), quint32(p.a)};
        QCOMPARE(rig->win->curveModel()->points(), factory);
    }
};

TACHRA2_TEST_MAIN(TestConsoleConfig)
#include "tst_consoleconfig.moc"
