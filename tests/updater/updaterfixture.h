#pragma once

#include "fakeusb.h"
#include "hiddfu.h"
#include "hiddfu_runner.h"
#include "mkdfu.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

class DropArea;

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

template <typename T> T *part(QWidget *w, const char *name)
{
    return w->findChild<T *>(QLatin1String(name));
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

} // namespace updaterfixture
