// tachra2-cli picks a USB bootloader by its USB path: two without serial
// numbers told apart, a path where none is, the columns of dfu list, and a
// launch the bootloader does not take.
#include "clirun.h"
#include "mkdfu.h"
#include "testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace clitest;

namespace {

// Two bootloaders of one kind without serial numbers, at 1-1 and 1-2.
const QString twoWithoutSerial =
    QStringLiteral("capacity=8192,serial=;capacity=8192,serial=,fast=1,descr=Second boot S");

// The lines that twoWithoutSerial must produce on stderr. The first device sets no descr and so
// shows the emulator's default description; with an empty serial, no --serial part is printed.
// notPicked and wrongPath compare stderr as a whole against this text.
const QString twoListed = QStringLiteral("tachra2-cli:   --path 1-1  (PX DFU, Fan emulator boot S)\n"
                                         "tachra2-cli:   --path 1-2  (PX DFU, Second boot S)\n");

} // namespace

// A test describes the connected bootloaders in a string, hands it to the command line tool
// through environment(), and afterwards reads from a dump folder what became of each device. In
// the expected states the first value is 1 after a flash, the second is 1 after a storage erase,
// and the third is "5" once the device was launched; state(0, 0, "") is a device left alone.
class TestCliUsbPath : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Filled once in initTestCase and only read afterwards, as the package and the comparisons
    // with the dumps both depend on it.
    QByteArray image;
    QString package;
    // Numbers the dump folders, so it must only grow while dir lives.
    int folders = 0;

    // Gives a new folder on each call (dump1, dump2 and so on), so that no data row can read the
    // state or image an earlier row left behind.
    QString dumpFolder()
    {
        const QString path = dir.filePath(QStringLiteral("dump%1").arg(++folders));
        QDir().mkpath(path);
        return path;
    }

private slots:
    void initTestCase()
    {
        // 13 is odd, so the bytes run through 256 different values before they repeat: 5, 18, 31
        // and on to 252, then 265 & 0xFF = 9. An image written at an offset of less than 256 bytes
        // therefore cannot pass for the right one.
        for (int i = 0; i < 1500; ++i)
            image += char((i * 13 + 5) & 0xFF);
        package = firmwarePackage(dir, image);
        // A failure here makes Qt Test skip the test functions, so no row runs with an empty
        // package argument.
        QVERIFY(!package.isEmpty());
    }
    void init() { tachra2test::freshSettings(); }

    // Each command reaches the bootloader at the path it is given, and no other.
    void pickedByPath_data()
    {
        QTest::addColumn<QString>("devices");
        QTest::addColumn<QStringList>("args");
        // Index of the device in the devices string, counted from 0: with default paths, 0 is at
        // 1-1 and 1 at 1-2.
        QTest::addColumn<int>("picked");
        QTest::addColumn<QByteArray>("pickedState");
        QTest::addColumn<bool>("written");
        // The rows append to a copy with operator+, so this base list stays the same for the rows
        // after them.
        const QStringList flash{"flash", package, "--yes"};
        QTest::newRow("flash the first") << twoWithoutSerial << flash + QStringList{"--path", "1-1"} << 0
                                         << state(1, 0, "5") << true;
        // The second device has fast=1 and the first has not, so these two rows write the same
        // image to both kinds.
        QTest::newRow("flash the second (bulk)")
            << twoWithoutSerial << flash + QStringList{"--path", "1-2"} << 1 << state(1, 0, "5") << true;
        // The same "5" as after a flash, but with the first value 0: a flash ends in a launch,
        // while a launch alone writes nothing.
        QTest::newRow("launch the second")
            << twoWithoutSerial << QStringList{"launch", "--path", "1-2"} << 1 << state(0, 0, "5") << false;
        QTest::newRow("erase the first's storage")
            << twoWithoutSerial << QStringList{"eeprom-erase", "--yes", "--path", "1-1"} << 0 << state(0, 1, "")
            << false;
        // Both devices carry the serial number A1, so only the path can decide. The second one
        // sets its own path instead of taking 1-2 from its position.
        QTest::newRow("path and serial") << "capacity=8192,serial=A1;capacity=8192,serial=A1,path=2-3.1"
                                         << flash + QStringList{"--serial", "A1", "--path", "2-3.1"} << 1
                                         << state(1, 0, "5") << true;
        // Alone on the bus, one without a serial number needs no path.
        QTest::newRow("the only one, no serial") << "capacity=8192,serial=" << flash << 0 << state(1, 0, "5") << true;
    }
    void pickedByPath()
    {
        QFETCH(QString, devices);
        QFETCH(QStringList, args);
        QFETCH(int, picked);
        QFETCH(QByteArray, pickedState);
        QFETCH(bool, written);
        const QString dump = dumpFolder();
        const Run r = run(args, environment(devices, dump));
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(dumped(dump, picked, "state"), pickedState);
        // The dump may be longer than the image, so only its first image.size() bytes count; a
        // shorter dump still fails.
        if (written)
            QCOMPARE(dumped(dump, picked, "image").left(image.size()), image);
        // A semicolon means two devices, and 1 - picked is then the index of the other one. This
        // holds for two devices only; a row with three would need another check.
        if (devices.count(QLatin1Char(';')) > 0)
            QCOMPARE(dumped(dump, 1 - picked, "state"), state(0, 0, ""));
    }

    // Without --path the user is asked to pick, with the paths to pick from.
    void notPicked_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("flash") << QStringList{"flash", package, "--yes"};
        QTest::newRow("launch") << QStringList{"launch"};
        QTest::newRow("eeprom-erase") << QStringList{"eeprom-erase", "--yes"};
    }
    void notPicked()
    {
        QFETCH(QStringList, args);
        const QString dump = dumpFolder();
        const Run r = run(args, environment(twoWithoutSerial, dump));
        // A missing choice ends with status 2, like a malformed --path in badPath; a well-formed
        // path with nothing there gives 1 in wrongPath.
        QCOMPARE(r.status, 2);
        QCOMPARE(r.err,
                 QStringLiteral("tachra2-cli: 2 bootloaders are connected; pick one with --path or --serial:\n") +
                     twoListed);
        QCOMPARE(dumped(dump, 0, "state"), state(0, 0, ""));
        QCOMPARE(dumped(dump, 1, "state"), state(0, 0, ""));
    }

    // A path where no bootloader is: said so, with the ones there are;
    // nothing is touched.
    void wrongPath_data()
    {
        QTest::addColumn<QString>("devices");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("err");
        const QString none = QStringLiteral("tachra2-cli: No bootloader is at the USB path 1-9; connected are:\n");
        QTest::newRow("flash") << twoWithoutSerial << QStringList{"flash", package, "--yes", "--path", "1-9"}
                               << none + twoListed;
        QTest::newRow("launch") << twoWithoutSerial << QStringList{"launch", "--path", "1-9"} << none + twoListed;
        QTest::newRow("eeprom-erase") << twoWithoutSerial << QStringList{"eeprom-erase", "--yes", "--path", "1-9"}
                                      << none + twoListed;
        QTest::newRow("dfu list") << twoWithoutSerial << QStringList{"dfu", "list", "--path", "1-9"}
                                  << none + twoListed;
        // The serial number and the path both exist, but on different devices: A1 is at 1-1, and
        // B2 is at 1-2. Neither option may win over the other.
        QTest::newRow("serial elsewhere")
            << "capacity=8192,serial=A1;capacity=8192,serial=B2"
            << QStringList{"flash", package, "--yes", "--serial", "A1", "--path", "1-2"}
            << "tachra2-cli: No bootloader with the serial number A1 is at the USB path 1-2; connected are:\n"
               "tachra2-cli:   --path 1-1  --serial A1  (PX DFU, Fan emulator boot S)\n"
               "tachra2-cli:   --path 1-2  --serial B2  (PX DFU, Fan emulator boot S)\n";
    }
    void wrongPath()
    {
        QFETCH(QString, devices);
        QFETCH(QStringList, args);
        QFETCH(QString, err);
        const QString dump = dumpFolder();
        const Run r = run(args, environment(devices, dump));
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, err);
        // This also covers dfu list: the paths there are go to stderr, and stdout stays empty for
        // a caller that reads it.
        QCOMPARE(r.out, QString());
        QCOMPARE(dumped(dump, 0, "state"), state(0, 0, ""));
        QCOMPARE(dumped(dump, 1, "state"), state(0, 0, ""));
    }

    void badPath_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a path") << QStringList{"flash", package, "--yes", "--path", "hidraw3"}
                                    << "--path takes a USB path such as 1-1.2, as dfu list shows it, not hidraw3";
        // The text begins with 1-1, where a bootloader is connected. Matching by prefix would
        // launch it, which the state check in badPath would show.
        QTest::newRow("an interface") << QStringList{"launch", "--path", "1-1:1.0"}
                                      << "--path takes a USB path such as 1-1.2, as dfu list shows it, not 1-1:1.0";
        // A bootloader is connected at 1-1, so the refusal must come from joining --path with the
        // rs485 transport, not from an unknown path.
        QTest::newRow("on a line") << QStringList{"dfu",    "list",      "--transport", "rs485",
                                                  "--port", "/dev/null", "--path",      "1-1"}
                                   << "--path names a USB bootloader, not one on an RS485 line";
    }
    void badPath()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QString dump = dumpFolder();
        const Run r = run(args, environment(twoWithoutSerial, dump));
        QCOMPARE(r.status, 2);
        // More text may follow the message; the newline makes sure the message itself ends where
        // expected.
        QVERIFY2(r.err.startsWith(QStringLiteral("tachra2-cli: ") + message + QLatin1Char('\n')), qPrintable(r.err));
        QCOMPARE(dumped(dump, 0, "state"), state(0, 0, ""));
    }

    // dfu list: path, ids, serial, product, description, then the version the
    // bootloader reports (bcdDevice), its board id and its free space.
    void listColumns()
    {
        // The first device sets release and path, and the second leaves them to the defaults, 2.00
        // and 1-2. Release 0x0113 reads as 1.13, and board 0x5678 is padded to eight digits.
        const QString devices = QStringLiteral("capacity=8192,serial=,release=0x0113,path=3-1.4;"
                                               "capacity=4096,serial=B2,board=0x5678,descr=Second boot S");
        const Run text = run({"dfu", "list"}, environment(devices));
        QCOMPARE(text.status, 0);
        QCOMPARE(text.out, QStringLiteral("3-1.4  0483:5750  -  PX DFU  Fan emulator boot S  version 1.13, board "
                                          "0x00001234, 8192 bytes free\n"
                                          "1-2  0483:5750  B2  PX DFU  Second boot S  version 2.00, board "
                                          "0x00005678, 4096 bytes free\n"));
        QCOMPARE(text.err, QString());

        const Run json = run({"dfu", "list", "--json"}, environment(devices));
        QCOMPARE(json.status, 0);
        const QJsonArray list = QJsonDocument::fromJson(json.out.toUtf8()).array();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).toObject().value("path").toString(), QString("3-1.4"));
        // The dash of the text listing must not appear here. An absent key would read as an empty
        // string too.
        QCOMPARE(list.at(0).toObject().value("serial").toString(), QString());
        QCOMPARE(list.at(0).toObject().value("version").toString(), QString("1.13"));
        // toInt() gives 0 for a JSON string, so this also requires the capacity to be a number,
        // unlike the board id below.
        QCOMPARE(list.at(0).toObject().value("capacity").toInt(), 8192);
        QCOMPARE(list.at(1).toObject().value("path").toString(), QString("1-2"));
        QCOMPARE(list.at(1).toObject().value("version").toString(), QString("2.00"));
        QCOMPARE(list.at(1).toObject().value("board").toString(), QString("0x00005678"));

        const Run one = run({"dfu", "list", "--path", "3-1.4"}, environment(devices));
        QCOMPARE(one.status, 0);
        // section() drops the newline after the first line, so it is put back before comparing.
        QCOMPARE(one.out, text.out.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n'));
    }

    // The bootloader takes the image but not the restart: the message says
    // what failed and where the unit stands.
    void launchRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("state");
        // Selects the checks in launchRefused: empty expects nothing written, any other value
        // expects the image in the dump, and "json" also looks at the last line of stdout.
        QTest::addColumn<QByteArray>("erases");
        QTest::newRow("launch") << QStringList{"launch"} << "The device stays in its bootloader." << QByteArray();
        QTest::newRow("flash") << QStringList{"flash", package, "--yes"}
                               << "The new firmware has been written but not started: the device waits in its "
                                  "bootloader; run \"tachra2-cli launch\" to start it."
                               << QByteArray("written");
        QTest::newRow("flash --json") << QStringList{"flash", package, "--yes", "--json"}
                                      << "The new firmware has been written but not started: the device waits in "
                                         "its bootloader; run \"tachra2-cli launch\" to start it."
                                      << QByteArray("json");
    }
    void launchRefused()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, state);
        QFETCH(QByteArray, erases);
        const QString dump = dumpFolder();
        const Run r = run(args, environment(QStringLiteral("capacity=8192,rebootfail=1"), dump));
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("tachra2-cli: Communication error: Reboot request failure\n")),
                 qPrintable(r.err));
        // The line on where the unit stands must be the last on stderr, after the communication
        // error.
        QVERIFY2(r.err.endsWith(QStringLiteral("tachra2-cli: ") + state + QLatin1Char('\n')), qPrintable(r.err));
        // The fetched QString named state hides the helper function, hence the qualified name. The
        // third value stays empty because the launch never took place, even after a flash.
        QCOMPARE(dumped(dump, 0, "state"), clitest::state(erases.isEmpty() ? 0 : 1, 0, ""));
        if (!erases.isEmpty())
            QCOMPARE(dumped(dump, 0, "image").left(image.size()), image);
        if (erases == "json") {
            // Trimming comes first: with the final newline still there, the last section would be
            // empty. Only the last line is parsed, so other output may come before it.
            const QString last = r.out.trimmed().section(QLatin1Char('\n'), -1);
            QCOMPARE(QJsonDocument::fromJson(last.toUtf8()).object().value("state").toString(),
                     QString("written-not-launched"));
        }
    }
};

TACHRA2_TEST_MAIN(TestCliUsbPath)
#include "tst_cliusbpath.moc"
