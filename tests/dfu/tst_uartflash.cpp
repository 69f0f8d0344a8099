/*
 * Runs the UART worker's flash and configuration erase against simulated bootloaders and checks
 * both ends: what the device received and holds, and which stages, progress, errors and finishes
 * the worker reported. Each test sets up a device configuration, starts the bench, connects to
 * address 16, calls the command and waits for its end. The order of writing matters throughout:
 * erase first, then the blocks from offset 248 on, and the block at offset 0 last. An image cut
 * short in its body therefore leaves the first block erased.
 */
#include "uartbench.h"

#include <QSerialPortInfo>

// Erasing and writing through the line, and what stops it.
class tst_UartFlash : public QObject
{
    Q_OBJECT
private slots:
    void flashSequence_data();
    void flashSequence();
    void flashFailures_data();
    void flashFailures();
    void abortEndsFlash_data();
    void abortEndsFlash();
    void eepromErase_data();
    void eepromErase();
    void busyDeviceIsRefused_data();
    void busyDeviceIsRefused();
};

void tst_UartFlash::flashSequence_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<QByteArray>>("commands"); // "D<offset>,<length>" stands for a data block
    QTest::addColumn<QList<int>>("progress");
    QTest::addColumn<int>("lineRate"); // 0: bytes go through at once
    // Offsets go out lowest byte first, so 248 is F8000000.
    const QByteArray erase = hex("0102"), at0 = hex("010100000000"), at248 = hex("0101F8000000");
    // An image of up to 248 bytes is the first block alone, so the progress goes straight from 0
    // to 100.
    QTest::newRow("248: no body") << 248 << QList<QByteArray>{erase, at0, "D0,248"} << QList<int>{0, 100} << 0;
    // One byte of body needs a block of its own. It is 1 of 249 bytes, which rounds to 0, hence
    // the second 0 in the progress.
    QTest::newRow("249") << 249 << QList<QByteArray>{erase, at248, "D248,1", at0, "D0,248"} << QList<int>{0, 0, 100}
                         << 0;
    // The body is 352 bytes in blocks of 248 and 104. Progress counts written bytes of the whole
    // image: 248 of 600 is 41, 352 of 600 is 58.7 and rounds to 59. The address is set once for
    // the body and once for the first block; D496 follows D248 without a new one.
    QTest::newRow("600") << 600 << QList<QByteArray>{erase, at248, "D248,248", "D496,104", at0, "D0,248"}
                         << QList<int>{0, 41, 59, 100} << 0;
    QTest::newRow("5 bytes") << 5 << QList<QByteArray>{erase, at0, "D0,5"} << QList<int>{0, 100} << 0;
    // A line paced like a real one must carry the same frames in the same order.
    QTest::newRow("600, paced line") << 600 << QList<QByteArray>{erase, at248, "D248,248", "D496,104", at0, "D0,248"}
                                     << QList<int>{0, 41, 59, 100} << 460800;
}

void tst_UartFlash::flashSequence()
{
    QFETCH(int, size);
    QFETCH(QList<QByteArray>, commands);
    QFETCH(QList<int>, progress);
    QFETCH(int, lineRate);
    UartBench b;
    b.bus.setLineRate(lineRate);
    QVERIFY(b.start({device()}));
    QVERIFY(b.connect(16));
    // Drops the traffic of the connect, so that commands() holds only what flash sent.
    b.bus.clearLog();
    const QByteArray image = testImage(size, size);
    b.h->call("flash", Q_ARG(QString, b.package(image)));
    QVERIFY(b.h->waitDone(10000));
    QCOMPARE(b.h->finishedCount(), 1);
    QVERIFY2(b.h->errorTexts().isEmpty(), qPrintable(b.h->errorTexts().join('|')));

    QList<QByteArray> expected;
    // Turns the short form into the real payload: "D496,104" becomes 02 and the 104 image bytes
    // from offset 496. The other entries are used as they are; they start with byte 01, so they
    // cannot be mistaken for a D.
    for (const QByteArray &c : commands) {
        if (!c.startsWith('D')) {
            expected.append(c);
            continue;
        }
        const QList<QByteArray> ol = c.mid(1).split(',');
        expected.append('\x02' + image.mid(ol.at(0).toInt(), ol.at(1).toInt()));
    }
    QCOMPARE(b.commands(), expected);
    // The same request as a whole frame: 7E, payload length 06, address 10, the six payload bytes
    // and the checksum 96, the low byte of the sum of all bytes before it.
    QVERIFY(b.bus.received().contains(hex("7E06100101000000"
                                          "0096")));
    QCOMPARE(b.h->progressValues(), progress);
    QVERIFY(b.h->progressValues(true).first() == -1); // the erase shows it is alive

    const QByteArray memory = b.bus.device(16)->image();
    QCOMPARE(memory.left(size), image);
    // Past the image the memory must still read as erased, FF up to its end.
    QCOMPARE(memory.mid(size), QByteArray(memory.size() - size, char(0xFF)));

    // The stages in order, then the package description.
    QStringList stages;
    for (const auto &e : b.h->of('i'))
        stages << e.param.toString();
    QCOMPARE(stages, (QStringList{"Test firmware", "Erasing...", "Flashing..."}));
}

void tst_UartFlash::flashFailures_data()
{
    QTest::addColumn<int>("size");
    // Both positions are offsets in the image, and -1 turns that fault off.
    QTest::addColumn<qint64>("writeErrorAt");
    QTest::addColumn<qint64>("dropAt");
    QTest::addColumn<quint32>("board");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<int>("erases");
    const QStringList none;
    // Offset 500 lies in the block 496 to 599. Only the block before it was confirmed, so the text
    // names 41.
    QTest::newRow("write error in second body block")
        << 600 << qint64(500) << qint64(-1) << 0x1234u
        << QStringList{"stopped flashing at 41 - internal error crc error"} << 1;
    // Offset 10 is in the first block, which is written last: the whole body is done by then and
    // the text names 59.
    QTest::newRow("write error in first block")
        << 600 << qint64(10) << qint64(-1) << 0x1234u
        << QStringList{"stopped flashing at 59 - internal error crc error"} << 1;
    // Offset 300 is in the first body block. The device then stops answering, so the failure shows
    // up as a missing status and not as an error reported by the device.
    QTest::newRow("device drops off") << 600 << qint64(-1) << qint64(300) << 0x1234u << QStringList{"GET_STATUS"} << 1;
}

void tst_UartFlash::flashFailures()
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
    // The erase has run in each row, as all these faults come later; a failed flash does not bring
    // the old firmware back.
    QCOMPARE(b.bus.device(16)->eraseCount(), erases);
    // A fault the device reports itself must arrive as ERR_FLASH.
    if (writeErrorAt >= 0)
        QCOMPARE(b.h->of('e').first().code, int(hiddfu_worker::ERR_FLASH));
}

void tst_UartFlash::abortEndsFlash_data()
{
    QTest::addColumn<bool>("duringErase");
    QTest::newRow("during the erase") << true;
    QTest::newRow("during the body") << false;
}

void tst_UartFlash::abortEndsFlash()
{
    QFETCH(bool, duringErase);
    UartBench b;
    UartBootConfig c = device();
    c.eraseMs = 2000; // long enough to be caught in the act
    QVERIFY(b.start({c}));
    QVERIFY(b.connect(16));
    // For an abort in the body the erase is cut to 10 ms, so that the test gets to the writing
    // quickly.
    if (!duringErase)
        b.bus.device(16)->config().eraseMs = 10;
    b.bus.clearLog();

    // Abort as soon as the first sign of the chosen stage arrives.
    bool sent = false;
    // The abort is queued to the worker while flash is still running, so it takes effect only
    // because the worker handles events during its waits. The flag sent keeps it to one abort.
    QObject::connect(b.h.get(), &WorkerRecorder::infoSeen, b.h.get(), [&](int, QVariant p) {
        if (!sent && p.toString() == (duringErase ? "Erasing..." : "Flashing...")) {
            sent = true;
            QMetaObject::invokeMethod(b.h->worker(), "abort", Qt::QueuedConnection);
        }
    });
    // 20000 bytes make 80 body blocks after the first block is set aside, which leaves time for
    // the abort to land before the end.
    b.h->call("flash", Q_ARG(QString, b.package(testImage(20000))));
    QVERIFY(!b.h->waitDone(10000));
    QVERIFY(sent);
    QCOMPARE(b.h->finishedCount(), 1);
    // Where the abort lands decides the text; an address wait that sees it
    // ends silently.
    const QStringList errs = b.h->errorTexts();
    QVERIFY(errs.size() <= 1);
    if (!errs.isEmpty())
        QVERIFY2(errs.first() == "GET_STATUS" || errs.first() == "aborted", qPrintable(errs.first()));
    QVERIFY(b.bus.device(16)->image().mid(0, 248) == QByteArray(248, char(0xFF))); // first block never written

    // Nothing more goes out: the next thing on the line is the next command.
    const int before = b.bus.frames().size();
    b.h->call("getstatus");
    QVERIFY(b.h->waitDone());
    QCOMPARE(b.bus.frames().size(), before + 1);
    QCOMPARE(b.bus.frames().last().payload, hex("03"));
}

void tst_UartFlash::eepromErase_data()
{
    QTest::addColumn<quint8>("failCode");
    QTest::addColumn<bool>("pendingAbort");
    QTest::newRow("erased") << quint8(0) << false;
    QTest::newRow("device reports a fault") << quint8(6) << false;
    // An abort that arrives before the command is not forgotten when the command starts: it ends
    // the erase with an error.
    QTest::newRow("abort left over") << quint8(0) << true;
}

void tst_UartFlash::eepromErase()
{
    QFETCH(quint8, failCode);
    QFETCH(bool, pendingAbort);
    UartBench b;
    UartBootConfig c = device();
    c.configEraseError = failCode;
    QVERIFY(b.start({c}));
    QVERIFY(b.connect(16));
    // Posted ahead of the erase, so the worker has already been told to abort when the command
    // begins.
    if (pendingAbort)
        QMetaObject::invokeMethod(b.h->worker(), "abort", Qt::QueuedConnection);
    b.bus.clearLog();
    b.h->call("eeprom_erase");
    const bool ok = b.h->waitDone();
    QCOMPARE(b.h->finishedCount(), 1);
    QCOMPARE(b.h->of('f').first().code, int(hiddfu_worker::EraseEEPROM));
    QVERIFY(b.bus.received().contains(hex("7E021008"
                                          "10A8")));
    // The erase request went out once in all rows, even with the abort pending: that one stops the
    // wait for the result, not the request. A failure here does not mean that the storage was left
    // untouched.
    QCOMPARE(b.bus.device(16)->configErases(), 1);
    if (pendingAbort) {
        QVERIFY(!ok);
        QCOMPARE(b.h->errorTexts(), QStringList{"GET_STATUS"});
    } else if (failCode) {
        QVERIFY(!ok);
        QCOMPARE(b.h->of('e').size(), 1);
        QCOMPARE(b.h->of('e').first().code, int(hiddfu_worker::ERR_ERASE));
        // This error carries its code alone, without a text or value.
        QVERIFY(!b.h->of('e').first().param.isValid());
    } else {
        QVERIFY(ok);
        QVERIFY(b.h->errorTexts().isEmpty());
        QCOMPARE(b.h->of('i').last().code, int(hiddfu_worker::INotify));
        QCOMPARE(b.h->of('i').last().param.toString(), QStringLiteral("Device config storage has been erased"));
    }
}

void tst_UartFlash::busyDeviceIsRefused_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("cmd");
    QTest::newRow("flash") << "flash" << int(hiddfu_worker::Flash);
    QTest::newRow("configuration erase") << "eeprom_erase" << int(hiddfu_worker::EraseEEPROM);
}

void tst_UartFlash::busyDeviceIsRefused()
{
    QFETCH(QString, slot);
    QFETCH(int, cmd);
    UartBench b;
    UartBootConfig c = device();
    c.extraFlags = 0x10; // busy with something of its own
    QVERIFY(b.start({c}));
    // Connecting works with a busy device; only the commands that change it are refused.
    QVERIFY(b.connect(16));
    if (slot == "flash")
        b.h->call("flash", Q_ARG(QString, b.package(testImage(300))));
    else
        b.h->call("eeprom_erase");
    QVERIFY(!b.h->waitDone());
    QCOMPARE(b.h->finishedCount(), 1);
    QCOMPARE(b.h->of('f').first().code, cmd);
    QCOMPARE(b.h->errorTexts(), QStringList{"The device is busy. Please try again later."});
    // The refusal has to come before any erase, so that firmware and configuration stay as they
    // were.
    QCOMPARE(b.bus.device(16)->eraseCount(), 0);
    QCOMPARE(b.bus.device(16)->configErases(), 0);
}

TACHRA2_TEST_MAIN(tst_UartFlash)
#include "tst_uartflash.moc"
