/*
 * Renders a single font character as an icon each time one is requested, keeping no finished image
 * in the engine. pixmap() prepares a transparent surface and hands it to paint(), which takes the
 * size from fontFor() and the pen from colorFor(). clone() gives QIcon an independent engine with
 * the same settings.
 */
#include "qfonticonengine.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

void QFontIconEngine::setGlyph(quint16 codepoint, QIcon::State state)
{
    if (state == QIcon::On)
        glyphOn = codepoint;
    else
        glyphOff = codepoint;
}

QFont QFontIconEngine::fontFor(const QRect &rect) const
{
    QFont font(family);
    // The glyphs fill their em box; four fifths of the height leaves the
    // margin that other icon themes have.
    font.setPixelSize(qRound((rect.bottom() - rect.top() + 1) * 0.8));
    // A rectangle 24 pixels high gives 24 * 0.8 = 19.2, so a 19 pixel font.
    return font;
}

QColor QFontIconEngine::colorFor(QIcon::Mode mode, QIcon::State state) const
{
    const QPalette palette = QApplication::palette("QWidget");
    QColor c = color.isValid() ? color : palette.color(QPalette::Active, QPalette::ButtonText);
    switch (mode) {
    case QIcon::Normal:
    case QIcon::Active:
        if (state == QIcon::On && onColor.isValid())
            c = onColor;
        break;
    // Disabled and selected icons take the palette's colour even when color or onColor is set.
    case QIcon::Disabled:
        c = palette.color(QPalette::Disabled, QPalette::ButtonText);
        break;
    case QIcon::Selected:
        c = palette.color(QPalette::Active, QPalette::ButtonText);
        break;
    }
    return c;
}

void QFontIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    painter->save();
    painter->setPen(colorFor(mode, state));
    painter->setFont(fontFor(rect));
    painter->drawText(rect, Qt::AlignCenter, QString(QChar(glyph(state))));
    painter->restore();
}

QPixmap QFontIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    QPixmap pm(size);
    // A new pixmap has undefined content, and a painter cannot begin on an empty one.
    pm.fill(Qt::transparent);
    if (!size.isEmpty()) {
        QPainter painter(&pm);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    }
    return pm;
}

QIconEngine *QFontIconEngine::clone() const
{
    // A field left out here would be lost in the copy, which the caller owns.
    auto *copy = new QFontIconEngine;
    copy->family = family;
    copy->glyphOn = glyphOn;
    copy->glyphOff = glyphOff;
    copy->color = color;
    copy->onColor = onColor;
    return copy;
}
