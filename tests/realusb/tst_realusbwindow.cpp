// The updater window flashing through the real kernel stack: run inside the
// guest of scripts/real-usb (tests/realusb/guest/tests/window-flash.sh)
// against the bootloader gadget, under Xvfb. The guest script compares the
// gadget's image with REALUSB_IMAGE afterwards.
#include "boxanswerer.h"
#include "child.h"
#include "droparea.h"
#include "filedrop.h"
#include "hiddfu.h"
#include "mkdfu.h"
#include "testmain.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

// One slot holds the whole run, because each stage needs the state left by the one before:
// connect, identify, drop a package, confirm, wait for the write. A failed QVERIFY or QCOMPARE
// returns from the slot, so no later stage starts after a failed one.
class TestRealUsbWindow : public QObject
{
    Q_OBJECT

    template <typename T> static T *part(QWidget *w, const char *name) { return tachra2test::child<T>(w, name); }
    static QString logText(QWidget *w) { return part<QTextBrowser>(w, "dfuLog")->toPlainText(); }

private slots:
    void flashesOverTheReportPath()
    {
        QFile imageFile(qEnvironmentVariable("REALUSB_IMAGE"));
        QVERIFY2(imageFile.open(QIODevice::ReadOnly), "REALUSB_IMAGE names no readable image");
        const QByteArray image = imageFile.readAll();
        QTemporaryDir dir;
        const QString package = dir.filePath(QStringLiteral("fan-3.2.dfu"));
        QFile out(package);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(mkdfu::buildFirmwarePackage(image, 0x1234, QStringLiteral("Fan emulator 3.2")));
        // Closing flushes the buffered bytes, so the window finds the whole package when its path
        // is dropped.
        out.close();

        BoxAnswerer boxes;
        QWidget host;
        host.resize(400, 300);
        // host is the parent and deletes the window; boxes is declared before host and so outlives
        // both.
        auto *dfu = new HIDDfu(&host, Qt::Widget);
        dfu->setTransport(QStringLiteral("usb"));
        dfu->setProducts({QStringLiteral("PX DFU"), QStringLiteral("NV DFU MS"), QStringLiteral("DFU HID Link"),
                          QStringLiteral("NV DFU Interface")});
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(dfu->startDfu());
        // Found through hidraw, its status and description read as feature reports.
        QTRY_VERIFY_WITH_TIMEOUT(part<QWidget>(dfu, "controlWidget")->isEnabled(), 20000);
        // The info report's family suffix " S" shows as the erase tool.
        QTRY_COMPARE_WITH_TIMEOUT(part<QLabel>(dfu, "statusBar")->text(), QStringLiteral("Fan emulator boot"), 10000);
        QVERIFY(part<QWidget>(dfu, "eepromTool")->isVisibleTo(dfu));

        auto *bar = part<QProgressBar>(dfu, "progressBar");
        // The spy records only what is emitted after its creation, so it must exist before the
        // drop starts the flash.
        QSignalSpy barValues(bar, &QProgressBar::valueChanged);
        // The answer is set before the drop, since the drop is what raises the question.
        boxes.press(QMessageBox::Yes);
        tachra2test::dropFile(part<DropArea>(dfu, "dfuDropArea"), package);
        QVERIFY(boxes.waitForBoxes(1));
        QCOMPARE(boxes.last().text, tr("Update firmware to %1?").arg(QStringLiteral("Fan emulator 3.2")));
        // The wait keeps the event loop running, so the window can go on working for up to a
        // minute.
        QTRY_VERIFY_WITH_TIMEOUT(logText(dfu).contains(tr("Firmware has been written")), 60000);
        const QString log = logText(dfu);
        QVERIFY2(log.startsWith(tr("Opened firmware file %1").arg(QStringLiteral("Fan emulator 3.2"))),
                 qPrintable(log));
        // The success line alone is not enough: an error logged anywhere before it fails the test
        // too.
        QVERIFY2(!log.contains(tr("Error")), qPrintable(log));
        // The last emission's only argument is the bar's final value.
        QCOMPARE(barValues.last().first().toInt(), 100);
        QVERIFY(part<QWidget>(dfu, "controlWidget")->isEnabled());
        // Still one box after the write, so nothing beyond the confirmation was asked.
        QCOMPARE(boxes.count(), 1);
        // For the guest's log.
        qInfo().noquote() << "window log:" << log;
    }
};

TACHRA2_TEST_MAIN(TestRealUsbWindow)
#include "tst_realusbwindow.moc"
