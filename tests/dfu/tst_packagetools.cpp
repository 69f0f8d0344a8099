/*
 * Runs the two command-line programs as child processes and checks their results with the library
 * code that the rest of the program uses. The package builder is called through mkdfu(), which
 * returns its exit status; its output file is then read back and taken apart by the dfupkg
 * parsers. The simulator test starts the bootloader, takes the device path from its first output
 * line and connects a real UART worker to it. Both programs are found through the environment
 * variables TACHRA2_MKDFU and TACHRA2_SIM, so these must be set before the tests run.
 */
#include "uartbench.h"

#include <QProcess>

// The command-line tools people use without the test suite: the package
// builder and the simulated bootloader.
class tst_PackageTools : public QObject
{
    Q_OBJECT
private slots:
    void mkdfuFirmware_data();
    void mkdfuFirmware();
    void mkdfuData();
    void mkdfuRefusesBadArguments_data();
    void mkdfuRefusesBadArguments();
    void simulatorFromTheCommandLine();

private:
    // Returns the full path of the written file, or an empty string if it could not be opened. The
    // file is closed on return, so a child process can read all of it.
    QString write(const QString &name, const QByteArray &bytes);
    int mkdfu(const QStringList &args);
    QTemporaryDir m_dir;
};

QString tst_PackageTools::write(const QString &name, const QByteArray &bytes)
{
    QFile f(m_dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(bytes);
    return f.fileName();
}

// A file that cannot be opened gives the same empty array as an empty file; callers notice because
// they compare with content that is not empty.
static QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives the program's exit status, or -1 if it did not start or did not end within 10 seconds. The
// tests expect 0, 1 or 2, so -1 cannot pass for a result. The arguments go to the program as a
// list without a shell, so a description with spaces stays one argument.
int tst_PackageTools::mkdfu(const QStringList &args)
{
    QProcess p;
    p.start(qEnvironmentVariable("TACHRA2_MKDFU"), args);
    if (!p.waitForFinished(10000))
        return -1;
    return p.exitCode();
}

void tst_PackageTools::mkdfuFirmware_data()
{
    QTest::addColumn<QString>("board");
    QTest::addColumn<quint32>("boardId");
    QTest::addColumn<QString>("descr");
    // The first two rows name the same board in two notations: 0x1234 is 4660.
    QTest::newRow("hex board, description") << "0x1234" << 0x1234u << "Fan emulator 3.2";
    QTest::newRow("decimal board, none") << "4660" << 4660u << QString();
    QTest::newRow("top board id") << "0xFFFFFFFF" << 0xFFFFFFFFu << "x";
}

void tst_PackageTools::mkdfuFirmware()
{
    QFETCH(QString, board);
    QFETCH(quint32, boardId);
    QFETCH(QString, descr);
    const QByteArray image = testImage(777);
    const QString in = write("image.bin", image);
    const QString out = m_dir.filePath("out.dfu");
    QStringList args{"--board", board, in, out};
    // Without a description the option is left out altogether. When present it follows the file
    // names, so this also covers options placed after them.
    if (!descr.isEmpty())
        args << "--descr" << descr;
    QCOMPARE(mkdfu(args), 0);
    const QByteArray pkg = readAll(out);
    // The tool must produce the same bytes as the library's builder. Here mkdfu:: names the
    // namespace, although the class has a method of that name: a lookup before :: ignores
    // functions.
    QCOMPARE(pkg, mkdfu::buildFirmwarePackage(image, boardId, descr));
    // The program's reader agrees.
    const dfupkg::FirmwareHeader h = dfupkg::parseFirmwareHeader(pkg);
    QCOMPARE(h.error, dfupkg::HeaderError::None);
    QCOMPARE(h.boardId, boardId);
    QCOMPARE(h.description, descr);
    // The image is the last part of the package: everything from imageOffset to the end must be
    // the 777 bytes put in.
    QCOMPARE(pkg.mid(int(h.imageOffset)), image);
}

void tst_PackageTools::mkdfuData()
{
    const QString a = write("a.bin", "calibration");
    const QString b = write("b.bin", testImage(300));
    const QString out = m_dir.filePath("cal.pkg");
    // One key is hexadecimal and one decimal, 16 and 17, and the blocks must keep the order of the
    // command line. The Cyrillic description has to survive both the command line and the package.
    QCOMPARE(mkdfu({"--data", "--descr", "Набор 2", out, "0x10=" + a, "17=" + b}), 0);
    const QByteArray pkg = readAll(out);
    const dfupkg::DataPackage p = dfupkg::parseDataPackage(pkg);
    QCOMPARE(p.error, dfupkg::DataError::None);
    QCOMPARE(p.text, QStringLiteral("Набор 2"));
    QCOMPARE(p.entries.size(), 2);
    QCOMPARE(p.entries.at(0).key, 0x10u);
    QCOMPARE(p.entries.at(1).key, 17u);
    // Entry offsets count from the start of the package, not from the end of its index.
    QCOMPARE(pkg.mid(int(p.entries.at(0).offset), int(p.entries.at(0).length)), QByteArray("calibration"));
    QCOMPARE(pkg.mid(int(p.entries.at(1).offset), int(p.entries.at(1).length)), testImage(300));
}

void tst_PackageTools::mkdfuRefusesBadArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    // Words starting with @ stand for paths that the test fills in. Status 2 goes with a wrong
    // command line and 1 with an input file that is not there. The board 0x100000000 is one more
    // than 32 bits can hold.
    QTest::newRow("no board") << QStringList{"@in", "@out"} << 2;
    QTest::newRow("board too big") << QStringList{"--board", "0x100000000", "@in", "@out"} << 2;
    QTest::newRow("missing image") << QStringList{"--board", "1", "@missing", "@out"} << 1;
    QTest::newRow("data block without key") << QStringList{"--data", "@out", "@in"} << 2;
}

void tst_PackageTools::mkdfuRefusesBadArguments()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    const QString in = write("in.bin", "abc");
    const QString out = m_dir.filePath("refused.out");
    // The rows share one directory, so a file left by an earlier row would look like output of
    // this one.
    QFile::remove(out);
    for (QString &a : args) {
        if (a == "@in")
            a = in;
        else if (a == "@out")
            a = out;
        else if (a == "@missing")
            a = m_dir.filePath("missing.bin");
    }
    QCOMPARE(mkdfu(args), status);
    QVERIFY(!QFile::exists(out));
}

void tst_PackageTools::simulatorFromTheCommandLine()
{
    QProcess sim;
    sim.start(qEnvironmentVariable("TACHRA2_SIM"),
              {"uart-boot", "--address", "16", "--board", "0x77", "--name", "CLI boot", "--descr", "From CLI"});
    QVERIFY(sim.waitForStarted(5000));
    // The simulator prints the path of its line first; nothing can connect before that has
    // arrived.
    QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), 5000);
    const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QVERIFY(path.startsWith("/dev/"));

    tachra2test::freshSettings();
    // The environment is set before the worker is created, so the worker finds the new port from
    // the start.
    qputenv("TACHRA2_EXTRA_PORTS", path.toLocal8Bit());
    WorkerRecorder h(WorkerRecorder::OwnThread, new hiddfu_uart_worker);
    h.call("setup", Q_ARG(QVariantMap, (QVariantMap{{"port", path}, {"address", 16}})));
    QVERIFY(h.waitDone());
    // The address given as 16 comes back in hexadecimal in front of the name. Each call starts a
    // new record of events, which is why first() is the answer to the latest command here and
    // below.
    QCOMPARE(h.of('i').first().param.toString(), QStringLiteral("0x10:CLI boot"));
    h.call("getstatus");
    QVERIFY(h.waitDone());
    QCOMPARE(h.of('i').first().param.value<DFUStatus>().board_id, 0x77u);
    h.call("getinfo");
    QVERIFY(h.waitDone());
    QCOMPARE(h.of('i').first().param.toString(), QStringLiteral("From CLI"));

    // The simulator serves until it is told to stop, and must then end within 5 seconds. If a
    // check above fails, the QProcess destructor kills it.
    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
}

TACHRA2_TEST_MAIN(tst_PackageTools)
#include "tst_packagetools.moc"
