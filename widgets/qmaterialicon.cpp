/*
 * Builds icons from a font and a name table that are both embedded as resources. The first call to
 * instance() registers the font and parses the table; icon() then looks up the names and fills a
 * QFontIconEngine, and the setIcon() overloads pass the result to a button or action. Colours are
 * copied into the engine when the icon is made, so setDarkTheme() and setBase() affect only icons
 * built afterwards. After unloadFont(), icon() returns null icons until loadFont() succeeds again.
 */
#include "qmaterialicon.h"

#include "qfonticonengine.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>

#include <algorithm>

namespace {
const char fontPath[] = ":/qtmf/latest/MaterialIcons-Regular.ttf";
const char tablePath[] = ":/qtmf/latest/codepoints";
} // namespace

// The list is indexed by the Color enum, so its order has to match: Base, Checked, Success,
// Warning, Error.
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
    // Returns -1 on failure, which icon() checks later; the name table is then not read either.
    fontId = QFontDatabase::addApplicationFont(QString::fromLatin1(fontPath));
    if (fontId < 0)
        return;
    families = QFontDatabase::applicationFontFamilies(fontId);
    // The table is the same for every application object; a reload keeps it.
    if (!codepoints.isEmpty())
        return;
    QFile table(QString::fromLatin1(tablePath));
    if (!table.open(QIODevice::ReadOnly))
        return;
    readCodepoints(table, codepoints);
}

namespace {

// The characters QString::trimmed() takes for white space in Latin-1 text.
bool isLatin1Space(char c)
{
    // Plain char may be signed, and 0x85 and 0xA0 would then be negative and never match.
    const uchar u = uchar(c);
    return u == ' ' || (u >= '\t' && u <= '\r') || u == 0x85 || u == 0xA0;
}

} // namespace

void QMaterialIcon::readCodepoints(QIODevice &device, QHash<QString, uint> &table)
{
    // Read at start-up, before the first window: one pass over the bytes,
    // no string made for anything but a name and its number.
    const QByteArray data = device.readAll();
    const char *const all = data.constData();
    const int size = data.size();
    // Each line adds at most one entry, and the last may lack a newline, hence the extra one.
    table.reserve(table.size() + data.count('\n') + 1);
    for (int lineStart = 0; lineStart < size;) {
        // For "home e88a\nmenu e5d2" the first line ends at 9 and the next starts at 10; the
        // second finds no newline, so both become the size, 19, and the loop ends.
        int lineEnd = data.indexOf('\n', lineStart);
        const int next = lineEnd < 0 ? size : lineEnd + 1;
        if (lineEnd < 0)
            lineEnd = size;
        // A zero byte ends the line.
        const int nul = int(std::find(all + lineStart, all + lineEnd, '\0') - all);
        int begin = lineStart;
        int end = nul;
        // Advances before the checks below, because their continue statements would otherwise
        // repeat the same line forever.
        lineStart = next;
        while (begin < end && isLatin1Space(all[begin]))
            ++begin;
        while (end > begin && isLatin1Space(all[end - 1]))
            --end;
        // Exactly two words separated by spaces (a tab is part of a word).
        const char *space = std::find(all + begin, all + end, ' ');
        // Blank lines and lines with a single word have no space left after trimming and are
        // skipped.
        if (space == all + end)
            continue;
        // Needs no bounds check: trimming left a character other than a space at the end, which
        // stops the loop.
        const char *second = space;
        while (*second == ' ')
            ++second;
        if (std::find(second, all + end, ' ') != all + end)
            continue;
        // "home e88a" stores 0xe88a, or 59530, under "home". A second word that is not a hex
        // number is stored as 0.
        table.insert(QString::fromLatin1(all + begin, int(space - (all + begin))),
                     QString::fromLatin1(second, int(all + end - second)).toUInt(nullptr, 16));
    }
}

void QMaterialIcon::unloadFont()
{
    // Without an application object there is no font database left to ask.
    if (fontId >= 0 && QCoreApplication::instance())
        QFontDatabase::removeApplicationFont(fontId);
    // Makes a second call do nothing; families and codepoints keep their contents.
    fontId = -1;
}

void QMaterialIcon::setDarkTheme(bool dark)
{
    colors[Base] = dark ? QColor(Qt::white) : QColor(Qt::black);
    colors[Checked] = dark ? QColor(QStringLiteral("#A5D6A7")) : QColor(QStringLiteral("#4CAF50"));
    // Has to follow the assignment of Checked, whose new colour it copies.
    colors[Success] = colors[Checked];
    colors[Warning] = dark ? QColor(QStringLiteral("#FF9800")) : QColor(QStringLiteral("#FFCC80"));
    colors[Error] = dark ? QColor(QStringLiteral("#F44336")) : QColor(QStringLiteral("#EF9A9A"));
}

// An unknown name gives 0, which a table entry may also hold; ok tells the two apart. Only the low
// 16 bits of the table's value are returned.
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
    // This applies even when the caller names another family: without the embedded font there is
    // no icon.
    if (self->fontId < 0)
        return QIcon();
    auto *engine = new QFontIconEngine;
    engine->setFontFamily(family.isEmpty() ? self->families.value(0) : family);
    engine->setGlyph(codepoint(onName), QIcon::On);
    engine->setGlyph(codepoint(offName), QIcon::Off);
    engine->setColor(color.isValid() ? color : self->colors[Base]);
    // The explicit colour covers only the off state; a checked icon gets the Checked colour
    // whatever the caller passed.
    engine->setOnColor(self->colors[Checked]);
    // The QIcon takes ownership of the engine.
    return QIcon(engine);
}

QIcon QMaterialIcon::icon(const QString &name, const QColor &color, const QString &family)
{
    // Both states share one glyph, so only the colour shows whether the icon is on.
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
