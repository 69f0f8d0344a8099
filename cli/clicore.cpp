/*
 * Carries what the tool prints to its two streams. Text is turned into the local 8-bit encoding,
 * then goes with raw bytes and JSON through a single writer that flushes after each write and
 * keeps the errno of the first failure on standard output. That errno and the quiet switch are
 * plain globals without a lock, shared by the whole process. outputWritten() therefore covers only
 * what was printed before it is called, so it belongs after the last output.
 */
#include "clicore.h"

#include "outsidetext.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cli {

namespace {

int g_outputErrno = 0;
bool g_quiet = false;

void writeBytes(FILE *stream, const QByteArray &bytes)
{
    // Cleared first, so that a value left by an earlier call is not taken for the reason; EIO
    // stands in when the library sets none.
    errno = 0;
    const bool written = fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
    const bool flushed = fflush(stream) == 0;
    // Only the first failure counts: it is the one the user must hear of.
    if (stream == stdout && (!written || !flushed) && g_outputErrno == 0)
        g_outputErrno = errno != 0 ? errno : EIO;
}

void write(FILE *stream, const QString &text)
{
    writeBytes(stream, text.toLocal8Bit());
}

} // namespace

void info(const QString &line)
{
    if (!g_quiet)
        out(line);
}

void setQuiet(bool quiet)
{
    g_quiet = quiet;
}

bool isQuiet()
{
    return g_quiet;
}

QString timeStamp()
{
    // Always the numeric offset, "+00:00" for UTC too: one pattern to parse.
    const QDateTime now = QDateTime::currentDateTime();
    const int offset = now.offsetFromUtc();
    // The sign is taken from offset itself, so both divisions work on a positive number. An offset
    // of -12600 seconds gives 210 minutes, then 3 and 30, printed as "-03:30".
    const int minutes = qAbs(offset) / 60;
    return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

void raw(const QByteArray &bytes)
{
    writeBytes(stdout, bytes);
}

bool outputWritten(QString *why)
{
    if (g_outputErrno == 0 && (fflush(stdout) != 0 || ferror(stdout)))
        g_outputErrno = errno != 0 ? errno : EIO;
    if (g_outputErrno == 0)
        return true;
    *why = QString::fromLocal8Bit(strerror(g_outputErrno));
    return false;
}

void out(const QString &line)
{
    write(stdout, line + QLatin1Char('\n'));
}

void err(const QString &line)
{
    write(stderr, QStringLiteral("tachra2-cli: ") + line + QLatin1Char('\n'));
}

void note(const QString &line)
{
    if (g_quiet)
        return;
    write(stderr, line + QLatin1Char('\n'));
}

int fail(int status, const QString &what)
{
    err(what);
    return status;
}

void printJson(const QJsonValue &value)
{
    QByteArray bytes;
    // Any value that is not an array is taken as an object, so a bare string or number prints as
    // "{}".
    if (value.isArray())
        bytes = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else
        bytes = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    bytes += '\n';
    writeBytes(stdout, bytes);
}

QString shown(const QString &outside)
{
    return outsideText(outside, 200);
}

} // namespace cli
