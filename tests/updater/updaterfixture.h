#pragma once

#include "boxanswerer.h"
#include "child.h"
#include "droparea.h"
#include "fakeusb.h"
#include "filedrop.h"
#include "hiddfu.h"
#include "hiddfu_runner.h"
#include "mkdfu.h"
#include "testmain.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

// Shared helpers of the updater window tests: packages on disk, the form's
// widgets by object name, and the simulated bootloader's image.
namespace updaterfixture {

const QStringList kProducts{QStringLiteral("PX DFU"), QStringLiteral("NV DFU MS"), QStringLiteral("DFU HID Link"),
                            QStringLiteral("NV DFU Interface")};

inline QByteArray sampleImage(int size = 3000)
{
    QByteArray image(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 7 + 3) & 0xff);
    return image;
}

inline QString writePackage(const QTemporaryDir &dir, const QString &name, const QByteArray &image, quint32 board,
                            const QString &description)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(mkdfu::buildFirmwarePackage(image, board, description));
    return path;
}

// A widget of the form; a missing one fails the test with its name.
template <typename T> T *part(QWidget *w, const char *name)
{
    return tachra2test::child<T>(w, name);
}

inline QString logText(QWidget *w)
{
    return part<QTextBrowser>(w, "dfuLog")->toPlainText();
}

inline bool toolsEnabled(QWidget *w)
{
    return part<QWidget>(w, "controlWidget")->isEnabled();
}

inline int page(QWidget *w)
{
    return part<QStackedWidget>(w, "stackedWidget")->currentIndex();
}

// The image the simulated device holds, cut to the length written.
inline QByteArray deviceImage(int length)
{
    return fakeusb::state(0).image.left(length);
}

// Base of the window test classes: the updater window embedded in a
// parent, so that the end of a cycle is its finished() signal rather than
// the application's quit, against one fresh simulated bootloader per test
// function. Derived classes call startCase() from init() and endCase()
// from cleanup().
class EmbeddedWindowCase : public QObject
{
protected:
    QTemporaryDir dir;
    QScopedPointer<QWidget> host;
    HIDDfu *dfu = nullptr;
    BoxAnswerer *boxes = nullptr;
    const quint32 board = 0x00001234;

    void startCase()
    {
        tachra2test::freshSettings();
        fakeusb::reset();
        fakeusb::addDevice();
        boxes = new BoxAnswerer(this);
    }

    void endCase()
    {
        host.reset();
        dfu = nullptr;
        delete boxes;
        boxes = nullptr;
    }

    HIDDfu *makeWindow(const QString &transport = QStringLiteral("usb"))
    {
        host.reset(new QWidget);
        host->resize(400, 300);
        dfu = new HIDDfu(host.data(), Qt::Widget);
        dfu->setTransport(transport);
        dfu->setProducts(kProducts);
        host->show();
        return dfu;
    }

    void connectWindow()
    {
        QVERIFY(dfu->startDfu());
        QTRY_VERIFY_WITH_TIMEOUT(toolsEnabled(dfu), 5000);
        // Info follows Status; its description ends the connection steps.
        QTRY_VERIFY_WITH_TIMEOUT(!part<QLabel>(dfu, "statusBar")->text().isEmpty(), 3000);
    }

    void drop(const QString &path) { tachra2test::dropFile(part<DropArea>(dfu, "dfuDropArea"), path); }
};

} // namespace updaterfixture
