/*
 * Puts keep() in front of the current Qt message handler, so each message is formatted, stored in
 * a bounded in-memory queue and then passed on. Handler, readers and install() share one Ring, and
 * its mutex guards the lines, the capacity and the next handler. printable() stands apart and only
 * formats bytes for a trace line.
 */
#include "tracering.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>

#include <deque>

namespace tracering {

namespace {

struct Ring
{
    QMutex mutex;
    std::deque<QString> lines;
    int capacity = DefaultCapacity;
    // Null until install() has stored the previous handler, which also marks the ring as
    // installed.
    QtMessageHandler next = nullptr;
};

Ring &ring()
{
    // Never destroyed: messages logged by other objects' destructors at exit
    // still find it.
    static Ring *r = new Ring;
    return *r;
}

char typeLetter(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 'D';
    case QtInfoMsg:
        return 'I';
    case QtWarningMsg:
        return 'W';
    case QtCriticalMsg:
        return 'C';
    case QtFatalMsg:
        return 'F';
    }
    return '?';
}

void keep(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Category and message go in through one arg() call, so a "%1" inside the category text is not
    // taken for a placeholder.
    const QString line = QStringLiteral("%1 %2 %3: %4")
                             .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")))
                             .arg(QLatin1Char(typeLetter(type)))
                             .arg(QLatin1String(context.category ? context.category : "default"), message);
    Ring &r = ring();
    QtMessageHandler next;
    {
        QMutexLocker lock(&r.mutex);
        r.lines.push_back(line);
        while (int(r.lines.size()) > r.capacity)
            r.lines.pop_front();
        // Copied under the lock but called after it is released: a handler that logs would
        // re-enter keep() and deadlock on this non-recursive mutex.
        next = r.next;
    }
    if (next)
        next(type, context, message);
}

} // namespace

void install(int capacity)
{
    Ring &r = ring();
    {
        QMutexLocker lock(&r.mutex);
        r.capacity = qMax(1, capacity);
        while (int(r.lines.size()) > r.capacity)
            r.lines.pop_front();
        // Installing twice would make keep() its own next handler and recurse without end.
        if (r.next)
            return;
    }
    // Qt hands back its own default handler when none was installed.
    QtMessageHandler previous = qInstallMessageHandler(keep);
    QMutexLocker lock(&r.mutex);
    r.next = previous;
}

QStringList lines()
{
    Ring &r = ring();
    QMutexLocker lock(&r.mutex);
    QStringList out;
    out.reserve(int(r.lines.size()));
    for (const QString &line : r.lines)
        out << line;
    return out;
}

void clear()
{
    Ring &r = ring();
    QMutexLocker lock(&r.mutex);
    r.lines.clear();
}

QString printable(const QByteArray &bytes, int maxBytes)
{
    QString out;
    const int n = qMin(bytes.size(), qMax(0, maxBytes));
    for (int i = 0; i < n; ++i) {
        const uchar c = uchar(bytes.at(i));
        // The backslash is escaped too, so a literal "\x41" in the data cannot pass for an escaped
        // byte: it shows as "\x5cx41".
        if (c >= 0x20 && c < 0x7f && c != '\\')
            out += QLatin1Char(char(c));
        else
            out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    if (n < bytes.size())
        out += QChar(0x2026);
    return out;
}

} // namespace tracering
