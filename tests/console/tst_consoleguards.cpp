// What the console does when the user acts in the middle of a curve write,
// after a broken read, and with numbers no device should send.
#include "consolerig.h"

#include "fanprotocol.h"
#include "spline.h"

#include <QCheckBox>
#include <QLCDNumber>
#include <QMenu>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QToolButton>

using Points = QList<CurvePoint>;

// Drives a real console window against a simulated fan device and checks what crosses the line,
// what the device ends up storing and what the user sees. Most tests are table driven: a _data
// function supplies the rows and the slot of the same name runs once per row. Device replies are
// delayed, overridden or withheld before or during an action, and the QTRY checks then spin the
// event loop until the console has reacted. The rows share no console, since init builds a new rig
// for each and cleanup destroys it.
class TestConsoleGuards : public QObject
{
    Q_OBJECT
    std::unique_ptr<ConsoleRig> rig;
    // Lives as long as the test object, so every row writes and reads the same preset path, and
    // the directory is removed at the end.
    QTemporaryDir dir;

    // The preset's duties, 5 and 60, occur in neither point list below, so a preset value that
    // slipped into a running write would show up in the sent lines.
    QString writeOtherPreset()
    {
        const QString path = dir.filePath(QStringLiteral("other.fancfg"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("5,500\n60,3000\n");
        return path;
    }

    // The write under test: four points, polarity reversed.
    const Points written{{50, 6000}, {10, 1274}, {25, 1720}, {13, 1380}};
    // Shares no duty with the points being written. Any of 20, 70 or 90 on the wire means the
    // write read the table again after the press.
    const Points other{{20, 900}, {70, 4000}, {90, 4500}};

private slots:
    // Qt Test runs this before each data row. Settings are reset before the console is
    // constructed, so that one row's saved state cannot reach the next.
    void init()
    {
        tachra2test::freshSettings();
        rig.reset(new ConsoleRig);
        QVERIFY(rig->start());
    }
    void cleanup() { rig.reset(); }

    // Each user action at each step of L, W, K00..K03, A.
    void actionDuringWrite_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("busyTitle"); // the busy notice the action gets, if any
        const QList<QPair<const char *, const char *>> steps{
            {"after L", "L"}, {"after W", "W"}, {"mid-K", "K01"}, {"before A", "K03"}};
        const QList<QPair<const char *, const char *>> actions{{"status page", ""},
                                                               {"preview", ""},
                                                               {"second write, empty table", "Write Config"},
                                                               {"second write, other table", "Write Config"},
                                                               {"read", "Read Config"},
                                                               {"table edit", ""},
                                                               {"preset load", ""},
                                                               {"template", ""},
                                                               {"factory reset", "Factory Reset"},
                                                               {"firmware upgrade", "Firmware Upgrade"}};
        // Crosses ten actions with four steps into 40 rows, named like "preview, after L". The
        // busy title belongs to the action alone: whether a notice appears must not depend on how
        // far the write has come.
        for (const auto &a : actions)
            for (const auto &s : steps)
                QTest::addRow("%s, %s", a.first, s.first) << a.first << s.second << a.second;
    }
    void actionDuringWrite()
    {
        QFETCH(QString, action);
        QFETCH(QString, step);
        QFETCH(QString, busyTitle);
        QVERIFY(rig->connectAndSettle());
        QVERIFY(rig->openConfigPage());
        // The points go in unsorted (50, 10, 25, 13), so the test also covers the ordering by duty
        // that the write has to do.
        rig->win->applyPoints(written);
        rig->child<QCheckBox>("cfgPolCheck")->setChecked(true);
        rig->child<QCheckBox>("cfgManualCheck")->setChecked(false);
        const QString preset = writeOtherPreset();
        // Every reply comes a little late, so the action lands while the
        // console waits for the reply to the step's line.
        rig->dev.setReplyDelay(60);
        bool done = false;
        // The step is matched as a prefix, and "L" fits both the write's opening "L1" and the
        // later "L" of the read-back. The done flag keeps the action to the first match, and is
        // checked after the write to prove that the action really ran.
        connect(&rig->dev, &FanDevice::commandReceived, this, [&](const QString &line) {
            if (done || !line.startsWith(step))
                return;
            done = true;
            // The zero timer takes the action out of the device's signal and into the event loop,
            // where a user's click would arrive. The reply is still held back by the delay at that
            // moment.
            QTimer::singleShot(0, this, [&] {
                RigWindow *w = rig->win.get();
                if (action == "status page") {
                    rig->action("actionStatus")->trigger();
                } else if (action == "preview") {
                    w->applyPoints(other);
                    rig->button("previewButton")->click();
                } else if (action == "second write, empty table") {
                    rig->button("tableClearTool")->click();
                    rig->button("cfgWriteButton")->click();
                } else if (action == "second write, other table") {
                    w->applyPoints(other);
                    // Manual is ticked while the write runs. The flags check at the end proves
                    // that this later state did not reach the device.
                    rig->child<QCheckBox>("cfgManualCheck")->setChecked(true);
                    rig->button("cfgWriteButton")->click();
                } else if (action == "read") {
                    rig->button("cfgReadButton")->click();
                } else if (action == "table edit") {
                    w->curveModel()->setData(w->curveModel()->index(0, 0), 99);
                } else if (action == "preset load") {
                    // Inside a lambda a failed QVERIFY leaves just the lambda. The failure is
                    // still recorded, and the test function goes on to its own checks.
                    QVERIFY(w->loadPresetFile(preset));
                } else if (action == "template") {
                    rig->child<QToolButton>("tableLoadTool")->menu()->actions().at(1)->trigger();
                } else if (action == "factory reset") {
                    // The answer is set up before the trigger, so a confirmation question would
                    // not hang the test. The checks below still accept one box alone, and its text
                    // must be the busy notice.
                    rig->boxes.press(QMessageBox::Yes);
                    rig->action("actionFactory_Reset")->trigger();
                } else if (action == "firmware upgrade") {
                    rig->action("actionFirmware_Upgrade")->trigger();
                }
            });
        });
        // Drops what connecting and opening the page produced, so that both lists start with the
        // write itself.
        rig->dev.clearCommands();
        rig->messages.clear();
        rig->button("cfgWriteButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!rig->messages.isEmpty(), 5000);
        QVERIFY(done);

        // Exactly the curve and flags of the press went out, and nothing
        // between its lines.
        Points sorted = written;
        // Rebuilds the expected order separately from the console: 10, 13, 25, 50 become K00 to
        // K03. The spline segments are computed from the sorted points, as segment i travels with
        // point i. The duties are all different, so the sort has one possible result.
        std::sort(sorted.begin(), sorted.end(),
                  [](const CurvePoint &l, const CurvePoint &r) { return l.duty < r.duty; });
        const QList<SplineSegment> segments = computeSpline(sorted);
        // L1 carries the flags of the press: polarity ticked, manual not.
        QStringList expected{"L1", "W"};
        for (int i = 0; i < sorted.size(); ++i)
            expected << QString::fromLatin1(FanProtocol::writePointCommand(i, sorted.at(i).duty, segments.at(i)));
        expected << "A";
        // Then the check: the curve read back, one request past its end.
        expected << "L";
        // The loop runs to size inclusive, so four points give five read requests, 0 to 4.
        for (int i = 0; i <= sorted.size(); ++i)
            expected << QString::fromLatin1(FanProtocol::readPointCommand(i));
        if (action == "status page")
            expected << "t"
                     << "R"
                     << "r"; // the poll waited for the write
        // Compares just the leading 13 lines, or 16 for the status page, because later polling may
        // add more. A foreign line anywhere among them shifts the rest and fails the comparison.
        QTRY_COMPARE(rig->dev.commands().mid(0, expected.size()), expected);
        // The verified message must come even when the action has changed the table meanwhile, so
        // the check has to compare with what was sent and not with what the table shows now.
        QTRY_COMPARE(rig->messages, (QStringList{"Config written", "Config written and verified"}));
        QCOMPARE(rig->dev.curve().size(), sorted.size());
        // The cast gives both sides the same type, which QCOMPARE requires.
        for (int i = 0; i < sorted.size(); ++i)
            QCOMPARE(quint32(rig->dev.curve().at(i).duty), sorted.at(i).duty);
        QCOMPARE(rig->dev.flags(), 1);
        QVERIFY(!rig->dev.inBootloader());
        QCOMPARE(rig->win->loopEnds, 0);
        QTRY_COMPARE(rig->win->state(), NVTachRA::S_Idle);

        // The action got the busy notice, or nothing at all.
        QStringList titles;
        for (const BoxAnswerer::Box &b : rig->boxes.boxes())
            titles << b.title;
        // The whole list of titles is compared, so an extra box fails the row just as a missing
        // one does.
        QCOMPARE(titles, busyTitle.isEmpty() ? QStringList() : QStringList{busyTitle});
        if (!busyTitle.isEmpty())
            QCOMPARE(rig->boxes.last().text, QString("The device is busy. Please wait"));
        QCOMPARE(rig->page(), int(action == "status page" ? NVTachRA::P_Status : NVTachRA::P_Config));
    }

    // A refused point or a silent device: the write says it failed.
    void failedWriteSaysSo_data()
    {
        QTest::addColumn<QByteArray>("kReply");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("message");
        QTest::newRow("point answered out of step")
            << QByteArray("A") << false << "Config not written: Device does not respond - invalid data received";
        QTest::newRow("point refused by another letter")
            << QByteArray("N00") << true << "Config not written: The device is not responding";
        QTest::newRow("device falls silent")
            << QByteArray() << true << "Config not written: The device is not responding";
    }
    void failedWriteSaysSo()
    {
        QFETCH(QByteArray, kReply);
        QFETCH(bool, silent);
        QFETCH(QString, message);
        QVERIFY(rig->connectAndSettle());
        QVERIFY(rig->openConfigPage());
        rig->win->applyPoints(written);
        // The silent column has two uses. With an empty reply it makes the device stop at K01;
        // with a reply given, it just marks that the write ends in the not-responding error, whose
        // box needs an Ok.
        if (silent && kReply.isEmpty()) {
            connect(&rig->dev, &FanDevice::commandReceived, this, [this](const QString &line) {
                if (line.startsWith("K01"))
                    rig->dev.setSilent(true);
            });
        } else {
            rig->dev.setReplyOverride('K', kReply);
        }
        if (silent)
            rig->boxes.press(QMessageBox::Ok);
        rig->dev.clearCommands();
        rig->messages.clear();
        rig->button("cfgWriteButton")->click();
        QTRY_COMPARE(rig->messages, QStringList{message});
        QVERIFY(!rig->dev.commands().contains("A"));
        // Counts how far the write got. A wrong reply to K00 stops it after one point line.
        // Silence from K01 on gives two, K00 and K01; an answered K01 would have brought K02 as
        // well.
        QCOMPARE(rig->dev.commands().filter(QRegularExpression("^K")).size(), kReply.isEmpty() ? 2 : 1);
        // Nothing is left busy: a Read goes out at once.
        if (!silent) {
            QCOMPARE(rig->win->state(), NVTachRA::S_Idle);
            rig->dev.setReplyOverride('K', QByteArray());
            // The table was not written: reading over it asks first.
            rig->boxes.press(QMessageBox::Yes);
            rig->button("cfgReadButton")->click();
            QTRY_COMPARE(rig->messages.last(), QString("Config read"));
            // The one box is the question about unwritten changes, which also shows that the
            // failed write raised no box of its own in this row.
            QCOMPARE(rig->boxes.count(), 1);
            QCOMPARE(rig->boxes.last().title, QString("Unwritten Changes"));
        }
    }

    // After a broken point reply, a later complete read ends the block.
    void invalidReadRecovers_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Read again") << "read";
        QTest::newRow("leave and re-enter the page") << "page";
        QTest::newRow("reconnect") << "reconnect";
    }
    void invalidReadRecovers()
    {
        QFETCH(QString, way);
        // Set before connecting, so the read that starts on opening the config page already meets
        // the broken reply.
        rig->dev.setInvalidPointReply(true);
        QVERIFY(rig->connectAndSettle());
        rig->boxes.press(QMessageBox::Ok);
        rig->action("actionConfig")->trigger();
        QVERIFY(rig->boxes.waitForBoxes(1));
        QCOMPARE(rig->boxes.last().text, QString("Device does not respond - invalid data received"));
        // After a broken read the table does not hold the device's curve, so writing stays blocked
        // until a complete read.
        QVERIFY(!rig->button("cfgWriteButton")->isEnabled());
        QTRY_COMPARE(rig->win->state(), NVTachRA::S_Idle);

        rig->dev.setInvalidPointReply(false);
        rig->messages.clear();
        if (way == "read") {
            rig->button("cfgReadButton")->click();
        } else if (way == "page") {
            rig->action("actionStatus")->trigger();
            // Waits for the status page's traffic to finish, so that the config page is opened
            // again from an idle console.
            QTRY_COMPARE(rig->win->state(), NVTachRA::S_Idle);
            rig->action("actionConfig")->trigger();
        } else {
            QVERIFY(rig->connectAndSettle());
            rig->action("actionConfig")->trigger();
        }
        // The list was just cleared and may still be empty; value(0) then gives an empty string
        // where first() would assert.
        QTRY_COMPARE(rig->messages.value(0), QString("Config read"));
        QCOMPARE(rig->boxes.count(), 1); // no busy notice
        QCOMPARE(rig->win->curveModel()->rowCount(), rig->dev.curve().size());
        QVERIFY(rig->button("cfgWriteButton")->isEnabled());
        rig->button("cfgWriteButton")->click();
        QTRY_COMPARE(rig->messages.last(), QString("Config written and verified"));
    }

    // Numbers beyond what a device sends reach the read-outs bounded.
    void boundedNumbers_data()
    {
        QTest::addColumn<char>("command");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("maxShown");     // -1: the device's own
        QTest::addColumn<int>("currentShown"); // -1: the device's own
        QTest::addColumn<int>("gauge");        // -1: from the device's own values
        QTest::addColumn<QString>("label");    // empty: the device's own
        QTest::newRow("current 2^31-1") << 'r' << QByteArray("r2147483647") << -1 << 999999 << 100 << "";
        QTest::newRow("current beyond 64 bits")
            << 'r' << QByteArray("r123456789012345678901234") << -1 << 999999 << 100 << "";
        QTest::newRow("current negative") << 'r' << QByteArray("r-5") << -1 << 0 << 0 << "";
        QTest::newRow("current most negative") << 'r' << QByteArray("r-2147483648") << -1 << 0 << 0 << "";
        QTest::newRow("max 2^31-1") << 'R' << QByteArray("R2147483647") << 999999 << -1 << -1 << "";
        QTest::newRow("max beyond 64 bits")
            << 'R' << QByteArray("R99999999999999999999999") << 999999 << -1 << -1 << "";
        QTest::newRow("max negative") << 'R' << QByteArray("R-1") << 0 << -1 << 0 << "";
        QTest::newRow("temperature negative")
            << 't' << QByteArray("t-5,12040") << -1 << -1 << -1 << QString::fromUtf8("0℃, 12V");
        QTest::newRow("voltage beyond 64 bits")
            << 't' << QByteArray("t31,99999999999999999999") << -1 << -1 << -1 << QString::fromUtf8("31℃, 4300000V");
    }
    void boundedNumbers()
    {
        QFETCH(char, command);
        QFETCH(QByteArray, reply);
        QFETCH(int, maxShown);
        QFETCH(int, currentShown);
        QFETCH(int, gauge);
        QFETCH(QString, label);
        // Set before connecting, so the first status poll already gets the odd number.
        rig->dev.setReplyOverride(command, reply);
        QVERIFY(rig->connectAndSettle());
        const int max = maxShown >= 0 ? maxShown : rig->dev.maxRpm();
        const int current = currentShown >= 0 ? currentShown : rig->dev.currentRpm();
        // The expected gauge is the current as a percentage of the maximum as shown, clamped to
        // 0..100. With a maximum capped at 999999, a current of 3000 would give 0.3 and round to
        // 0. A maximum of 0 yields 0 and avoids the division.
        const int share = gauge >= 0 ? gauge : (max == 0 ? 0 : qBound(0, qRound(current * 100.0 / max), 100));
        auto *maxLcd = rig->child<QLCDNumber>("maxRPMIndicator");
        auto *curLcd = rig->child<QLCDNumber>("currentRPMIndicator");
        QTRY_COMPARE(maxLcd->intValue(), max);
        QTRY_COMPARE(curLcd->intValue(), current);
        // intValue returns the number that was set even if the display has too few digits for it,
        // so the equality above does not prove that it is visible. This checks that it fits.
        QVERIFY(!maxLcd->checkOverflow(maxLcd->intValue()));
        QVERIFY(!curLcd->checkOverflow(curLcd->intValue()));
        QCOMPARE(rig->child<QProgressBar>("rpmProgress")->value(), share);
        // Rows without a label of their own expect the device's normal text, so a bad speed must
        // not disturb temperature or voltage. The voltage arrives in thousandths: 12040 shows as
        // 12V.
        QCOMPARE(rig->statusLabel(), label.isEmpty() ? QString::fromUtf8("31℃, 12V") : label);
    }
};

TACHRA2_TEST_MAIN(TestConsoleGuards)
#include "tst_consoleguards.moc"
