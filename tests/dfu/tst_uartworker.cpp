/*
 * Checks how the UART worker finds a device, asks it for status and description, and leaves it
 * again, by the exact bytes on a simulated line and the events the worker reports. Most tests
 * start a UartBench, connect to address 16 and only then change the device's behaviour, because a
 * device that misbehaves from the start would already fail the connect. The log is cleared between
 * connect and command where the bytes of that command are compared. Each command must finish once,
 * whether it succeeds or fails, and what a failed setup or a restart leaves behind is checked with
 * a following getstatus.
 */
#include "uartbench.h"

#include <QSerialPortInfo>

// Connecting, status, info, restart: the requests and replies on the line.
class tst_UartWorker : public QObject
{
    Q_OBJECT
private slots:
    void setupFailures_data();
    void setupFailures();
    void setupByAddress();
    void broadcastTakesFirstFullReply_data();
    void broadcastTakesFirstFullReply();
    void status_data();
    void status();
    void info_data();
    void info();
    void commandsWithoutConnection_data();
    void commandsWithoutConnection();
    void checkfwThroughTheLine_data();
    void checkfwThroughTheLine();
    void rebootDropsConnection_data();
    void rebootDropsConnection();
    void broadcastWithNobodyEndsQuietly();
    void cancelEndsTheBroadcastSearch();
    void extremeSpeedsKeepTheirWaits_data();
    void extremeSpeedsKeepTheirWaits();
};

void tst_UartWorker::setupFailures_data()
{
    QTest::addColumn<QString>("port"); // "@" = the simulated line
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("statusAfter");
    const QString noHandle = "Cannot get status - no handle";
    QTest::newRow("no port") << QString() << 16 << "Serial port is not set - cannot connect" << noHandle;
    // The closed link stays until the next setup: requests fail on it.
    QTest::newRow("unknown port") << "/dev/tachra2-none" << 16 << "Cannot connect to /dev/tachra2-none: no such port"
                                  << "Status request error";
    // The port is fine but the only device is at 16. Silence is no error: the setup fails without
    // a text and leaves no connection.
    QTest::newRow("nobody at 17") << "@" << 17 << QString() << noHandle;
}

void tst_UartWorker::setupFailures()
{
    QFETCH(QString, port);
    QFETCH(int, address);
    QFETCH(QString, error);
    QFETCH(QString, statusAfter);
    UartBench b;
    QVERIFY(b.start({device()}));
    QVariantMap p{{"address", address}};
    // With an empty port the key is missing from the map altogether, which is a different case
    // from a port that does not exist.
    if (!port.isEmpty())
        p.insert("port", port == "@" ? b.bus.slavePath() : port);
    b.h->call("setup", Q_ARG(QVariantMap, p));
    QVERIFY(!b.h->waitDone());
    QCOMPARE(b.h->finishedCount(), 1);
    QCOMPARE(b.h->errorTexts(), error.isEmpty() ? QStringList() : QStringList{error});
    // No serial may be announced for a setup that failed.
    QCOMPARE(b.h->of('i').size(), 0);
    // Not connected afterwards.
    b.h->call("getstatus");
    QVERIFY(!b.h->waitDone());
    QCOMPARE(b.h->errorTexts(), QStringList{statusAfter});
}

void tst_UartWorker::setupByAddress()
{
    UartBench b;
    UartBootConfig c = device();
    c.name = QStringLiteral("PX-RS485 boot");
    // A second device at 32 shares the line, to show that a setup by address talks to 16 alone.
    QVERIFY(b.start({c, device(32)}));
    QVERIFY(b.connect(16));
    QCOMPARE(b.h->finishedCount(), 1);
    // kPattern goes out ahead of the request. The frame is 7E, length 01, address 10, request 06
    // and the checksum: 7E + 01 + 10 + 06 = 95. Comparing the whole log also proves that nothing
    // else was sent.
    QCOMPARE(b.bus.received(), kPattern + hex("7E011006"
                                              "95"));
    const auto infos = b.h->of('i');
    QCOMPARE(infos.size(), 1);
    QCOMPARE(infos.first().code, int(hiddfu_worker::ISerial));
    QCOMPARE(infos.first().param.toString(), QStringLiteral("0x10:PX-RS485 boot"));
    QVERIFY(b.h->errorTexts().isEmpty());
}

void tst_UartWorker::broadcastTakesFirstFullReply_data()
{
    QTest::addColumn<int>("firstLength"); // identify reply length of the device at 16
    QTest::addColumn<QString>("serial");
    // A length of -1 leaves the reply as it is, the full 24 bytes.
    QTest::newRow("both full: 16 answers first") << -1 << "0x10:dev16";
    // One byte short is not a whole identify reply, so the search must go on and take the device
    // at 32.
    QTest::newRow("23 bytes from 16: ignored") << 23 << "0x20:dev32";
}

void tst_UartWorker::broadcastTakesFirstFullReply()
{
    QFETCH(int, firstLength);
    QFETCH(QString, serial);
    UartBench b;
    UartBootConfig a = device(16), c = device(32);
    a.name = "dev16";
    a.replyLength = firstLength;
    c.name = "dev32";
    // A fast line shrinks the 256-slot window to 256 ms.
    b.bus.setBaud(4000000);
    QVERIFY(b.start({a, c}));
    // Address -1 asks for a search: the request goes to address FF, which all devices answer.
    QVERIFY(b.connect(-1, 4000000));
    QCOMPARE(b.h->finishedCount(), 1);
    // The first 13 bytes are the 8 of kPattern and the 5 of the request. The sum is 0x184, of
    // which the checksum keeps the low byte 84.
    QCOMPARE(b.bus.received().left(13), kPattern + hex("7E01FF06"
                                                       "84"));
    QCOMPARE(b.h->of('i').size(), 1);
    QCOMPARE(b.h->of('i').first().param.toString(), serial);
    // The connection is to that device alone.
    b.bus.clearLog();
    b.h->call("getstatus");
    QVERIFY(b.h->waitDone());
    QCOMPARE(b.bus.frames().size(), 1);
    // The address in the frame must be that of the device named in the serial, so a search ends in
    // an ordinary connection.
    QCOMPARE(b.bus.frames().first().addr, quint8(serial.startsWith("0x10") ? 16 : 32));
}

void tst_UartWorker::status_data()
{
    QTest::addColumn<int>("replyLength");
    QTest::addColumn<bool>("badChecksum");
    QTest::addColumn<int>("replyFrom");
    QTest::addColumn<bool>("ok");
    // In the columns for length and sender, -1 means that the device replies normally.
    QTest::newRow("15 bytes") << -1 << false << -1 << true;
    QTest::newRow("14 bytes") << 14 << false << -1 << false;
    QTest::newRow("16 bytes") << 16 << false << -1 << false;
    QTest::newRow("wrong checksum") << -1 << true << -1 << false;
    // The reply is whole and its checksum right, but it comes from 17 while the request went to
    // 16.
    QTest::newRow("from another address") << -1 << false << 17 << false;
}

void tst_UartWorker::status()
{
    QFETCH(int, replyLength);
    QFETCH(bool, badChecksum);
    QFETCH(int, replyFrom);
    QFETCH(bool, ok);
    UartBench b;
    UartBootConfig c = device();
    // The board id has its top bit set and the capacity needs more than 16 bits, so a field read
    // as signed or too narrow would show.
    c.boardId = 0xB0A2D001u;
    c.capacity = 0x1F000;
    QVERIFY(b.start({c}));
    QVERIFY(b.connect(16));
    UartBootDevice *d = b.bus.device(16);
    // Set only after the connect; the identify reply of the setup would be spoilt otherwise.
    d->config().replyLength = replyLength;
    d->config().badChecksum = badChecksum;
    d->config().replyFrom = replyFrom;
    b.bus.clearLog();

    b.h->call("getstatus");
    QCOMPARE(b.h->waitDone(), ok);
    QCOMPARE(b.h->finishedCount(), 1);
    // The log holds one request in every row: a bad reply is not followed by a second try.
    QCOMPARE(b.bus.received(), hex("7E011003"
                                   "92"));
    if (!ok) {
        QCOMPARE(b.h->errorTexts(), QStringList{"Status request error"});
        QCOMPARE(b.h->of('i').size(), 0);
        return;
    }
    const auto infos = b.h->of('i');
    QCOMPARE(infos.size(), 1);
    QCOMPARE(infos.first().code, int(hiddfu_worker::IStatus));
    // The status travels as a DFUStatus inside the variant. The type is checked first, because
    // value() would return a default status for a wrong type without complaint.
    QCOMPARE(infos.first().param.userType(), QMetaType::type("DFUStatus"));
    const DFUStatus st = infos.first().param.value<DFUStatus>();
    QCOMPARE(st.board_id, c.boardId);
    QCOMPARE(st.capacity, c.capacity);
    QCOMPARE(st.flags, d->flags());
    QCOMPARE(st.status, d->status());
    QCOMPARE(quint32(st.address), d->writeAddress());
}

void tst_UartWorker::info_data()
{
    QTest::addColumn<QString>("descr");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "NV Boot 1.3 E" << false << "NV Boot 1.3 E";
    // The zero is added as a QChar because a string literal would end at it.
    QTest::newRow("cut at zero") << QString("Boot S") + QChar(0) + "junk" << false << "Boot S";
    // An empty description is a valid answer and counts as success, unlike the silent device
    // below, which gives no text either.
    QTest::newRow("empty") << QString() << false << QString();
    QTest::newRow("silent") << "x" << true << QString();
}

void tst_UartWorker::info()
{
    QFETCH(QString, descr);
    QFETCH(bool, silent);
    QFETCH(QString, expected);
    UartBench b;
    UartBootConfig c = device();
    c.description = descr;
    QVERIFY(b.start({c}));
    QVERIFY(b.connect(16));
    b.bus.device(16)->config().silent = silent;
    b.bus.clearLog();
    b.h->call("getinfo");
    // Only silence makes this command fail.
    QCOMPARE(b.h->waitDone(), !silent);
    QCOMPARE(b.h->finishedCount(), 1);
    QCOMPARE(b.bus.received(), hex("7E011004"
                                   "93"));
    if (silent) {
        // Nothing but the error and the finish.
        QCOMPARE(b.h->events().size(), 2);
        QCOMPARE(b.h->errorTexts(), QStringList{"GET INFO error"});
        return;
    }
    QCOMPARE(b.h->of('i').size(), 1);
    QCOMPARE(b.h->of('i').first().code, int(hiddfu_worker::IDescr));
    QCOMPARE(b.h->of('i').first().param.toString(), expected);
}

void tst_UartWorker::commandsWithoutConnection_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QString>("error");
    QTest::newRow("status") << "getstatus" << int(hiddfu_worker::Status) << "Cannot get status - no handle";
    QTest::newRow("info") << "getinfo" << int(hiddfu_worker::Info) << "Cannot get device info - no handle";
    QTest::newRow("flash") << "flash" << int(hiddfu_worker::Flash) << "No active connection";
    QTest::newRow("reboot") << "reboot" << int(hiddfu_worker::Reboot) << "Cannot reboot - not connected";
    // The erase has no message of its own for this case: it fails with the same text as a missing
    // status reply.
    QTest::newRow("erase") << "eeprom_erase" << int(hiddfu_worker::EraseEEPROM) << "GET_STATUS";
}

void tst_UartWorker::commandsWithoutConnection()
{
    QFETCH(QString, slot);
    QFETCH(int, cmd);
    QFETCH(QString, error);
    UartBench b;
    // The device is there and would answer, but no setup is made, so the refusal comes from the
    // worker alone.
    QVERIFY(b.start({device()}));
    const QByteArray name = slot.toLatin1();
    if (slot == "flash")
        b.h->call(name.constData(), Q_ARG(QString, b.package("abcd")));
    else if (slot == "reboot")
        b.h->call(name.constData(), Q_ARG(int, 5));
    else
        b.h->call(name.constData());
    QVERIFY(!b.h->waitDone());
    QCOMPARE(b.h->finishedCount(), 1);
    QCOMPARE(b.h->of('f').first().code, cmd);
    QCOMPARE(b.h->errorTexts(), QStringList{error});
    // Nothing may reach the line, not even the pattern sent ahead of a setup.
    QVERIFY(b.bus.received().isEmpty());
}

void tst_UartWorker::checkfwThroughTheLine_data()
{
    QTest::addColumn<quint32>("board");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("error");
    const QString incompatible =
        "Incompatible hardware detected.\nfw.dfu firmware package is designed for a different board";
    QTest::newRow("matching board") << 0x1234u << false << QString();
    QTest::newRow("other board") << 0x1235u << false << incompatible;
    // A device that does not tell its board cannot be matched, so the package is refused with the
    // text for a wrong board, although the ids are equal.
    QTest::newRow("device silent") << 0x1234u << true << incompatible;
}

void tst_UartWorker::checkfwThroughTheLine()
{
    QFETCH(quint32, board);
    QFETCH(bool, silent);
    QFETCH(QString, error);
    UartBench b;
    QVERIFY(b.start({device()}));
    QVERIFY(b.connect(16));
    // The device falls silent after the connect, so the worker still holds a connection when it
    // asks for the board.
    b.bus.device(16)->config().silent = silent;
    b.h->call("checkfw", Q_ARG(QString, b.package(testImage(9000), board, "Rev D")));
    QCOMPARE(b.h->waitDone(), error.isEmpty());
    QCOMPARE(b.h->finishedCount(), 1);
    QCOMPARE(b.h->errorTexts(), error.isEmpty() ? QStringList() : QStringList{error});
    // For a package that fits, the first information is its description.
    if (error.isEmpty())
        QCOMPARE(b.h->of('i').first().param.toString(), QStringLiteral("Rev D"));
    // Checking a package must leave the device's firmware alone, whatever the result.
    QCOMPARE(b.bus.device(16)->eraseCount(), 0);
}

void tst_UartWorker::rebootDropsConnection_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("restart");
    QTest::newRow("launch firmware") << 5 << hex("0105") << 5;
    QTest::newRow("restart bootloader") << 4 << hex("0104") << 4;
    // Only the low byte of the kind is sent: 0x1FF becomes FF, which the device records as 255.
    QTest::newRow("low byte only") << 0x1FF << hex("01FF") << 255;
    // The low byte of 0x100 is 0, and kind 0 goes out as a lone 01, without a second byte.
    QTest::newRow("low byte zero") << 0x100 << hex("01") << 0;
}

void tst_UartWorker::rebootDropsConnection()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, payload);
    QFETCH(int, restart);
    UartBench b;
    QVERIFY(b.start({device()}));
    QVERIFY(b.connect(16));
    b.bus.clearLog();
    b.h->call("reboot", Q_ARG(int, kind));
    QVERIFY(b.h->waitDone());
    QCOMPARE(b.h->finishedCount(), 1);
    QCOMPARE(b.bus.frames().size(), 1);
    QCOMPARE(b.bus.frames().first().payload, payload);
    // The whole frame is written out for one row; its checksum is 7E + 02 + 10 + 01 + 05 = 96.
    if (kind == 5)
        QCOMPARE(b.bus.received(), hex("7E021001"
                                       "0596"));
    QCOMPARE(b.bus.device(16)->lastRestart(), restart);
    // The restart succeeded, yet the worker has let go of the device: further commands need a new
    // setup first.
    b.h->call("getstatus");
    QVERIFY(!b.h->waitDone());
    QCOMPARE(b.h->errorTexts(), QStringList{"Cannot get status - no handle"});
}

void tst_UartWorker::broadcastWithNobodyEndsQuietly()
{
    UartBench b;
    UartBootConfig c = device(16);
    c.silent = true;
    QVERIFY(b.start({c}));
    // The high speed keeps the search short, as nobody is going to end it early with a reply.
    QVERIFY(!b.connect(-1, 4000000));
    QCOMPARE(b.h->finishedCount(), 1);
    QCOMPARE(b.h->events().size(), 1); // finished alone: nobody there is no error
    QCOMPARE(b.bus.received(), kPattern + hex("7E01FF0684"));
}

// The search waits 256 reply slots (about 11 s at 115200 bit/s); a cancel,
// from Ctrl+C in a command-line flasher, ends it at once.
void tst_UartWorker::cancelEndsTheBroadcastSearch()
{
    UartBench b;
    UartBootConfig c = device(16);
    c.silent = true;
    QVERIFY(b.start({c}));
    // Without an address in the map the setup searches the whole line. It is called directly
    // because the test has to act while the search is still running.
    b.h->call("setup", Q_ARG(QVariantMap, (QVariantMap{{"port", b.bus.slavePath()}, {"baudrate", 115200u}})));
    // Once the request is on the line the worker is in its wait for replies, which is where the
    // cancel has to work.
    QTRY_VERIFY_WITH_TIMEOUT(b.bus.received().endsWith(hex("7E01FF0684")), 3000);
    b.h->worker()->requestCancel();
    // 3 seconds are far less than the 11 the full search takes, so the one finish counted below
    // can only come from the cancel.
    QVERIFY(!b.h->waitDone(3000));
    QCOMPARE(b.h->finishedCount(), 1);
    QCOMPARE(b.h->of('f').first().code, int(hiddfu_worker::Setup));
}

void tst_UartWorker::extremeSpeedsKeepTheirWaits_data()
{
    QTest::addColumn<uint>("baud");
    QTest::newRow("zero") << 0u;
    QTest::newRow("above the reply scale") << 16000000u;
}

void tst_UartWorker::extremeSpeedsKeepTheirWaits()
{
    // A speed of 0 must not divide by zero, and a very high one must not
    // shrink the reply wait to nothing.
    QFETCH(uint, baud);
    UartBench b;
    QVERIFY(b.start({device()}));
    // Setup and status each wait for a reply, so both would fail if the speed made the wait too
    // short.
    QVERIFY(b.connect(16, baud));
    b.h->call("getstatus");
    QVERIFY(b.h->waitDone());
    QCOMPARE(b.h->finishedCount(), 1);
}

TACHRA2_TEST_MAIN(tst_UartWorker)
#include "tst_uartworker.moc"
