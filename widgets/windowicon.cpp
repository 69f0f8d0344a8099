/*
 * Loads window icons from ready-decoded frames and falls back to the .ico file when they yield
 * nothing.
 */
#include "windowicon.h"

#include "iconframes.h"

#include <QPixmap>
#include <QResource>

QIcon iconFromFrames(const QString &framesResource)
{
    const QResource resource(framesResource);
    // A compressed resource hands out its compressed bytes; inflating them
    // would cost what the frames are there to save.
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    const QList<QImage> frames = iconframes::read(resource.data(), resource.size());
    // Stays null when read() returns no frames, which is what makes windowIcon() choose the .ico.
    QIcon icon;
    // Adding each frame lets QIcon pick the best size for the place where it is shown.
    for (const QImage &frame : frames)
        icon.addPixmap(QPixmap::fromImage(frame));
    return icon;
}

QIcon windowIcon(const QString &framesResource, const QString &icoResource)
{
    const QIcon icon = iconFromFrames(framesResource);
    return icon.isNull() ? QIcon(icoResource) : icon;
}

QIcon consoleWindowIcon()
{
    return windowIcon(QStringLiteral(":/tachra2.frames"), QStringLiteral(":/tachra2.ico"));
}

QIcon updaterWindowIcon()
{
    return windowIcon(QStringLiteral(":/dfu/images/dfu_icon.frames"), QStringLiteral(":/dfu/images/dfu_icon.ico"));
}
