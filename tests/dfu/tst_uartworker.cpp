#include "uartbench.h"

#include <QSerialPortInfo>

namespace {

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

UartBootConfig device(quint8 address = 16)
{
    UartBootConfig c;
    c.address = address;
    c.eraseMs = 60;
    return c;
}

const QByteArray kPattern = QByteArray::fromHex("550055007EFF7EFF");

} // namespace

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
    void flashSequence_data();
    void flashSequence();
    void flashFailures_data();
    void flashFailures();
    void abortEndsFlash_data();
    void abortEndsFlash();
    void checkfwThroughTheLine_data();
    void checkfwThroughTheLine();
    void eepromErase_data();
    void eepromErase();
    void rebootDropsConnection();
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
    QTest::newRow("unknown port") << "/dev/tachra2-none" << 16 << "Cannot connect to /dev/tachra2-none"
                                  << "Status request error";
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
    if (!port.isEmpty())
        p.insert("port", port == "@" ? b.bus.slavePath() : port);
    b.h->call("setup", Q_ARG(QVariantMap, p));
    QVERIFY(!b.h->waitDone());
    QCOMPARE(b.h->finishedCount(), 1);
    QCOMPARE(b.h->errorTexts(), error.isEmpty() ? QStringList() : QStringList{error});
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
    QVERIFY(b.start({c, device(32)}));
    QVERIFY(b.connect(16));
    QCOMPARE(b.h->finishedCount(), 1);
    QCOMPARE(b.bus.received(), kPattern + hex("7E011006" "95"));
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
    QTest::newRow("both full: 16 answers first") << -1 << "0x10:dev16";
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
    QVERIFY(b.connect(-1, 4000000));
    QCOMPARE(b.h->finishedCount(), 1);
    QCOMPARE(b.bus.received().left(13), kPattern + hex("7E01FF06" "84"));
    QCOMPARE(b.h->of('i').size(), 1);
    QCOMPARE(b.h->of('i').first().param.toString(), serial);
    // The connection is to that device alone.
    b.bus.clearLog();
    b.h->call("getstatus");
    QVERIFY(b.h->waitDone());
    QCOMPARE(b.bus.frames().size(), 1);
    QCOMPARE(b.bus.frames().first().addr, quint8(serial.startsWith("0x10") ? 16 : 32));
}

void tst_UartWorker::status_data()
{
    QTest::addColumn<int>("replyLength");
    QTest::addColumn<bool>("badChecksum");
    QTest::addColumn<bool>("ok");
    QTest::newRow("15 bytes") << -1 << false << true;
    QTest::newRow("14 bytes") << 14 << false << false;
    QTest::newRow("16 bytes") << 16 << false << false;
    QTest::newRow("wrong checksum") << -1 << true << false;
}

void tst_UartWorker::status()
{
    QFETCH(int, replyLength);
    QFETCH(bool, badChecksum);
    QFETCH(bool, ok);
    UartBench b;
    UartBootConfig c = device();
    c.boardId = 0xB0A2D001u;
    c.capacity = 0x1F000;
    QVERIFY(b.start({c}));
    QVERIFY(b.connect(16));
    UartBootDevice *d = b.bus.device(16);
    d->config().replyLength = replyLength;
    d->config().badChecksum = badChecksum;
    b.bus.clearLog();

    b.h->call("getstatus");
    QCOMPARE(b.h->waitDone(), ok);
    QCOMPARE(b.h->finishedCount(), 1);
    QCOMPARE(b.bus.received(), hex("7E011003" "92"));
    if (!ok) {
        QCOMPARE(b.h->errorTexts(), QStringList{"Status request error"});
        QCOMPARE(b.h->of('i').size(), 0);
        return;
    }
    const auto infos = b.h->of('i');
    QCOMPARE(infos.size(), 1);
    QCOMPARE(infos.first().code, int(hiddfu_worker::IStatus));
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
    QTest::newRow("cut at zero") << QString("Boot S") + QChar(0) + "junk" << false << "Boot S";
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
    QCOMPARE(b.h->waitDone(), !silent);
    QCOMPARE(b.h->finishedCount(), 1);
    QCOMPARE(b.bus.received(), hex("7E011004" "93"));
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
    QTest::newRow("erase") << "eeprom_erase" << int(hiddfu_worker::EraseEEPROM) << "GET_STATUS";
}

void tst_UartWorker::commandsWithoutConnection()
{
    QFETCH(QString, slot);
    QFETCH(int, cmd);
    QFETCH(QString, error);
    UartBench b;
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
    QVERIFY(b.bus.received().isEmpty());
}

void tst_UartWorker::flashSequence_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<QByteArray>>("commands"); // "D<offset>,<length>" stands for a data block
    QTest::addColumn<QList<int>>("progress");
    const QByteArray erase = hex("0102"), at0 = hex("010100000000"), at248 = hex("0101F8000000");
    QTest::newRow("248: no body") << 248 << QList<QByteArray>{erase, at0, "D0,248"} << QList<int>{0, 100};
    QTest::newRow("249") << 249 << QList<QByteArray>{erase, at248, "D248,1", at0, "D0,248"}
                         << QList<int>{0, 0, 100};
    QTest::newRow("600") << 600 << QList<QByteArray>{erase, at248, "D248,248", "D496,104", at0, "D0,248"}
                         << QList<int>{0, 41, 59, 100};
    QTest::newRow("5 bytes") << 5 << QList<QByteArray>{erase, at0, "D0,5"} << QList<int>{0, 100};
}

void tst_UartWorker::flashSequence()
{
    QFETCH(int, size);
    QFETCH(QList<QByteArray>, commands);
    QFETCH(QList<int>, progress);
    UartBench b;
    QVERIFY(b.start({device()}));
    QVERIFY(b.connect(16));
    b.bus.clearLog();
    const QByteArray image = testImage(size, size);
    b.h->call("flash", Q_ARG(QString, b.package(image)));
    QVERIFY(b.h->waitDone(10000));
    QCOMPARE(b.h->finishedCount(), 1);
    QVERIFY2(b.h->errorTexts().isEmpty(), qPrintable(b.h->errorTexts().join('|')));

    QList<QByteArray> expected;
    for (const QByteArray &c : commands) {
        if (!c.startsWith('D')) {
            expected.append(c);
            continue;
        }
        const QList<QByteArray> ol = c.mid(1).split(',');
        expected.append('\x02' + image.mid(ol.at(0).toInt(), ol.at(1).toInt()));
    }
    QCOMPARE(b.commands(), expected);
    QVERIFY(b.bus.received().contains(hex("7E06100101000000" "0096")));
    QCOMPARE(b.h->progressValues(), progress);
    QVERIFY(b.h->progressValues(true).first() == -1); // the erase shows it is alive

    const QByteArray memory = b.bus.device(16)->image();
    QCOMPARE(memory.left(size), image);
    QCOMPARE(memory.mid(size), QByteArray(memory.size() - size, char(0xFF)));

    // The stages in order, then the package description.
    QStringList stages;
    for (const auto &e : b.h->of('i'))
        stages << e.param.toString();
    QCOMPARE(stages, (QStringList{"Test firmware", "Erasing...", "Flashing..."}));
}

void tst_UartWorker::flashFailures_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("writeErrorAt");
    QTest::addColumn<qint64>("dropAt");
    QTest::addColumn<quint32>("board");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<int>("erases");
    const QStringList none;
    QTest::newRow("write error in second body block")
        << 600 << qint64(500) << qint64(-1) << 0x1234u
        << QStringList{"stopped flashing at 41 - internal error crc error"} << 1;
    QTest::newRow("write error in first block")
        << 600 << qint64(10) << qint64(-1) << 0x1234u
        << QStringList{"stopped flashing at 59 - internal error crc error"} << 1;
    QTest::newRow("device drops off") << 600 << qint64(-1) << qint64(300) << 0x1234u << QStringList{"GET_STATUS"} << 1;
    QTest::newRow("too big: nothing erased")
        << 4097 << qint64(-1) << qint64(-1) << 0x1234u
        << QStringList{"The firmaware fw.dfu is 1 bytes bigger than the maximum amount of space available.",
                       "the firmware file is invalid"}
        << 0;
    QTest::newRow("other board: nothing erased")
        << 100 << qint64(-1) << qint64(-1) << 0x4321u
        << QStringList{"Incompatible hardware detected.\nfw.dfu firmware package is designed for a different board",
                       "the firmware file is invalid"}
        << 0;
}

void tst_UartWorker::flashFailures()
{
    QFETCH(int, size);
    QFETCH(qint64, writeErrorAt);
    QFETCH(qint64, dropAt);
    QFETCH(quint32, board);
    QFETCH(QStringList, errors);
    QFETCH(int, erases);
    UartBench b;
    UartBootConfig c = device();
    c.capacity = 4096;
    c.writeErrorAt = writeErrorAt;
    c.dropAt = dropAt;
    QVERIFY(b.start({c}));
    QVERIFY(b.connect(16));
    b.h->call("flash", Q_ARG(QString, b.package(testImage(size), board)));
    QVERIFY(!b.h->waitDone(10000));
    QCOMPARE(b.h->finishedCount(), 1);
    QCOMPARE(b.h->of('f').first().code, int(hiddfu_worker::Flash));
    QCOMPARE(b.h->errorTexts(), errors);
    QCOMPARE(b.bus.device(16)->eraseCount(), erases);
    if (writeErrorAt >= 0)
        QCOMPARE(b.h->of('e').first().code, int(hiddfu_worker::ERR_FLASH));
}

void tst_UartWorker::abortEndsFlash_data()
{
    QTest::addColumn<bool>("duringErase");
    QTest::newRow("during the erase") << true;
    QTest::newRow("during the body") << false;
}

void tst_UartWorker::abortEndsFlash()
{
    QFETCH(bool, duringErase);
    UartBench b;
    UartBootConfig c = device();
    c.eraseMs = 2000; // long enough to be caught in the act
    QVERIFY(b.start({c}));
    QVERIFY(b.connect(16));
    if (!duringErase)
        b.bus.device(16)->config().eraseMs = 10;
    b.bus.clearLog();

    // Abort as soon as the first sign of the chosen stage arrives.
    bool sent = false;
    QObject::connect(b.h.get(), &WorkerHarness::infoSeen, b.h.get(), [&](int, QVariant p) {
        if (!sent && p.toString() == (duringErase ? "Erasing..." : "Flashing...")) {
            sent = true;
            QMetaObject::invokeMethod(b.h->worker(), "abort", Qt::QueuedConnection);
        }
    });
    b.h->call("flash", Q_ARG(QString, b.package(testImage(20000))));
    QVERIFY(!b.h->waitDone(10000));
    QVERIFY(sent);
    QCOMPARE(b.h->finishedCount(), 1);
    const QStringList errs = b.h->errorTexts();
    QCOMPARE(errs.size(), 1);
    QVERIFY2(errs.first() == "GET_STATUS" || errs.first() == "aborted", qPrintable(errs.first()));
    QVERIFY(b.bus.device(16)->image().mid(0, 248) == QByteArray(248, char(0xFF))); // first block never written

    // Nothing more goes out: the next thing on the line is the next command.
    const int before = b.bus.frames().size();
    b.h->call("getstatus");
    QVERIFY(b.h->waitDone());
    QCOMPARE(b.bus.frames().size(), before + 1);
    QCOMPARE(b.bus.frames().last().payload, hex("03"));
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
    b.bus.device(16)->config().silent = silent;
    b.h->call("checkfw", Q_ARG(QString, b.package(testImage(9000), board, "Rev D")));
    QCOMPARE(b.h->waitDone(), error.isEmpty());
    QCOMPARE(b.h->finishedCount(), 1);
    QCOMPARE(b.h->errorTexts(), error.isEmpty() ? QStringList() : QStringList{error});
    if (error.isEmpty())
        QCOMPARE(b.h->of('i').first().param.toString(), QStringLiteral("Rev D"));
    QCOMPARE(b.bus.device(16)->eraseCount(), 0);
}

void tst_UartWorker::eepromErase_data()
{
    QTest::addColumn<quint8>("failCode");
    QTest::addColumn<bool>("pendingAbort");
    QTest::newRow("erased") << quint8(0) << false;
    QTest::newRow("device reports a fault") << quint8(6) << false;
    QTest::newRow("abort left over") << quint8(0) << true;
}

void tst_UartWorker::eepromErase()
{
    QFETCH(quint8, failCode);
    QFETCH(bool, pendingAbort);
    UartBench b;
    UartBootConfig c = device();
    c.configEraseError = failCode;
    QVERIFY(b.start({c}));
    QVERIFY(b.connect(16));
    if (pendingAbort)
        QMetaObject::invokeMethod(b.h->worker(), "abort", Qt::QueuedConnection);
    b.bus.clearLog();
    b.h->call("eeprom_erase");
    const bool ok = b.h->waitDone();
    QCOMPARE(b.h->finishedCount(), 1);
    QCOMPARE(b.h->of('f').first().code, int(hiddfu_worker::EraseEEPROM));
    QVERIFY(b.bus.received().contains(hex("7E021008" "10A8")));
    QCOMPARE(b.bus.device(16)->configErases(), 1);
    if (pendingAbort) {
        QVERIFY(!ok);
        QCOMPARE(b.h->errorTexts(), QStringList{"GET_STATUS"});
    } else if (failCode) {
        QVERIFY(!ok);
        QCOMPARE(b.h->of('e').size(), 1);
        QCOMPARE(b.h->of('e').first().code, int(hiddfu_worker::ERR_ERASE));
        QVERIFY(!b.h->of('e').first().param.isValid());
    } else {
        QVERIFY(ok);
        QVERIFY(b.h->errorTexts().isEmpty());
        QCOMPARE(b.h->of('i').last().code, int(hiddfu_worker::INotify));
        QCOMPARE(b.h->of('i').last().param.toString(), QStringLiteral("Device config storage has been erased"));
    }
}

void tst_UartWorker::rebootDropsConnection()
{
    UartBench b;
    QVERIFY(b.start({device()}));
    QVERIFY(b.connect(16));
    b.bus.clearLog();
    b.h->call("reboot", Q_ARG(int, 5));
    QVERIFY(b.h->waitDone());
    QCOMPARE(b.h->finishedCount(), 1);
    QCOMPARE(b.bus.received(), hex("7E021001" "0596"));
    QCOMPARE(b.bus.device(16)->lastRestart(), 5);
    b.h->call("getstatus");
    QVERIFY(!b.h->waitDone());
    QCOMPARE(b.h->errorTexts(), QStringList{"Cannot get status - no handle"});
}

TACHRA2_TEST_MAIN(tst_UartWorker)
#include "tst_uartworker.moc"
