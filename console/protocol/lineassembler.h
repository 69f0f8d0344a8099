#pragma once

#include <QByteArray>
#include <QList>

// Splits a byte stream into line-feed terminated lines across arbitrary read
// boundaries. The line feed is not part of a line, empty lines are dropped,
// and bytes after the last line feed wait for the rest of their line.
//
// A device that streams garbage without ever sending a line feed must not
// grow the buffer without bound: once the incomplete rest exceeds
// maxLineLength it is thrown away, and so is everything up to the next line
// feed, so the tail of such a line is never mistaken for a reply.
class LineAssembler
{
public:
    static constexpr int maxLineLength = 64 * 1024;

    void append(const QByteArray &bytes);
    // Complete lines received so far, oldest first; they are handed out once.
    QList<QByteArray> takeLines();
    // append() followed by takeLines().
    QList<QByteArray> feed(const QByteArray &bytes);

    // The incomplete rest of the current line.
    const QByteArray &pending() const { return m_pending; }
    // True while the rest of an over-long line is being skipped.
    bool isDiscarding() const { return m_discarding; }
    void clear();

private:
    void finishLine(QByteArray line);

    QByteArray m_pending;
    QList<QByteArray> m_lines;
    bool m_discarding = false;
};
