// tachra2-cli flash, dfu list and eeprom-erase against the simulated USB
// bootloader (the fake hidapi/libusb preloaded) and the simulated RS485
// bootloader on a pty; the device memory is compared byte for byte.
#include "clirun.h"
#include "mkdfu.h"
#include "testmain.h"

#include <memory>

using namespace clitest;

// Starts the command-line program as a child process for each scenario and judges it by exit
// status, by the text on its two output streams and by what the simulators dumped. initTestCase()
// must run first, because it builds the image and package that most flash tests share; the methods
// ending in _data() then feed rows to their namesakes. Each run gets its device description
// through the environment and usually a dump folder, and the test reads memory and erase counters
// back from there. The expected statuses form one scheme: 0 is done, 1 is no device, a declined
// question or nothing to erase, 2 is refused before erasing, 3 is erased but incomplete.
class TestCliFlash : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Raw firmware bytes, filled once in initTestCase() and only read afterwards. Expected sizes
    // elsewhere follow from its 3001 bytes, so a change of length also changes the page arithmetic
    // in usb() and the 953 in refusedBeforeErase_data().
    QByteArray image;
    // Path of the package wrapped around image. It lies in dir, so it disappears together with the
    // test object.
    QString package;

    // Gives a run its own folder under dir, so that dumps of different rows don't overwrite each
    // other. Callers mostly pass the current data tag, which means that tags must stay distinct
    // among the tests using this helper. mkpath() also accepts a folder that already exists.
    QString dumpFolder(const char *name)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        return path;
    }

private slots:
    // The i / 256 term shifts the pattern by one every 256 bytes: byte 0 is 0 and byte 256 is 1792
    // + 1, which masks to 1. Without it the image would repeat every 256 bytes, and data written
    // at an offset wrong by 256 would compare equal. 3001 bytes make 53 full reports of 56 bytes
    // and a last one of 33.
    void initTestCase()
    {
        // Not a multiple of the 56-byte reports, so that the last one is short.
        for (int i = 0; i < 3001; ++i)
            image += char((i * 7 + i / 256) & 0xFF);
        package = firmwarePackage(dir, image);
        // A failure here makes Qt Test skip all the test functions, so none of them needs to check
        // the package again.
        QVERIFY(!package.isEmpty());
    }

    // The device column is the comma-separated description handed to the simulated USB device, and
    // reboots is what its state dump must record: "5" after a launch, empty when --no-launch
    // leaves it in the bootloader. The out column is compared whole, so a changed or added line on
    // standard output breaks these rows.
    void usb_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("reboots");
        QTest::addColumn<QString>("out");
        QTest::newRow("reports, launched") << "capacity=8192" << QStringList() << QByteArray("5")
                                           << "Bootloader: Fan emulator boot S\nFirmware has been written\n"
                                              "The new firmware has been launched.\n";
        QTest::newRow("bulk, launched") << "capacity=8192,fast=1" << QStringList() << QByteArray("5")
                                        << "Bootloader: Fan emulator boot S\nFirmware has been written\n"
                                           "The new firmware has been launched.\n";
        // Strings asked in the device's own language: the bulk path is still found.
        QTest::newRow("bulk, language 0 stalled")
            << "capacity=8192,fast=1,lang0=1,langid=0x0407" << QStringList() << QByteArray("5")
            << "Bootloader: Fan emulator boot S\nFirmware has been written\nThe new firmware has been launched.\n";
        QTest::newRow("bulk, language 0 empty")
            << "capacity=8192,fast=1,lang0=2" << QStringList() << QByteArray("5")
            << "Bootloader: Fan emulator boot S\nFirmware has been written\nThe new firmware has been launched.\n";
        QTest::newRow("left in the bootloader") << "capacity=8192,descr=Boot E" << QStringList{"--no-launch"}
                                                << QByteArray() << "Bootloader: Boot E\nFirmware has been written\n";
    }
    // Checks a successful flash from four sides: the text shown, the flash contents, the erase and
    // reboot record, and the transfer path. The progress lines on standard error are then checked
    // one by one.
    void usb()
    {
        QFETCH(QString, device);
        QFETCH(QStringList, options);
        QFETCH(QByteArray, reboots);
        QFETCH(QString, out);
        const QString dump = dumpFolder(QTest::currentDataTag());
        const Run r = run(QStringList{"flash", package, "--yes"} + options, environment(device, dump));
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, out);
        const QByteArray memory = dumped(dump, 0, "image");
        QCOMPARE(memory.left(image.size()), image);
        // The erase took whole 1024-byte pages; beyond them the old contents.
        QCOMPARE(memory.mid(image.size(), 3072 - image.size()), QByteArray(3072 - image.size(), char(0xFF)));
        // 3001 bytes round up to three pages, 3072 bytes. So 3072 - 3001 = 71 bytes after the
        // image must read 0xFF, and the 5120 bytes from here to the capacity keep the zeros the
        // simulated flash started with. An erase of one page too many would show up here.
        QCOMPARE(memory.mid(3072), QByteArray(8192 - 3072, '\0'));
        // The first argument counts firmware erases and the second configuration erases, as
        // eepromErase() shows by expecting its count in the second place. Exactly one erase is
        // allowed, even when the bulk path is used.
        QCOMPARE(dumped(dump, 0, "state"), state(1, 0, reboots));
        // The image went over the bulk endpoint wherever the device offers one.
        const QList<QByteArray> wire = dumped(dump, 0, "wire").split('\n');
        // Compared as two booleans, so the check works both ways: a device without fast=1 must
        // have "bulk 0" on the second line of the wire dump, and a device with it must not.
        QCOMPARE(wire.value(1) == "bulk 0", !device.contains(QLatin1String("fast=1")));
        // Not a terminal: plain lines, at most one per 10 %, in order.
        QStringList lines = r.err.split(QLatin1Char('\n'));
        QCOMPARE(lines.takeFirst(), QStringLiteral("Erasing..."));
        QCOMPARE(lines.takeFirst(), QStringLiteral("Flashing..."));
        // The output ends with a newline, so split() leaves an empty last element. It has to be
        // taken off before the loop, where it would fail the pattern.
        QCOMPARE(lines.takeLast(), QString());
        QVERIFY2(lines.size() >= 3, qPrintable(r.err));
        // Starts below zero so that the first line, 0 %, still counts as an increase.
        int last = -10;
        for (const QString &line : lines) {
            // The group captures the tens and the pattern demands a final 0, so "Writing 25%"
            // fails. For "Writing 0%" the group is empty and toInt() gives 0; for "Writing 100%"
            // it is "10", which becomes 100. The strict comparison below rejects repeated and
            // falling values alike.
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Writing (\\d*)0%$")).match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            QVERIFY(m.captured(1).toInt() * 10 > last);
            last = m.captured(1).toInt() * 10;
        }
        QCOMPARE(lines.first(), QStringLiteral("Writing 0%"));
        QCOMPARE(lines.last(), QStringLiteral("Writing 100%"));
    }

    // A bulk endpoint that refuses a chunk hands the flash to the reports:
    // one line says so on standard error, and the flash still succeeds.
    void bulkRefused_data()
    {
        // The two rows differ only in the bulkfail number, yet expect different messages: a
        // refusal of the very first chunk is reported as an unsupported interface, a later one as
        // a non-fatal transfer error.
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("line");
        QTest::newRow("first chunk") << "capacity=8192,fast=1,bulkfail=0"
                                     << "tachra2-cli: The fast flash interface is not supported - fallback to the "
                                        "slower one";
        QTest::newRow("a later chunk") << "capacity=8192,fast=1,bulkfail=1"
                                       << "tachra2-cli: Non-fatal flashing error: data bulk transfer";
    }
    void bulkRefused()
    {
        QFETCH(QString, device);
        QFETCH(QString, line);
        const QString dump = dumpFolder(QTest::currentDataTag());
        const Run r = run(QStringList{"flash", package, "--yes", "--no-launch"}, environment(device, dump));
        QCOMPARE(r.status, 0);
        // Progress lines lack the program's prefix, so the filter leaves only messages. Comparing
        // with a list of one element also fails when the message is missing or printed twice.
        QCOMPARE(r.err.split(QLatin1Char('\n')).filter(QStringLiteral("tachra2-cli:")), QStringList{line});
        // Compares the whole image, since a block lost or written to the wrong place during the
        // change from bulk to reports would not show in the exit status.
        QCOMPARE(dumped(dump, 0, "image").left(image.size()), image);
    }

    // Nothing is erased when the package is not for this device.
    void refusedBeforeErase_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("message");
        QTest::newRow("other board") << "board=0x9999,capacity=8192"
                                     << "tachra2-cli: Firmware package processing error: Incompatible hardware "
                                        "detected. fw.dfu firmware package is designed for a different board\n";
        // 3001 bytes of image against 2048 of capacity leaves the 953 in the message.
        QTest::newRow("too big") << "capacity=2048"
                                 << "tachra2-cli: Firmware package processing error: The firmware fw.dfu is 953 "
                                    "bytes bigger than the maximum amount of space available.\n";
    }
    // Demands status 2, which tells scripts that the device is unchanged, and then confirms that
    // from the device's side: no erase counted and no byte altered.
    void refusedBeforeErase()
    {
        QFETCH(QString, device);
        QFETCH(QString, message);
        const QString dump = dumpFolder(QTest::currentDataTag());
        const Run r = run({"flash", package, "--yes"}, environment(device, dump));
        QCOMPARE(r.status, 2);
        // Only the beginning and the end of the error text are fixed here, so further lines may
        // stand between the reason and the closing assurance.
        QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
        QVERIFY2(r.err.endsWith(QStringLiteral("Nothing has been erased: the device still holds its old firmware.\n")),
                 qPrintable(r.err));
        QVERIFY(!r.out.contains(QLatin1String("written")));
        QCOMPARE(dumped(dump, 0, "state"), state(0, 0, ""));
        // The simulated flash starts as zeros, so an erase would leave 0xFF and a write would
        // leave image bytes. The expected length follows the capacity of the row, and a new row
        // with a third capacity needs this choice extended.
        QCOMPARE(dumped(dump, 0, "image"), QByteArray(device.contains("2048") ? 2048 : 8192, '\0'));
    }

    // Covers a device that fails after the erase. The device must not be rebooted then, hence the
    // empty reboot record, and the message must tell the user that flashing again is the way out.
    void deviceErrorMidFlash()
    {
        const QString dump = dumpFolder("midflash");
        const Run r = run({"flash", package, "--yes"}, environment("capacity=8192,failat=1500", dump));
        // Erased and not written whole: the status of its own that scripts look for.
        QCOMPARE(r.status, 3);
        QVERIFY2(!r.out.contains(QLatin1String("Firmware has been written")), qPrintable(r.out));
        QVERIFY2(r.err.contains(QLatin1String("Error flashing new firmware. Internal error: stopped flashing at ")),
                 qPrintable(r.err));
        QVERIFY2(r.err.endsWith(QStringLiteral("tachra2-cli: Flashing failed. The old firmware has been erased and "
                                               "the new one is incomplete: the device stays in its bootloader; "
                                               "flash it again.\n")),
                 qPrintable(r.err));
        QCOMPARE(dumped(dump, 0, "state"), state(1, 0, ""));
        // The first block is written last: what is left never starts.
        QCOMPARE(dumped(dump, 0, "image").left(56), QByteArray(56, char(0xFF)));
    }

    // An empty device description stands for no USB device at all. This is status 1 and not 2:
    // nothing was found that could be refused.
    void noBootloader()
    {
        const Run r = run({"flash", package, "--yes"}, environment(QString()));
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, QStringLiteral("Search DFU Devices...\ntachra2-cli: No DFU capable USB device available\n"));
        QCOMPARE(r.out, QString());
    }

    // The run has no terminal to ask on, so leaving out --yes must end in a refusal and not in a
    // wait for an answer or a silent yes.
    void notConfirmedWithoutTerminal()
    {
        const QString dump = dumpFolder("unconfirmed");
        const Run r = run({"flash", package}, environment("capacity=8192", dump));
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.endsWith(QStringLiteral("tachra2-cli: Not confirmed: pass --yes to flash without asking.\n")),
                 qPrintable(r.err));
        QCOMPARE(dumped(dump, 0, "state"), state(0, 0, ""));
    }

    // With two devices present the program must not choose by itself. The semicolon separates the
    // devices, and their order gives the index used with dumped(): 0 is A1 and 1 is B2.
    void severalBootloaders()
    {
        const QString devices = QStringLiteral("capacity=8192,serial=A1;capacity=8192,serial=B2,pid=0x5752,"
                                               "product=NV DFU MS,descr=Second boot S");
        const QString refusedDump = dumpFolder("several-refused");
        const Run refused = run({"flash", package, "--yes"}, environment(devices, refusedDump));
        QCOMPARE(refused.status, 2);
        QCOMPARE(refused.err,
                 QStringLiteral("tachra2-cli: 2 bootloaders are connected; pick one with --path or --serial:\n"
                                "tachra2-cli:   --path 1-1  --serial A1  (PX DFU, Fan emulator boot S)\n"
                                "tachra2-cli:   --path 1-2  --serial B2  (NV DFU MS, Second boot S)\n"));
        QCOMPARE(dumped(refusedDump, 0, "state"), state(0, 0, ""));
        QCOMPARE(dumped(refusedDump, 1, "state"), state(0, 0, ""));

        // eeprom-erase must make the same choice as flash, so its error text is compared with that
        // of the refused flash and both devices must again show no erase.
        const Run erase = run({"eeprom-erase", "--yes"}, environment(devices, refusedDump));
        QCOMPARE(erase.status, 2);
        QCOMPARE(erase.err, refused.err);
        QCOMPARE(dumped(refusedDump, 0, "state"), state(0, 0, ""));
        QCOMPARE(dumped(refusedDump, 1, "state"), state(0, 0, ""));

        const QString dump = dumpFolder("several-picked");
        const Run picked = run({"flash", package, "--yes", "--serial", "B2"}, environment(devices, dump));
        QCOMPARE(picked.status, 0);
        // The device that was not picked is checked as well; a flash sent to the wrong one would
        // otherwise be noticed only indirectly.
        QCOMPARE(dumped(dump, 0, "state"), state(0, 0, ""));
        QCOMPARE(dumped(dump, 1, "state"), state(1, 0, "5"));
        QCOMPARE(dumped(dump, 1, "image").left(image.size()), image);

        const Run list = run({"dfu", "list", "--json"}, environment(devices));
        QCOMPARE(list.status, 0);
        // With the board id and the free space of each, from its status report.
        QCOMPARE(list.out,
                 QStringLiteral("[{\"board\":\"0x00001234\",\"capacity\":8192,\"description\":\"Fan emulator "
                                "boot S\",\"path\":\"1-1\",\"product\":\"5750\",\"productString\":\"PX DFU\","
                                "\"serial\":\"A1\",\"vendor\":\"0483\",\"version\":\"2.00\"},{\"board\":\"0x00001234\","
                                "\"capacity\":8192,\"description\":\"Second boot S\",\"path\":\"1-2\",\"product\":"
                                "\"5752\",\"productString\":\"NV DFU MS\",\"serial\":\"B2\",\"vendor\":\"0483\","
                                "\"version\":\"2.00\"}]\n"));
        // An empty result is still valid JSON on standard output, while status 1 lets a script
        // tell it from a filled list.
        const Run none = run({"dfu", "list", "--json"}, environment(QString()));
        QCOMPARE(none.status, 1);
        QCOMPARE(none.out, QStringLiteral("[]\n"));
    }

    // Ctrl+C in the middle of the write: the worker stops at its next
    // block, the first block is still unwritten and the state is told; during
    // the search nothing is erased at all.
    void interrupted_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("waitFor");
        QTest::addColumn<int>("erases");
        QTest::addColumn<int>("block");
        QTest::newRow("usb, writing") << "usb"
                                      << "capacity=65536,outputus=3000"
                                      << "Writing 20%" << 1 << 56;
        QTest::newRow("rs485, writing") << "rs485"
                                        << "--write-ms=25"
                                        << "Writing 20%" << 1 << 248;
        QTest::newRow("usb, searching") << "usb"
                                        << ""
                                        << "Search DFU Devices" << 0 << 0;
    }
    // Sends SIGINT to a running flash and checks that the message agrees with the state in which
    // the device was really left. The image is 40000 bytes, so at 20 % about 8000 are written:
    // well past the second block and far from the end.
    void interrupted()
    {
        QFETCH(QString, transport);
        QFETCH(QString, device);
        QFETCH(QString, waitFor);
        QFETCH(int, erases);
        QFETCH(int, block);
        QByteArray big;
        // The remainder never exceeds 250, so the image holds no 0xFF byte and an erased byte
        // can't be mistaken for a written one.
        for (int i = 0; i < 40000; ++i)
            big += char(i % 251);
        const QString bigPackage = dir.filePath(QStringLiteral("big.dfu"));
        QVERIFY(writeFile(bigPackage, mkdfu::buildFirmwarePackage(big, 0x1234, QStringLiteral("Big"))));
        const QString dump = dumpFolder(QTest::currentDataTag());
        const QString lineMemory = dump + QStringLiteral("/line");
        // Stays null for the usb rows and later tells which dump to read. It is declared out here
        // because the simulator must live on after the block that creates it, until the program
        // has ended.
        std::unique_ptr<Simulator> line;
        QStringList args{"flash", bigPackage, "--yes"};
        // For rs485 the USB description is left empty, so no USB bootloader is there to be flashed
        // by mistake.
        QProcessEnvironment env = environment(transport == "usb" ? device : QString(), dump);
        if (transport == "rs485") {
            line.reset(
                new Simulator({"uart-boot", "--address", "16", "--capacity", "65536", device, "--dump", lineMemory}));
            args << "--transport"
                 << "rs485"
                 << "--port" << line->path() << "--address"
                 << "16";
            env.insert(QStringLiteral("TACHRA2_EXTRA_PORTS"), line->path());
        }
        QProcess p;
        start(p, args, env);
        QString seen;
        // Waiting for the text ties the signal to a known phase; a fixed delay could hit the
        // search on a slow machine or the finished flash on a fast one.
        QVERIFY2(waitForError(p, QRegularExpression(waitFor), &seen), qPrintable(seen));
        ::kill(pid_t(p.processId()), SIGINT);
        Run r = finish(p);
        // The text already read while waiting is put back in front, so that the checks below see
        // standard error from its start.
        r.err.prepend(seen);
        // An interrupt before the erase is status 1, and one after it is status 3, the same as for
        // a device error in deviceErrorMidFlash().
        QCOMPARE(r.status, erases == 0 ? 1 : 3);
        QVERIFY(!r.err.contains(QLatin1String("Writing 100%")));
        QVERIFY(!r.out.contains(QLatin1String("written")));
        if (erases == 0) {
            QVERIFY2(r.err.endsWith(QStringLiteral("tachra2-cli: Interrupted while searching for the bootloader.\n")),
                     qPrintable(r.err));
            return;
        }
        QVERIFY2(r.err.endsWith(QStringLiteral("tachra2-cli: Interrupted. The old firmware has been erased and the "
                                               "new one is incomplete: the device stays in its bootloader; flash it "
                                               "again.\n")),
                 qPrintable(r.err));
        const QByteArray memory = line ? readFile(lineMemory) : dumped(dump, 0, "image");
        if (line)
            QCOMPARE(readFile(lineMemory + QStringLiteral(".state")),
                     QByteArray("erases 1\nconfigerases 0\nrestart -1\n"));
        else
            QCOMPARE(dumped(dump, 0, "state"), state(1, 0, ""));
        // Three samples fix the state of the flash. For USB, bytes 0 to 55 and 39944 to 39999 must
        // still be erased, while bytes 56 to 111 must hold the image. The last sample proves that
        // writing had really begun, the middle one that it stopped before the end.
        QCOMPARE(memory.left(block), QByteArray(block, char(0xFF)));
        QCOMPARE(memory.mid(big.size() - block, block), QByteArray(block, char(0xFF)));
        QCOMPARE(memory.mid(block, block), big.mid(block, block));
    }

    // On a terminal (script(1) gives the program one): one line rewritten
    // with the percentage, the speed and the time left; and the question.
    void onATerminal_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("erases");
        QTest::newRow("--yes") << QStringList{"--yes"} << QByteArray() << 0 << 1;
        QTest::newRow("answered yes") << QStringList() << QByteArray("y\n") << 0 << 1;
        QTest::newRow("answered no") << QStringList() << QByteArray("n\n") << 1 << 0;
    }
    // Runs the program inside script(1), feeds it the answer and reads everything from one stream,
    // because the terminal merges standard output and standard error.
    void onATerminal()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(int, erases);
        QByteArray big(30000, 'b');
        const QString bigPackage = dir.filePath(QStringLiteral("tty.dfu"));
        QVERIFY(writeFile(bigPackage, mkdfu::buildFirmwarePackage(big, 0x1234, QStringLiteral("Fan 3.3"))));
        const QString dump = dumpFolder(QTest::currentDataTag());
        // The fake goes under the program only: script(1) would leave its
        // own empty dump on top of the program's.
        QStringList command{"env", "LD_PRELOAD=" TACHRA2_FAKEUSB_SO, TACHRA2_CLI, "flash", bigPackage};
        command += options;
        QProcessEnvironment env = environment("capacity=65536,outputus=200", dump);
        // Removed from the environment of script(1) itself; the env command built above sets it
        // again for the program alone.
        env.remove(QStringLiteral("LD_PRELOAD"));
        QProcess p;
        p.setProcessEnvironment(env);
        // The -e option makes script(1) return the status of its command, which the exitCode()
        // check below depends on. The -q option drops its own start and end messages, and the
        // typescript goes to /dev/null.
        p.start(QStringLiteral("script"), {"-qec", command.join(QLatin1Char(' ')), "/dev/null"});
        QVERIFY(p.waitForStarted());
        p.write(answer);
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        const QString tty = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitCode(), status);
        QCOMPARE(dumped(dump, 0, "state"), state(erases, 0, erases ? "5" : ""));
        // The version in the question is the name given to the package above. Only rows without
        // --yes are asked.
        if (options.isEmpty())
            QVERIFY2(tty.contains(QLatin1String("Update firmware to Fan 3.3? [y/N] ")), qPrintable(tty));
        if (status != 0) {
            QVERIFY2(tty.contains(QLatin1String("tachra2-cli: Not confirmed. Nothing has been erased")),
                     qPrintable(tty));
            return;
        }
        // A rewritten line starts with a carriage return and the escape sequence that clears to
        // the end of the line. The percentage must start with a digit from 1 to 9, since speed and
        // time left are expected only once some data has gone out.
        QVERIFY2(QRegularExpression(
                     QStringLiteral("\r\x1b\\[KWriting [1-9]\\d?% — \\d+(\\.\\d)? (B|KiB|MiB)/s, \\d+:\\d\\d left"))
                     .match(tty)
                     .hasMatch(),
                 qPrintable(tty));
        // Line ends are \r\n here because the terminal turns each newline into that pair.
        QVERIFY(tty.contains(QLatin1String("\r\x1b[KWriting 100%\r\n")));
        // No plain lines on a terminal.
        QVERIFY(!tty.contains(QLatin1String("\nWriting 10%")));
        QVERIFY(tty.endsWith(QLatin1String("Firmware has been written\r\nThe new firmware has been launched.\r\n")));
    }

    // The rows differ only in the last letter of the description, S or E, so that is what decides
    // whether there is a configuration storage to erase.
    void eepromErase_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("erases");
        QTest::addColumn<QString>("message");
        QTest::newRow("S family") << "descr=Fan emulator boot S" << 0 << 1
                                  << "The device configuration storage has been erased.\n";
        QTest::newRow("E family") << "descr=Fan emulator boot E" << 1 << 0
                                  << "tachra2-cli: Fan emulator boot E has no configuration storage to erase.\n";
    }
    void eepromErase()
    {
        QFETCH(QString, device);
        QFETCH(int, status);
        QFETCH(int, erases);
        QFETCH(QString, message);
        const QString dump = dumpFolder(QTest::currentDataTag());
        const Run r = run({"eeprom-erase", "--yes"}, environment(device, dump));
        QCOMPARE(r.status, status);
        // The result belongs on standard output and the refusal on standard error, so the stream
        // to compare depends on the status.
        QCOMPARE(status == 0 ? r.out : r.err, message);
        QCOMPARE(dumped(dump, 0, "state"), state(0, erases, ""));
    }

    // Covers the two commands other than flash over the serial line. The address is given as
    // decimal 32 and listed as 0x20; a query for 33 on the same live line must find nobody.
    void rs485ListAndErase()
    {
        const QString memoryFile = dir.filePath(QStringLiteral("uart-erase"));
        Simulator sim(
            {"uart-boot", "--address", "32", "--name", "NV-FAN-EMU", "--descr", "Line boot S", "--dump", memoryFile});
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("TACHRA2_EXTRA_PORTS"), sim.path());
        const QStringList line{"--transport", "rs485", "--port", sim.path(), "--address", "32"};
        const Run list = run(QStringList{"dfu", "list", "--json"} + line, env);
        QCOMPARE(list.status, 0);
        QCOMPARE(list.out, QStringLiteral("[{\"address\":\"0x20\",\"description\":\"Line boot S\",\"name\":"
                                          "\"NV-FAN-EMU\",\"port\":\"%1\"}]\n")
                               .arg(sim.path()));
        const Run erase = run(QStringList{"eeprom-erase", "--yes"} + line, env);
        QCOMPARE(erase.status, 0);
        QCOMPARE(erase.out, QStringLiteral("The device configuration storage has been erased.\n"));
        // The configuration counter rises while the firmware counter stays 0, and restart -1 shows
        // that the erase did not restart the device.
        QCOMPARE(readFile(memoryFile + QStringLiteral(".state")), QByteArray("erases 0\nconfigerases 1\nrestart -1\n"));
        // Nobody at that address.
        const Run none =
            run({"dfu", "list", "--json", "--transport", "rs485", "--port", sim.path(), "--address", "33"}, env);
        QCOMPARE(none.status, 1);
        QCOMPARE(none.out, QStringLiteral("[]\n"));
        QVERIFY2(none.err.endsWith(QStringLiteral("tachra2-cli: No bootloader answers on %1\n").arg(sim.path())),
                 qPrintable(none.err));
    }

    // No simulator is started and the named port is never created, so the run has to fail on
    // opening the line, before any bootloader is asked.
    void rs485MissingLine()
    {
        const QString nowhere = dir.filePath(QStringLiteral("ttyNone"));
        const Run r = run({"flash", package, "--yes", "--transport", "rs485", "--port", nowhere, "--address", "16"});
        QCOMPARE(r.status, 1);
        QVERIFY2(
            r.err.endsWith(
                QStringLiteral("tachra2-cli: Communication error: Cannot connect to %1: no such port\n").arg(nowhere)),
            qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }

    // Each row pairs a simulator option with the exit status and the exact state file expected. In
    // that file restart -1 means that no restart took place.
    void rs485_data()
    {
        QTest::addColumn<QStringList>("simOptions");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("simState");
        QTest::newRow("written and launched")
            << QStringList() << 0 << QByteArray("erases 1\nconfigerases 0\nrestart 5\n");
        QTest::newRow("write error") << QStringList{"--write-error-at", "1000"} << 3
                                     << QByteArray("erases 1\nconfigerases 0\nrestart -1\n");
        QTest::newRow("other board") << QStringList{"--board", "0x77"} << 2
                                     << QByteArray("erases 0\nconfigerases 0\nrestart -1\n");
    }
    // The serial counterpart of usb(), deviceErrorMidFlash() and the other board case, in one
    // method: the status of the row chooses which memory contents are expected.
    void rs485()
    {
        QFETCH(QStringList, simOptions);
        QFETCH(int, status);
        QFETCH(QByteArray, simState);
        const QString memoryFile = dir.filePath(QStringLiteral("uart-%1").arg(QTest::currentDataTag()));
        Simulator sim(QStringList{"uart-boot", "--address", "16", "--capacity", "8192", "--dump", memoryFile} +
                      simOptions);
        QVERIFY(sim.path().startsWith(QLatin1String("/dev/")));
        QProcessEnvironment env = environment();
        // Tells the program about the simulator's pty; the other tests that talk to a simulated
        // line set it too.
        env.insert(QStringLiteral("TACHRA2_EXTRA_PORTS"), sim.path());
        const Run r =
            run({"flash", package, "--transport", "rs485", "--port", sim.path(), "--address", "16", "--yes"}, env);
        QCOMPARE(r.status, status);
        QCOMPARE(r.out.contains(QLatin1String("Firmware has been written")), status == 0);
        QCOMPARE(readFile(memoryFile + QStringLiteral(".state")), simState);
        // The simulator fills its flash with 0xA5 beforehand, unlike the zeros of the USB one. Old
        // firmware, erased flash and a written image can therefore be told apart by the first 248
        // bytes, which are one serial block.
        const QByteArray memory = readFile(memoryFile);
        if (status == 0)
            QCOMPARE(memory.left(image.size()), image);
        else if (status == 3) // erased, and the first block is written last
            QCOMPARE(memory.left(248), QByteArray(248, char(0xFF)));
        else // the simulator's old firmware, untouched
            QCOMPARE(memory.left(248), QByteArray(248, char(0xA5)));
    }
};

// The .moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file:
// it brings in the generated meta-object code through which Qt Test finds the private slots.
TACHRA2_TEST_MAIN(TestCliFlash)
#include "tst_cliflash.moc"
