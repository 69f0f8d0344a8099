// The console's device session without any window: a QCoreApplication, a
// real QSerialPort and the simulated fan emulator on a pty.
#include "fandevice.h"
#include "fansession.h"
#include "spline.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Points = QList<CurvePoint>;
// Lets readCurve() take the curve back out of the QVariant in which QSignalSpy keeps a signal's
// argument.
Q_DECLARE_METATYPE(Points)

class TestFanSession : public QObject
{
    Q_OBJECT
    std::unique_ptr<FanDevice> dev;
    // The session works on the pty that dev provides, so it has to go first. cleanup() resets it
    // before dev, and the order of these two members gives the same order when the test object
    // itself is destroyed.
    std::unique_ptr<FanSession> session;

    // Brings the session to Idle for the tests that need a working connection. The spy exists
    // before the port is opened, so the signal cannot be missed. The result is false when the port
    // is refused, without any waiting, or when ready does not come within 3 seconds. The "I" of
    // the identification stays in the device's log: a test either expects it there or calls
    // clearCommands().
    bool connectAndWait()
    {
        QSignalSpy ready(session.get(), &FanSession::ready);
        return session->connectToPort(dev->portPath()) && ready.wait(3000);
    }
    // Reads the first argument of the i-th caught signal. The spy must already hold that many, so
    // callers wait for the signal or check the count first.
    static FanSession::Failure failureOf(const QSignalSpy &spy, int i = 0)
    {
        return spy.at(i).at(0).value<FanSession::Failure>();
    }

private slots:
    // Qt Test calls this before every test function and again before every data row, so settings,
    // device and session never carry anything over from one row to the next.
    void init()
    {
        tachra2test::freshSettings();
        dev = std::make_unique<FanDevice>();
        QVERIFY(dev->start());
        // Set anew each time, as the environment outlives a test: openFailures() empties the
        // variable and the next init() fills it again.
        qputenv("TACHRA2_EXTRA_PORTS", dev->portPath().toLocal8Bit());
        session = std::make_unique<FanSession>();
    }
    void cleanup()
    {
        session.reset();
        dev.reset();
    }

    // Each row gives the text with which the device answers "I", the class expected for the
    // version in it, and whether the session goes on by itself. A text without a version does
    // become ready; only the 1.9 row does not.
    void identification_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("versionClass");
        QTest::addColumn<bool>("ready");
        using F = FanProtocol::FirmwareInfo;
        QTest::newRow("3.2 full") << "Norvane Tachra2 fan emulator 3.2Z" << int(F::Full) << true;
        QTest::newRow("3.1 update recommended") << "fan 3.1Z" << int(F::UpdateRecommended) << true;
        QTest::newRow("2.0 supported") << "fan 2.0Z" << int(F::Supported) << true;
        QTest::newRow("no version") << "fan emulator" << int(F::NoVersion) << true;
        QTest::newRow("1.9 too old") << "fan 1.9Z" << int(F::TooOld) << false;
    }
    void identification()
    {
        QFETCH(QString, description);
        QFETCH(int, versionClass);
        QFETCH(bool, ready);
        dev->setDescription(description);
        // One list for both signals, because two separate spies could not tell which of them came
        // first.
        QStringList order;
        connect(session.get(), &FanSession::identified, this, [&] { order << "identified"; });
        connect(session.get(), &FanSession::ready, this, [&] { order << "ready"; });
        QSignalSpy identified(session.get(), &FanSession::identified);
        QVERIFY(session->connectToPort(dev->portPath()));
        // connectToPort() returns before the device is known. The answer is handled once the event
        // loop runs, which first happens in the wait below.
        QCOMPARE(session->state(), FanSession::Connecting);
        QVERIFY(identified.wait(3000));
        QCOMPARE(identified.at(0).at(0).toString(), description);
        QCOMPARE(int(identified.at(0).at(1).value<FanProtocol::FirmwareInfo>().versionClass), versionClass);
        QCOMPARE(int(session->firmware().versionClass), versionClass);
        QCOMPARE(session->description(), description);
        // Nothing is waited for after identified, so ready has to follow in the same turn of the
        // event loop to be in the list here.
        QCOMPARE(order, (ready ? QStringList{"identified", "ready"} : QStringList{"identified"}));
        // A too old firmware leaves the session waiting for the caller's choice.
        QCOMPARE(session->state(), ready ? FanSession::Idle : FanSession::Connecting);
        // The whole log is compared: a session that polled or read the curve unasked by now would
        // fail here.
        QCOMPARE(dev->commands(), QStringList{"I"});
    }

    // One poll is the three commands "t", "R" and "r", each sent once. The state returns to Idle
    // when the poll is complete, so waiting for Idle is enough to find all the readings in the
    // last status.
    void polling()
    {
        dev->setTemperature(27);
        dev->setMillivolts(3300);
        QVERIFY(connectAndWait());
        QSignalSpy status(session.get(), &FanSession::statusChanged);
        session->startPolling();
        // Polling asks at once and does not let the first interval pass: the state has changed
        // before startPolling() returns.
        QCOMPARE(session->state(), FanSession::ReadingStatus);
        QTRY_COMPARE(session->state(), FanSession::Idle);
        QVERIFY(!status.isEmpty());
        // The last signal is taken, since the test leaves open how many of them one poll brings;
        // only the final one has to hold both rpm values and the voltage.
        const FanStatus s = status.last().at(0).value<FanStatus>();
        QVERIFY(s.hasReading);
        QCOMPARE(s.temperature, 27u);
        QCOMPARE(s.millivolts, 3300u);
        QCOMPARE(s.maxRpm, quint32(dev->maxRpm()));
        QCOMPARE(s.currentRpm, quint32(dev->currentRpm()));
        QCOMPARE(dev->commands(), (QStringList{"I", "t", "R", "r"}));

        // The next tick asks again; stopping ends the ticks.
        session->setPollInterval(50);
        // The first poll left one "t" in the log, so a second one shows that the shortened
        // interval has brought another poll.
        QTRY_VERIFY(dev->commands().count("t") >= 2);
        session->stopPolling();
        QVERIFY(!session->isPolling());
    }

    // The curve's length is not known beforehand: the session asks for one point after another
    // until an index has none. Three points therefore take four requests, "k00" to "k03". The "L"
    // before them fetches the flags, which arrive both in flagsReceived and as the second argument
    // of curveRead.
    void readCurve()
    {
        dev->setCurve({{10, 1720.9, 3, 4, 5}, {40, 2000}, {90, 5999.99}});
        dev->setFlags(3);
        QVERIFY(connectAndWait());
        QSignalSpy flags(session.get(), &FanSession::flagsReceived);
        QSignalSpy read(session.get(), &FanSession::curveRead);
        QVERIFY(session->readCurve());
        QVERIFY(read.wait(3000));
        // Fractions are cut and not rounded: 1720.9 comes back as 1720 and 5999.99 as 5999. The
        // further numbers of the first point, 3, 4 and 5, have no place in the points read.
        QCOMPARE(read.at(0).at(0).value<Points>(), (Points{{10, 1720}, {40, 2000}, {90, 5999}}));
        QCOMPARE(read.at(0).at(1).toUInt(), 3u);
        QCOMPARE(flags.size(), 1);
        QCOMPARE(session->state(), FanSession::Idle);
        QCOMPARE(dev->commands(), (QStringList{"I", "L", "k00", "k01", "k02", "k03"}));
    }

    // A write is "L" with the flags, "W", one "K" line for each point and "A" at the end, so three
    // points make 3 + 3 = 6 commands. The log is cleared after connecting so that these positions
    // count from the "L2".
    void writeCurve()
    {
        const Points points{{10, 1274}, {25, 1720}, {50, 6000}};
        const QList<SplineSegment> segments = computeSpline(points);
        QVERIFY(connectAndWait());
        dev->clearCommands();
        QList<QPair<int, int>> progress;
        // Progress is reported once before any point is done and once after each, so three points
        // give four reports, from 0 of 3 to 3 of 3.
        connect(session.get(), &FanSession::writeProgress, this,
                [&](int done, int total) { progress << qMakePair(done, total); });
        QSignalSpy finished(session.get(), &FanSession::writeFinished);
        QVERIFY(session->writeCurve(points, segments, 2));
        // The write goes on in the event loop: writeCurve() has only started it when it returns
        // true.
        QCOMPARE(session->state(), FanSession::WritingCurve);
        QVERIFY(finished.wait(3000));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QCOMPARE(finished.at(0).at(1).value<FanSession::Failure>(), FanSession::NoFailure);
        QCOMPARE(session->state(), FanSession::Idle);
        QCOMPARE(progress, (QList<QPair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
        const QStringList sent = dev->commands();
        QCOMPARE(sent.size(), 6);
        QCOMPARE(sent.first(), QString("L2"));
        QCOMPARE(sent.at(1), QString("W"));
        // The expected line comes from the same FanProtocol function, so this loop checks that
        // each index goes out with its own duty and segment, in order. It does not check the text
        // format of the line.
        for (int i = 0; i < points.size(); ++i)
            QCOMPARE(sent.at(2 + i),
                     QString::fromLatin1(FanProtocol::writePointCommand(i, points.at(i).duty, segments.at(i))));
        QCOMPARE(sent.last(), QString("A"));
        // Looks at the device as well as the log: the points and the flags must have been taken
        // over there, not merely sent.
        QCOMPARE(dev->curve().size(), 3);
        QCOMPARE(dev->flags(), 2);
    }

    // One row for each reason to refuse: fewer than two points, a segment count that differs from
    // the point count, and one point above the limit. The last row has equally many segments, so
    // the limit alone is broken.
    void writeRefused_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("segments");
        QTest::newRow("one point") << 1 << 1;
        QTest::newRow("sizes differ") << 3 << 2;
        QTest::newRow("too many") << maxPoints + 1 << maxPoints + 1;
    }
    void writeRefused()
    {
        QFETCH(int, points);
        QFETCH(int, segments);
        QVERIFY(connectAndWait());
        dev->clearCommands();
        Points p;
        // Duties 0, 1, 2 and so on keep the points in rising order, which leaves the counts as the
        // thing to refuse.
        for (int i = 0; i < points; ++i)
            p << CurvePoint{quint32(i), 1000};
        QList<SplineSegment> s;
        for (int i = 0; i < segments; ++i)
            s << SplineSegment{1000, 0, 0, 0};
        QVERIFY(!session->writeCurve(p, s, 0));
        QCOMPARE(session->state(), FanSession::Idle);
        // Lets a line that was sent after all get moving, so that the empty log below means
        // something.
        QCoreApplication::processEvents();
        QVERIFY(dev->commands().isEmpty());
    }

    // How a write ends when it does not end well, and what waited for it.
    void writeEnds_data()
    {
        // The word picks what is done to the write in writeEnds(): a wrong reply to "K", a closed
        // port, or a poll asked for in the middle.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QStringList>("sent"); // after "I"
        QTest::addColumn<int>("replyDelayMs");
        // A poll asked for during a write waits for its end: "t", "R" and "r" come after the "A"
        // and never between the points.
        const QStringList polled{"L0", "W", "K00", "K01", "K02", "A", "t", "R", "r"};
        // Both wrong replies stop the write at the first point, with no "A" sent, but they are
        // told apart. "N00" ends as NotResponding, although something did arrive, while "A", the
        // letter of the command that closes a write, ends as InvalidData.
        QTest::newRow("point refused by another letter")
            << "refuse" << int(FanSession::NotResponding) << QStringList{"L0", "W", "K00"} << 0;
        QTest::newRow("point answered out of step")
            << "out of step" << int(FanSession::InvalidData) << QStringList{"L0", "W", "K00"} << 0;
        // The port is closed when the device sees "K01", so the first point is done and the second
        // is the last line to go out.
        QTest::newRow("caller closes the port")
            << "close" << int(FanSession::Interrupted) << QStringList{"L0", "W", "K00", "K01"} << 0;
        QTest::newRow("poll asked for meanwhile") << "poll" << int(FanSession::NoFailure) << polled << 0;
        // The reply to the poll is still on its way when the device has seen "r".
        QTest::newRow("poll asked for meanwhile, slow device") << "poll" << int(FanSession::NoFailure) << polled << 40;
    }
    void writeEnds()
    {
        QFETCH(QString, how);
        QFETCH(int, failure);
        QFETCH(QStringList, sent);
        QFETCH(int, replyDelayMs);
        const Points points{{10, 1274}, {25, 1720}, {50, 6000}};
        QVERIFY(connectAndWait());
        // Set only after connecting, so the identification is not slowed down and the delay falls
        // on the write and the poll.
        dev->setReplyDelay(replyDelayMs);
        if (how == "refuse")
            dev->setReplyOverride('K', "N00");
        if (how == "out of step")
            dev->setReplyOverride('K', "A");
        // Acts from inside the write, at the moment the device has received a line. "K01" is
        // matched by its beginning because the point's numbers follow it, whereas "W" stands
        // alone. Asking for the poll at "W" places the request before the first point.
        connect(dev.get(), &FanDevice::commandReceived, this, [&](const QString &line) {
            if (line.startsWith("K01") && how == "close")
                session->disconnectFromDevice();
            if (line == "W" && how == "poll")
                session->startPolling();
        });
        QSignalSpy finished(session.get(), &FanSession::writeFinished);
        QVERIFY(session->writeCurve(points, computeSpline(points), 0));
        QVERIFY(finished.wait(3000));
        // Exactly one signal, also when the caller closes the port from within the write.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), failure == FanSession::NoFailure);
        QCOMPARE(int(finished.at(0).at(1).value<FanSession::Failure>()), failure);
        // The command of each line, its point's numbers left out.
        QTRY_VERIFY(dev->commands().size() > sent.size());
        // The log still begins with "I", which mid(1) skips; the nine lines of a write with a poll
        // thus need a log of ten. What follows the first semicolon is cut off, leaving "K00" of
        // the first point's line.
        QStringList heads;
        for (const QString &line : dev->commands().mid(1, sent.size()))
            heads << line.section(';', 0, 0);
        QCOMPARE(heads, sent);
        // A poll sent last may still wait for its reply: the state settles then.
        QTRY_COMPARE(session->state(), how == "close" ? FanSession::NotConnected : FanSession::Idle);
    }

    // Only the first letter of the answer counts: every line that begins
    // with "K" takes the point, whatever follows it.
    void pointAcknowledged_data()
    {
        QTest::addColumn<QByteArray>("ack"); // empty: the line echoed
        QTest::newRow("bare K") << QByteArray("K");
        QTest::newRow("Kok") << QByteArray("Kok");
        // The same reply goes to all three points, whose indexes are 0 to 2, so the index in it
        // never fits.
        QTest::newRow("another index") << QByteArray("K07");
        QTest::newRow("K and a mark") << QByteArray("K!");
        QTest::newRow("echoed line") << QByteArray();
    }
    void pointAcknowledged()
    {
        QFETCH(QByteArray, ack);
        const Points points{{10, 1274}, {25, 1720}, {50, 6000}};
        QVERIFY(connectAndWait());
        if (ack.isEmpty())
            dev->setAckStyle(FanDevice::AckEcho);
        else
            dev->setReplyOverride('K', ack);
        dev->clearCommands();
        QSignalSpy finished(session.get(), &FanSession::writeFinished);
        QVERIFY(session->writeCurve(points, computeSpline(points), 0));
        QVERIFY(finished.wait(3000));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        // As many "K" lines as points: a point sent again after an unusual answer would make the
        // count too high.
        QCOMPARE(dev->commands().filter(QRegularExpression("^K")).size(), points.size());
        QCOMPARE(dev->commands().last(), QString("A"));
    }

    void factoryReset()
    {
        // A curve unlike the factory's, or the comparison at the end would hold even if nothing
        // had been reset.
        dev->setCurve({{5, 100}, {95, 200}});
        QVERIFY(connectAndWait());
        // Both codes are refused before anything is sent, as the log at the end shows. The second
        // has four characters like the good one, so its length does not give it away: its line
        // feed would end the "E" command early and turn the rest into a line of its own, beginning
        // with the bootloader's "D".
        QVERIFY(!session->factoryReset("12"));
        QVERIFY(!session->factoryReset("1\nD3"));
        QSignalSpy done(session.get(), &FanSession::factoryResetFinished);
        QVERIFY(session->factoryReset("7311"));
        QCOMPARE(session->state(), FanSession::FactoryResetting);
        // While the reset runs, the session allows the device the long time to answer.
        QCOMPARE(session->noResponseInterval(), FanProtocol::NoResponseLongMs);
        QVERIFY(done.wait(3000));
        QCOMPARE(done.at(0).at(0).toBool(), true);
        QCOMPARE(session->state(), FanSession::Idle);
        QCOMPARE(dev->commands(), (QStringList{"I", "E7311"}));
        QCOMPARE(dev->curve(), FanDevice::factoryCurve());
    }

    // No signal of the session is waited for here; the device's own state tells that the command
    // has arrived.
    void bootloader()
    {
        QVERIFY(connectAndWait());
        session->enterBootloader();
        QTRY_VERIFY(dev->inBootloader());
        QCOMPARE(dev->commands().last(), QString("D"));
    }

    void openFailures()
    {
        dev->unplug();
        qputenv("TACHRA2_EXTRA_PORTS", "");
        // A port is also taken by its path, listed or not; the pty's own
        // number may already serve another test's device, so the port that
        // has gone is one whose node no longer exists at all.
        QTemporaryDir dir;
        const QString gone = dir.filePath(QStringLiteral("ttyGone"));
        QSignalSpy failed(session.get(), &FanSession::failed);
        QVERIFY(!session->connectToPort(gone));
        // The failure is reported from within connectToPort(), so the spy holds it without any
        // wait.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failureOf(failed), FanSession::OpenFailed);
        QCOMPARE(failed.at(0).at(1).toString(), QString("Connection failed"));
        QVERIFY(!session->isOpen());
    }

    // Opening the port succeeds, as silence shows only when the answer to "I" stays away. The wait
    // is therefore longer than the session's own initial limit, with two seconds to spare.
    void silentDevice()
    {
        dev->setSilent(true);
        QSignalSpy failed(session.get(), &FanSession::failed);
        QSignalSpy ready(session.get(), &FanSession::ready);
        QVERIFY(session->connectToPort(dev->portPath()));
        QVERIFY(failed.wait(FanProtocol::NoResponseInitialMs + 2000));
        QCOMPARE(failureOf(failed), FanSession::NotResponding);
        QCOMPARE(failed.at(0).at(1).toString(), QString("The device is not responding"));
        QVERIFY(ready.isEmpty());
        session->disconnectFromDevice();
        QVERIFY(!session->isOpen());
        QCOMPARE(session->state(), FanSession::NotConnected);
    }

    void unplugged()
    {
        QVERIFY(connectAndWait());
        // Puts a poll under way, so that the checks for polling and for an awaited reply have
        // something to find ended.
        session->startPolling();
        QSignalSpy failed(session.get(), &FanSession::failed);
        dev->unplug();
        QVERIFY(failed.wait(3000));
        QCOMPARE(failureOf(failed), FanSession::PortLost);
        // Nobody calls disconnectFromDevice() here, unlike in silentDevice(): on a lost port the
        // session itself closes, stops polling and gives up the reply it was waiting for.
        QVERIFY(!session->isOpen());
        QVERIFY(!session->isPolling());
        QVERIFY(!session->isAwaitingReply());
    }

    // A bad answer to a point ends the whole read with failed and without curveRead, so a caller
    // never receives part of a curve.
    void invalidPoint()
    {
        dev->setInvalidPointReply(true);
        QVERIFY(connectAndWait());
        QSignalSpy failed(session.get(), &FanSession::failed);
        QSignalSpy read(session.get(), &FanSession::curveRead);
        QVERIFY(session->readCurve());
        QVERIFY(failed.wait(3000));
        QCOMPARE(failureOf(failed), FanSession::InvalidData);
        QVERIFY(read.isEmpty());
    }
};

TACHRA2_CORE_TEST_MAIN(TestFanSession)

#include "tst_fansession.moc"
