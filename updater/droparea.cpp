/*
 * Draws the drop target and turns a drop or a file dialog into the changed() signal with a local
 * path. Both routes store the path in the settings before they emit. The accept-drops flag doubles
 * as a busy state: a pick by double-click turns it off, clear() turns it on again, and
 * dragEnterEvent() and dropEvent() test it.
 */
#include "droparea.h"

#include "outsidetext.h"
#include "settingskeys.h"
#include "settingsstore.h"
#include "theme.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QSettings>
#include <QSvgRenderer>
#include <QUrl>

DropArea::DropArea(QWidget *parent) : QLabel(parent)
{
    dark = isDarkTheme();
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFrameShape(QFrame::NoFrame);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() + 2);
    setFont(f);
    clear();
}

// The smallest of a third of the width, half the height and 128: 600 by 200 gives 100, while 900
// by 600 is capped at 128. A width below 3 or a height below 2 gives 0, and paintEvent() then
// draws no picture.
int DropArea::pictureSide(int width, int height)
{
    return qMin(qMin(width / 3, height / 2), 128);
}

void DropArea::clear()
{
    setAcceptDrops(true);
    setTextFormat(Qt::RichText);
    QLabel::setText(tr("Drop firmware file<br>here"));
}

bool DropArea::isSingleLocalFile(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return false;
    const QList<QUrl> urls = mime->urls();
    return urls.size() == 1 && urls.first().isLocalFile();
}

void DropArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    QSettings settings;
    const QString start = settings.value(settingskeys::FirmwareFile).toString();
    const QString file = QFileDialog::getOpenFileName(this, tr("Select DFU File"), start, tr("DFU Files (*.dfu)"));
    if (file.isEmpty())
        return;
    settings.setValue(settingskeys::FirmwareFile, file);
    settingsstore::sync(settings);
    emit changed(file);
    // A file picked by hand is being processed; a stray drag must not start
    // a second one until the window hands the area back.
    setAcceptDrops(false);
}

void DropArea::paintEvent(QPaintEvent *event)
{
    const int w = width();
    const int h = height();
    {
        // The inner block ends this painter before QLabel::paintEvent() opens its own on the same
        // widget; the text then lands on top of the picture.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        const QColor line(dark ? "#80ffffff" : "#80000000");
        QPen pen(line, 1);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(QColor(dark ? "#a0303030" : "#a0d6d6d6"));
        p.drawRoundedRect(QRect(1, 1, w - 2, h - 2), 5, 5, Qt::AbsoluteSize);

        pen.setStyle(Qt::DashLine);
        pen.setWidth(3);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRect(6, 6, w - 12, h - 12), 5, 5, Qt::AbsoluteSize);

        const int s = pictureSide(w, h);
        if (s > 0) {
            QSvgRenderer svg(QStringLiteral(":/dfu/images/firmware.svg"));
            svg.render(&p, QRectF(8, h - 9 - s, s, s));
        }
    }
    QLabel::paintEvent(event);
}

void DropArea::dragEnterEvent(QDragEnterEvent *event)
{
    // Left unaccepted, the drag brings no move or drop events here.
    if (acceptDrops() && isSingleLocalFile(event->mimeData()))
        event->acceptProposedAction();
}

void DropArea::dragMoveEvent(QDragMoveEvent *event)
{
    event->accept();
}

void DropArea::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

void DropArea::dropEvent(QDropEvent *event)
{
    if (!acceptDrops() || !isSingleLocalFile(event->mimeData()))
        return;
    const QString path = event->mimeData()->urls().first().toLocalFile();
    settingsstore::store(settingskeys::FirmwareFile, path);
    // Set before the name goes in, so that angle brackets in a file name are not read as markup;
    // clear() goes back to rich text for its line break.
    setTextFormat(Qt::PlainText);
    // A file name is the outside world's text: one bounded plain line.
    QLabel::setText(outsideText(QFileInfo(path).fileName()));
    emit changed(path);
    event->acceptProposedAction();
}
