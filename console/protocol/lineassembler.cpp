/*
 * Collects bytes in m_pending until a line feed completes a line, which then waits in m_lines
 * until takeLines() is called. m_discarding carries the skipping of an over-long line from one
 * append() to the next.
 */
#include "lineassembler.h"

void LineAssembler::append(const QByteArray &bytes)
{
    int from = 0;
    for (int lf = bytes.indexOf('\n'); lf >= 0; lf = bytes.indexOf('\n', from)) {
        const QByteArray piece = bytes.mid(from, lf - from);
        from = lf + 1;
        if (m_discarding) {
            // This line feed ends the over-long line; the next one starts clean.
            m_discarding = false;
            m_pending.clear();
            continue;
        }
        finishLine(m_pending + piece);
        m_pending.clear();
    }
    if (m_discarding)
        return;
    // With 65530 bytes pending, 10 more without a line feed make 65540, above 65536, so both parts
    // go.
    if (m_pending.size() + (bytes.size() - from) > maxLineLength) {
        m_pending.clear();
        m_discarding = true;
        return;
    }
    m_pending.append(bytes.constData() + from, bytes.size() - from);
}

void LineAssembler::finishLine(QByteArray line)
{
    // A line completed within this call can still be too long; its line feed has already been
    // consumed, so nothing remains to skip.
    if (line.isEmpty() || line.size() > maxLineLength)
        return;
    m_lines.append(std::move(line));
}

QList<QByteArray> LineAssembler::takeLines()
{
    QList<QByteArray> lines;
    lines.swap(m_lines);
    return lines;
}

QList<QByteArray> LineAssembler::feed(const QByteArray &bytes)
{
    append(bytes);
    return takeLines();
}

void LineAssembler::clear()
{
    m_pending.clear();
    m_lines.clear();
    m_discarding = false;
}
