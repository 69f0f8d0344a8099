#include "qmaterialicon.h"

#include "qfonticonengine.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>

namespace {
const char fontPath[] = ":/qtmf/latest/MaterialIcons-Regular.ttf";
const char tablePath[] = ":/qtmf/latest/codepoints";
} // namespace

QMaterialIcon::QMaterialIcon()
    : colors{QColor(Qt::black), QColor(Qt::green), QColor(Qt::green), QColor(Qt::darkYellow), QColor(Qt::red)}
{
    loadFont();
}

QMaterialIcon::~QMaterialIcon()
{
    unloadFont();
}

QMaterialIcon *QMaterialIcon::instance()
{
    // Built on first use in the GUI thread, destroyed at process exit.
    static QMaterialIcon provider;
    return &provider;
}

void QMaterialIcon::loadFont()
{
    fontId = QFontDatabase::addApplicationFont(QString::fromLatin1(fontPath));
    if (fontId < 0)
        return;
    families = QFontDatabase::applicationFontFamilies(fontId);
    QFile table(QString::fromLatin1(tablePath));
    if (!table.open(QIODevice::ReadOnly))
        return;
    readCodepoints(table, codepoints);
}

void QMaterialIcon::readCodepoints(QIODevice &device, QHash<QString, uint> &table)
{
    for (;;) {
        QByteArray line = device.readLine();
        // A blank line still holds its line feed: only the end gives nothing.
        if (line.isEmpty())
            break;
        const int nul = line.indexOf('\0');
        if (nul >= 0)
            line.truncate(nul);
        const QStringList parts = QString::fromLatin1(line).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() != 2)
            continue;
        table.insert(parts.at(0), parts.at(1).toUInt(nullptr, 16));
    }
}

void QMaterialIcon::unloadFont()
{
    // Without an application object there is no font database left to ask.
    if (fontId >= 0 && QCoreApplication::instance())
        QFontDatabase::removeApplicationFont(fontId);
    fontId = -1;
}

void QMaterialIcon::setDarkTheme(bool dark)
{
    colors[Base] = dark ? QColor(Qt::white) : QColor(Qt::black);
    colors[Checked] = dark ? QColor(QStringLiteral("#A5D6A7")) : QColor(QStringLiteral("#4CAF50"));
    colors[Success] = colors[Checked];
    colors[Warning] = dark ? QColor(QStringLiteral("#FF9800")) : QColor(QStringLiteral("#FFCC80"));
    colors[Error] = dark ? QColor(QStringLiteral("#F44336")) : QColor(QStringLiteral("#EF9A9A"));
}

quint16 QMaterialIcon::codepoint(const QString &name, bool *ok)
{
    const QHash<QString, uint> &table = instance()->codepoints;
    const auto it = table.constFind(name);
    if (ok)
        *ok = it != table.constEnd();
    return it == table.constEnd() ? 0 : quint16(*it);
}

QIcon QMaterialIcon::icon(const QString &onName, const QString &offName, const QColor &color, const QString &family)
{
    QMaterialIcon *self = instance();
    if (self->fontId < 0)
        return QIcon();
    auto *engine = new QFontIconEngine;
    engine->setFontFamily(family.isEmpty() ? self->families.value(0) : family);
    engine->setGlyph(codepoint(onName), QIcon::On);
    engine->setGlyph(codepoint(offName), QIcon::Off);
    engine->setColor(color.isValid() ? color : self->colors[Base]);
    engine->setOnColor(self->colors[Checked]);
    return QIcon(engine);
}

QIcon QMaterialIcon::icon(const QString &name, const QColor &color, const QString &family)
{
    return icon(name, name, color, family);
}

void QMaterialIcon::setIcon(QAbstractButton *button, const QString &onName, const QString &offName, const QColor &color,
                            const QString &family)
{
    button->setIcon(icon(onName, offName, color, family));
}

void QMaterialIcon::setIcon(QAbstractButton *button, const QString &name, const QColor &color, const QString &family)
{
    button->setIcon(icon(name, name, color, family));
}

void QMaterialIcon::setIcon(QAction *action, const QString &onName, const QString &offName, const QColor &color,
                            const QString &family)
{
    action->setIcon(icon(onName, offName, color, family));
}

void QMaterialIcon::setIcon(QAction *action, const QString &name, const QColor &color, const QString &family)
{
    action->setIcon(icon(name, name, color, family));
}
