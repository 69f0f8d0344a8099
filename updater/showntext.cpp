/*
 * Keeps the first kShownLines lines, each bounded to kShownChars; of eight lines six remain, and
 * the sixth gets an ellipsis after its bounding.
 */
#include "showntext.h"

#include "outsidetext.h"

#include <QStringList>

namespace showntext {

QString boundedLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    const bool cut = lines.size() > kShownLines;
    lines = lines.mid(0, kShownLines);
    for (QString &line : lines)
        line = outsideText(line, kShownChars);
    if (cut)
        lines.last() += QChar(0x2026);
    return lines.join(QLatin1Char('\n'));
}

} // namespace showntext
