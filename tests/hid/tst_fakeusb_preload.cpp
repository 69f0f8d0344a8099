// The shared fake under LD_PRELOAD: a program linked with the real libraries
// sees the devices that TACHRA2_FAKEUSB describes.
#include "testmain.h"

#include <QProcess>

class TestFakeUsbPreload : public QObject
{
    Q_OBJECT

    QString run(const QString &config, bool preload = true)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (preload) {
            env.insert("LD_PRELOAD", QStringLiteral(TACHRA2_FAKEUSB_SO));
            // In sanitizer builds the preloaded fake is listed before the
            // sanitizer runtime. That is harmless, as the fake replaces no
            // allocation function, but the runtime refuses to start unless told.
            const QString asan = env.value("ASAN_OPTIONS");
            env.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
        }
        env.insert("TACHRA2_FAKEUSB", config);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TACHRA2_PROBE), QStringList());
        if (!p.waitForFinished(10000))
            return QStringLiteral("probe did not finish");
        return QString::fromLatin1(p.readAllStandardOutput());
    }

private slots:
    void devicesFromEnvironment_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("output");
        QTest::newRow("defaults") << "" // an empty entry list: no device
                                  << "devices \n";
        QTest::newRow("fast device")
            << "board=0x00001234,capacity=131072,fast=1,descr=Fan emulator boot S,strings=1"
            << "devices 0483:5750:NV0001\n"
               "0483:5750:NV0001 status 0000000000000000020834120000 info Fan emulator boot S interfaces 2 bulk 1\n";
        QTest::newRow("two devices")
            << "board=7,capbase=0,capacity=4096,serial=A1;pid=0x5752,product=NV DFU MS,serial=B2,descr=Boot E;"
               "manufacturer=Other"
            << "devices 0483:5750:A1 0483:5752:B2\n"
               "0483:5750:A1 status 0000000000000010000007000000 info Fan emulator boot S interfaces 1 bulk 0\n"
               "0483:5752:B2 status 0000000000000000020834120000 info Boot E interfaces 1 bulk 0\n";
    }

    void devicesFromEnvironment()
    {
        QFETCH(QString, config);
        QFETCH(QString, output);
        QCOMPARE(run(config), output);
    }

    void realLibrariesWithoutPreload()
    {
        // No USB on the test machines: the real libraries find nothing.
        QCOMPARE(run("fast=1", false), QString("devices \n"));
    }
};

TACHRA2_TEST_MAIN(TestFakeUsbPreload)
#include "tst_fakeusb_preload.moc"
