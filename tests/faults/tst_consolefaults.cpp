// The console against a fan emulator that vanishes in the middle of a
// transfer or floods the line: the window returns to its connection page,
// the table the user edited and the device's stored curve are unchanged,
// and a reconnect works.
#include "consolerig.h"
#include "settingskeys.h"

#include "lineassembler.h"

#include <QRandomGenerator>
#include <QSerialPort>

using Points = QList<CurvePoint>;

class TestConsoleFaults : public QObject
{
    Q_OBJECT
    std::unique_ptr<ConsoleRig> rig;
    const Points userTable{{15, 900}, {35, 2100}, {60, 3900}, {85, 5200}};

    // The device vanishes as soon as it receives a command line starting
    // with prefix, before it can answer.
    void unplugOn(const QString &prefix)
    {
        FanDevice *dev = &rig->dev;
        QObject::connect(dev, &FanDevice::commandReceived, dev, [dev, prefix](const QString &line) {
            if (line.startsWith(prefix))
                dev->unplug();
        });
    }

    // A new device on a new line, found by a rescan, connected.
    bool replugAndConnect()
    {
        rig->dev.disconnect(&rig->dev); // drop the unplug trigger
        if (!rig->dev.start())
            return false;
        qputenv("TACHRA2_EXTRA_PORTS", rig->dev.portPath().toLocal8Bit());
        QSettings().setValue(settingskeys::Port, rig->dev.portPath());
        rig->button("rescanTool")->click();
        if (rig->combo()->currentText() != rig->dev.portPath())
            return false;
        rig->dev.clearCommands();
        return rig->connectAndSettle();
    }

private slots:
    void init()
    {
        tachra2test::freshSettings();
        rig.reset(new ConsoleRig);
        rig->dev.setCurve({{10, 800}, {30, 1900}, {50, 3000}, {70, 4100}, {90, 5000}});
        QVERIFY(rig->start());
        QVERIFY(rig->connectAndSettle());
        QVERIFY(rig->openConfigPage());
        rig->win->applyPoints(userTable);
    }
    void cleanup() { rig.reset(); }

    void unpluggedMidTransfer_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("reading, flags") << "cfgReadButton"
                                        << "L";
        QTest::newRow("reading, first point") << "cfgReadButton"
                                              << "k00";
        QTest::newRow("reading, later point") << "cfgReadButton"
                                              << "k02";
        QTest::newRow("writing, flags") << "cfgWriteButton"
                                        << "L";
        QTest::newRow("writing, begin") << "cfgWriteButton"
                                        << "W";
        QTest::newRow("writing, first point") << "cfgWriteButton"
                                              << "K00";
        QTest::newRow("writing, last point") << "cfgWriteButton"
                                             << "K03";
        QTest::newRow("writing, end") << "cfgWriteButton"
                                      << "A";
    }
    void unpluggedMidTransfer()
    {
        QFETCH(QString, button);
        QFETCH(QString, trigger);
        const QList<FanDevice::Point> stored = rig->dev.curve();
        unplugOn(trigger);

        // Reading over the user's unwritten table asks first; the user agrees.
        const bool asked = button == QLatin1String("cfgReadButton");
        if (asked)
            rig->boxes.press(QMessageBox::Yes);
        rig->button(button.toLatin1())->click();
        QTRY_COMPARE(rig->page(), int(NVTachRA::P_Init));
        QVERIFY(!rig->win->isPortOpen());
        // Gone, not silent: no warning now and none pending.
        QVERIFY(!rig->win->isAwaitingReply());
        QCOMPARE(rig->boxes.count(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(rig->boxes.last().title, QString("Unwritten Changes"));

        QCOMPARE(rig->win->curveModel()->points(), userTable);
        // An interrupted write says so, and never that it was written.
        QVERIFY(!rig->messages.contains(QStringLiteral("Config written")));
        if (button == QLatin1String("cfgWriteButton"))
            QCOMPARE(rig->messages.last(), QStringLiteral("Config not written: The connection to the device was lost"));
        if (trigger != QLatin1String("A")) {
            const QList<FanDevice::Point> now = rig->dev.curve();
            QCOMPARE(now.size(), stored.size());
            for (int i = 0; i < now.size(); ++i)
                QCOMPARE(now.at(i).duty, stored.at(i).duty);
        }

        QVERIFY(replugAndConnect());
        QCOMPARE(rig->page(), int(NVTachRA::P_Status));
        QCOMPARE(rig->win->curveModel()->points(), userTable);
        QCOMPARE(rig->boxes.count(), asked ? 1 : 0);
    }

    void overlongLineAndNoise()
    {
        // Leaving the Config page with the unwritten table asks first.
        rig->boxes.press(QMessageBox::Yes);
        rig->action("actionStatus")->trigger();
        QCOMPARE(rig->boxes.count(), 1);
        rig->boxes.clear();
        QTRY_VERIFY(rig->win->state() == NVTachRA::S_Idle);
        auto *port = rig->win->findChild<QSerialPort *>();
        QVERIFY(port);
        int mostHeld = 0;
        QObject::connect(port, &QSerialPort::readyRead, rig->win.get(),
                         [&] { mostHeld = qMax(mostHeld, rig->win->pendingReplyBytes()); });

        // A mebibyte without a line feed, then binary noise lines whose kind
        // letters the console does not take.
        QByteArray noise(1 << 20, 'x');
        QRandomGenerator gen(9);
        for (int i = 0; i < noise.size(); i += 97)
            noise[i] = char(0x80 | gen.bounded(0x80));
        noise += '\n';
        for (int i = 0; i < 200; ++i) {
            QByteArray line(1 + int(gen.bounded(64)), 'z');
            for (char &c : line)
                c = char(gen.bounded(256));
            line[0] = char(0x80 | gen.bounded(0x80));
            line.replace('\n', '_');
            noise += line + '\n';
        }
        rig->dev.setTemperature(77);
        rig->dev.sendRaw(noise);

        // The console keeps polling and shows the new reading.
        QTRY_VERIFY_WITH_TIMEOUT(rig->statusLabel().startsWith(QStringLiteral("77")), 8000);
        QVERIFY(mostHeld > 0);
        QVERIFY(mostHeld <= LineAssembler::maxLineLength);
        QVERIFY(rig->win->pendingReplyBytes() <= LineAssembler::maxLineLength);
        QVERIFY(rig->win->isPortOpen());
        QCOMPARE(rig->page(), int(NVTachRA::P_Status));
        QVERIFY(rig->boxes.boxes().isEmpty());
        QCOMPARE(rig->win->curveModel()->points(), userTable);
    }
};

TACHRA2_TEST_MAIN(TestConsoleFaults)
#include "tst_consolefaults.moc"
