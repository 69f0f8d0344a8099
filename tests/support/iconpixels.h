#pragma once

#include <QIcon>
#include <QImage>
#include <QResource>
#include <QString>

namespace tachra2test {

// Where two icons show different pixels: every size the reference holds,
// and sizes between and beyond them that are drawn by scaling. Empty when
// they show the same at all of them.
inline QString iconDifference(const QIcon &shown, const QIcon &reference)
{
    if (shown.availableSizes() != reference.availableSizes())
        return QStringLiteral("other sizes");
    QList<QSize> sizes = reference.availableSizes();
    for (int side : {20, 40, 100, 200, 512})
        sizes.append(QSize(side, side));
    for (const QSize &size : sizes)
        if (shown.pixmap(size).toImage() != reference.pixmap(size).toImage())
            return QStringLiteral("%1 px").arg(size.width());
    return {};
}

// Whether the icon's largest pixmap is the resource's own memory, as a
// frames icon's is and one decoded from an .ico is not.
inline bool drawnFromResource(const QIcon &icon, const QString &resourcePath)
{
    const QResource resource(resourcePath);
    const QImage largest = icon.pixmap(QSize(256, 256)).toImage();
    const uchar *begin = resource.data();
    return begin && largest.constBits() >= begin && largest.constBits() < begin + resource.size();
}

} // namespace tachra2test
