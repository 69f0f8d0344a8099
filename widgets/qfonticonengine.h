#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QIconEngine>
#include <QString>

// Draws one glyph of an icon font at whatever size the icon is asked for, so
// icons scale without pixmaps and follow the palette when no colour is set.
class QFontIconEngine : public QIconEngine
{
public:
    QFontIconEngine() = default;
    ~QFontIconEngine() override = default;

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;

    void setFontFamily(const QString &family) { this->family = family; }
    void setGlyph(quint16 codepoint, QIcon::State state);
    void setColor(const QColor &color) { this->color = color; }
    void setOnColor(const QColor &color) { onColor = color; }

    QString fontFamily() const { return family; }
    quint16 glyph(QIcon::State state) const { return state == QIcon::On ? glyphOn : glyphOff; }

    // The font and the colour that paint() uses for this rectangle and mode.
    QFont fontFor(const QRect &rect) const;
    QColor colorFor(QIcon::Mode mode, QIcon::State state) const;

private:
    QString family;
    quint16 glyphOn = 0;
    quint16 glyphOff = 0;
    QColor color;
    QColor onColor;
};
