#include "outsidetext.h"

QString outsideText(const QString &text, int maxChars)
{
    if (maxChars < 1)
        maxChars = 1;
    const bool cut = text.size() > maxChars;
    // Keep a surrogate pair whole rather than leaving half of it at the cut.
    int keep = cut ? maxChars - 1 : text.size();
    if (cut && keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    QString shown = text.left(keep);
    for (QChar &c : shown) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    if (cut)
        shown += QChar(0x2026);
    return shown;
}

QString outsideText(const QByteArray &bytes, int maxChars)
{
    // Decoding a huge buffer only to show its start would cost time linear in
    // its whole size; four bytes per character is the most UTF-8 needs.
    const qsizetype room = qsizetype(maxChars) * 4 + 4;
    const QString decoded = QString::fromUtf8(bytes.left(room));
    if (bytes.size() > room && decoded.size() <= maxChars)
        return outsideText(decoded + QChar(0x2026) + QChar(0x2026), maxChars);
    return outsideText(decoded, maxChars);
}
