// A settings file that was hand-edited, cut or replaced: every RS485 key
// with a value of the wrong kind, and files that are garbage or not files
// at all. The line still opens with usable settings, the store is left
// repaired, and the console window starts.
#include "nvtachra.h"
#include "ptymaster.h"
#include "serialsettings.h"
#include "settingskeys.h"
#include "testmain.h"
#include "withoutdacoverride.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSerialPort>
#include <QSettings>
#include <QStackedWidget>

namespace {

const QStringList kKeys{"Baud", "Bits", "Parity", "FlowCtrl", "StopBits"};

bool validCode(const QString &key, int v)
{
    if (key == QLatin1String("Bits"))
        return v >= 5 && v <= 8;
    if (key == QLatin1String("Parity"))
        return v == 0 || (v >= 2 && v <= 5);
    if (key == QLatin1String("FlowCtrl"))
        return v >= 0 && v <= 2;
    if (key == QLatin1String("StopBits"))
        return v >= 1 && v <= 3;
    return true;
}

bool writeRaw(const QByteArray &contents)
{
    const QString path = QSettings().fileName();
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(contents) == contents.size();
}

} // namespace

class TestSettingsFaults : public QObject
{
    Q_OBJECT

private slots:
    void init() { tachra2test::freshSettings(); }

    void rs485ValueOfWrongKind_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("raw"); // the value as it stands in the file
        const QList<QPair<const char *, QByteArray>> values{
            {"list", "a, b, c"},
            {"broken variant", "@Variant(\\0\\0\\0\\x7f\\x1)"},
            {"byte array", "@ByteArray(\\xff\\xfe\\0)"},
            {"rectangle", "@Rect(1 2 3 4)"},
            {"boolean", "true"},
            {"real", "1e99"},
            {"negative", "-7"},
            {"beyond 64 bits", "999999999999999999999999"},
            {"empty", ""},
            {"quoted text", "\"eight\""},
        };
        for (const QString &key : kKeys)
            for (const auto &v : values)
                QTest::newRow(qPrintable(key + ", " + v.first)) << key << v.second;
    }
    void rs485ValueOfWrongKind()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, raw);
        QByteArray file = "[RS485]\nBaud=57600\nBits=7\nParity=2\nFlowCtrl=0\nStopBits=2\n";
        file.replace(QByteArray("\n" + key.toLatin1() + "="), "\n" + key.toLatin1() + "=" + raw + "\n;");
        QVERIFY(writeRaw(file));

        PtyMaster line;
        QVERIFY(line.open());
        qputenv("TACHRA2_EXTRA_PORTS", line.slavePath().toLocal8Bit());
        QSettings s;
        QCOMPARE(s.status(), QSettings::NoError);
        QSerialPort port;
        QVERIFY(openSerialPortFromSettings(line.slavePath(), s, settingskeys::Rs485Group, port));
        QVERIFY(port.isOpen());

        // What the store holds now, read as a number, is what the port uses,
        // and it is a code the next run can use as it is.
        for (const QString &k : kKeys.mid(1))
            QVERIFY2(validCode(k, s.value(settingskeys::rs485Key(k)).toInt()),
                     qPrintable(k + "=" + s.value(settingskeys::rs485Key(k)).toString()));
        bool baudOk = false;
        QCOMPARE(port.baudRate(),
                 qint32(s.value(settingskeys::rs485Key(settingskeys::line::Baud)).toString().toUInt(&baudOk)));
        QVERIFY(baudOk);
        QCOMPARE(int(port.dataBits()), s.value(settingskeys::rs485Key(settingskeys::line::Bits)).toInt());
        QCOMPARE(int(port.parity()), s.value(settingskeys::rs485Key(settingskeys::line::Parity)).toInt());
        QCOMPARE(int(port.flowControl()), s.value(settingskeys::rs485Key(settingskeys::line::FlowCtrl)).toInt());
        QCOMPARE(int(port.stopBits()), s.value(settingskeys::rs485Key(settingskeys::line::StopBits)).toInt());
        // Every key that was good stays as the user set it, whichever of
        // the others was bad.
        const QMap<QString, int> good{{"Baud", 57600}, {"Bits", 7}, {"Parity", 2}, {"FlowCtrl", 0}, {"StopBits", 2}};
        for (auto it = good.cbegin(); it != good.cend(); ++it)
            if (it.key() != key)
                QCOMPARE(s.value(settingskeys::rs485Key(it.key())).toInt(), it.value());
        s.sync();
        QCOMPARE(s.status(), QSettings::NoError);
    }

    void settingsFileUnusable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("binary garbage") << "garbage";
        QTest::newRow("cut in a group name") << "cut";
        QTest::newRow("a directory") << "directory";
        QTest::newRow("unreadable") << "unreadable";
    }
    void settingsFileUnusable()
    {
        QFETCH(QString, kind);
        const QString path = QSettings().fileName();
        // Run as root (as in CI), the file's mode binds only without the
        // capability that overrides it.
        WithoutDacOverride asOrdinaryUser;
        if (kind == "garbage") {
            QByteArray bytes(8192, '\0');
            for (int i = 0; i < bytes.size(); ++i)
                bytes[i] = char((i * 131 + 7) & 0xff);
            QVERIFY(writeRaw(bytes));
        } else if (kind == "cut") {
            QVERIFY(writeRaw("[UI]\nLanguage=ru_RU\nPort=/dev/ttyACM0\n[RS4"));
        } else if (kind == "directory") {
            QFile::remove(path);
            QVERIFY(QDir().mkpath(path));
        } else {
            QVERIFY(writeRaw("Port=/dev/ttyACM0\n"));
            QFile(path).setPermissions(QFileDevice::WriteOwner);
        }

        PtyMaster line;
        QVERIFY(line.open());
        qputenv("TACHRA2_EXTRA_PORTS", line.slavePath().toLocal8Bit());
        {
            QSettings s;
            QSerialPort port;
            QVERIFY(openSerialPortFromSettings(line.slavePath(), s, settingskeys::Rs485Group, port));
            QCOMPARE(int(port.dataBits()), 8);
            QCOMPARE(port.baudRate(), 115200);
        }
        // The console starts on it and offers the line.
        NVTachRA win;
        win.show();
        auto *combo = win.findChild<QComboBox *>(QStringLiteral("portCombo"));
        QTRY_VERIFY(combo->findText(line.slavePath()) >= 0);
        QCOMPARE(win.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->currentIndex(),
                 int(NVTachRA::P_Init));
        if (kind == "directory")
            QVERIFY(QFileInfo(path).isDir()); // not replaced behind the user's back
        QDir(path).removeRecursively();
    }
};

TACHRA2_TEST_MAIN(TestSettingsFaults)
#include "tst_settingsfaults.moc"
