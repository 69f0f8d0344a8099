#include "settingskeys.h"
#include "testmain.h"
#include "uartbootbus.h"

#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The real tachra2 executable started with --dfu on a private X server,
// the fake hidapi/libusb preloaded, and its windows closed from outside the
// way a window manager closes them.
class TestUpdaterProcess : public QObject
{
    Q_OBJECT

    QProcess xserver;
    QString display;

    static bool socketAnswers(const QByteArray &path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(path.size()) >= sizeof(address.sun_path))
            return false;
        memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        const bool up = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
        close(fd);
        return up;
    }

private slots:
    void initTestCase()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed");
        for (const char *var : {"TACHRA2_BIN", "TACHRA2_FAKEUSB_LIB", "TACHRA2_XCLOSE"})
            QVERIFY2(QFile::exists(qEnvironmentVariable(var)), var);
        // -displayfd 1: the server picks a free display and names it on stdout.
        xserver.start(xvfb, {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
        QVERIFY(xserver.waitForStarted(5000));
        while (!xserver.canReadLine())
            QVERIFY(xserver.waitForReadyRead(10000));
        const QString number = QString::fromLatin1(xserver.readLine()).trimmed();
        display = QLatin1Char(':') + number;
        QVERIFY(display.size() > 1);
        // On a loaded machine the server may name its display a moment before
        // its socket takes connections; a program started then fails to load
        // its platform plugin. Wait until the socket answers.
        const QByteArray socketPath = QByteArrayLiteral("/tmp/.X11-unix/X") + number.toLatin1();
        QTRY_VERIFY_WITH_TIMEOUT(socketAnswers(socketPath), 10000);
    }

    void cleanupTestCase()
    {
        if (xserver.state() != QProcess::NotRunning) {
            xserver.terminate();
            xserver.waitForFinished(5000);
        }
    }

    QProcessEnvironment programEnvironment(const QTemporaryDir &config) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_CONFIG_HOME", config.path());
        return env;
    }

    // The fake hidapi/libusb preloaded, with the devices it simulates.
    QProcessEnvironment fakeUsbEnvironment(const QTemporaryDir &config, const QString &devices) const
    {
        QProcessEnvironment env = programEnvironment(config);
        env.insert("LD_PRELOAD", qEnvironmentVariable("TACHRA2_FAKEUSB_LIB"));
        // In sanitizer builds the preloaded fake comes before the sanitizer
        // runtime; harmless, as it replaces no allocation function.
        const QString asan = env.value("ASAN_OPTIONS");
        env.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
        env.insert("TACHRA2_FAKEUSB", devices);
        env.remove("TACHRA2_EXTRA_PORTS");
        return env;
    }

    // --dfu --transport rs485 in the real executable: the updater opens the
    // line named by --port and talks to the simulated UART bootloader there,
    // at the bus address stored for the line.
    void rs485LineFromTheCommandLine()
    {
        UartBootBus bus;
        bus.addDevice(UartBootConfig());
        QVERIFY(bus.open());
        QTemporaryDir config;
        {
            QSettings store(config.filePath("Norvane/Tachra2.conf"), QSettings::IniFormat);
            store.setValue(settingskeys::rs485Key(settingskeys::line::Port), "/dev/ttyNOTTHIS");
            store.setValue(settingskeys::rs485Key(settingskeys::line::Address), 16);
        }
        QProcessEnvironment env = programEnvironment(config);
        env.insert("TACHRA2_EXTRA_PORTS", bus.slavePath());

        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(qEnvironmentVariable("TACHRA2_BIN"),
                      {"--dfu", "--transport", "rs485", "--port", bus.slavePath()});
        QVERIFY(program.waitForStarted(5000));
        // Identify to address 16, then the status and the description: the
        // updater has connected.
        auto asked = [&](quint8 addr, char request) {
            const auto frames = bus.frames();
            return std::any_of(frames.begin(), frames.end(), [&](const UartBootBus::Frame &f) {
                return f.addr == addr && f.payload == QByteArray(1, request);
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(asked(16, 0x04), 15000);
        QVERIFY(asked(16, 0x06));
        QVERIFY(asked(16, 0x03));

        QProcess closer;
        closer.setProcessEnvironment(env);
        closer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        closer.start(qEnvironmentVariable("TACHRA2_XCLOSE"), {"Firmware Updater", "15000"});
        // The simulated line lives on this thread: wait with events.
        QTRY_VERIFY_WITH_TIMEOUT(closer.state() == QProcess::NotRunning, 20000);
        QCOMPARE(closer.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(program.state() == QProcess::NotRunning, 5000);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    // Windows are drawn by the raster engine: showing one must not load and
    // start the OpenGL driver, which is most of a start's cost and fails or
    // warns where the driver is broken or the display is remote.
    void windowsShowWithoutOpenGL_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("title");
        QTest::newRow("console") << QStringList() << "Tachra2";
        QTest::newRow("updater") << QStringList{"--dfu"} << "Firmware Updater";
    }

    void windowsShowWithoutOpenGL()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, title);
        QTemporaryDir config;
        const QProcessEnvironment env = fakeUsbEnvironment(config, "board=0x00001234,descr=Fan emulator boot S");

        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(qEnvironmentVariable("TACHRA2_BIN"), arguments);
        QVERIFY(program.waitForStarted(5000));

        auto waitForWindow = [&](const QStringList &extra) {
            QProcess helper;
            helper.setProcessEnvironment(env);
            helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            helper.start(qEnvironmentVariable("TACHRA2_XCLOSE"), QStringList{title, "15000"} + extra);
            return helper.waitForFinished(20000) && helper.exitCode() == 0;
        };
        QVERIFY(waitForWindow({"--find-only"}));

        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("libQt5XcbQpa"));
        QVERIFY2(!mapped.contains("/xcbglintegrations/"), "an OpenGL integration of the X11 platform was loaded");
        QVERIFY2(!mapped.contains("_dri.so"), "an OpenGL driver was loaded");

        QVERIFY(waitForWindow({}));
        const bool ended = program.waitForFinished(5000);
        if (!ended) {
            program.kill();
            program.waitForFinished(2000);
        }
        QVERIFY(ended);
        QCOMPARE(program.exitCode(), 0);
    }

    void closingEndsTheProcessCleanly_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("windowToClose");
        QTest::newRow("bootloader present") << "board=0x00001234,descr=Fan emulator boot S"
                                            << "Firmware Updater";
        // Ten search attempts, then the box; closing it ends the pass.
        QTest::newRow("no bootloader") << ""
                                       << "Firmware Update";
    }

    void closingEndsTheProcessCleanly()
    {
        QFETCH(QString, device);
        QFETCH(QString, windowToClose);
        QTemporaryDir config;
        const QProcessEnvironment env = fakeUsbEnvironment(config, device);

        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(qEnvironmentVariable("TACHRA2_BIN"), {"--dfu"});
        QVERIFY(program.waitForStarted(5000));

        QProcess closer;
        closer.setProcessEnvironment(env);
        closer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        closer.start(qEnvironmentVariable("TACHRA2_XCLOSE"), {windowToClose, "15000"});
        QVERIFY(closer.waitForFinished(20000));
        QCOMPARE(closer.exitCode(), 0);

        const bool ended = program.waitForFinished(5000);
        if (!ended) {
            program.kill();
            program.waitForFinished(2000);
        }
        QVERIFY(ended);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

TACHRA2_TEST_MAIN(TestUpdaterProcess)
#include "tst_updaterprocess.moc"
