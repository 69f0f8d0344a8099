/*
 * Turns the command line into simulated devices on one bus and keeps them running in the event
 * loop. The options fill one base configuration, which is copied for each address before the bus
 * is opened. The terminal's path is printed only after open() has succeeded, so whoever reads it
 * can connect at once. A bad option value or address returns 2, a terminal that cannot be opened
 * returns 1, and a hangup of the bus ends the loop with 0.
 */
#include "uartbootsim.h"

#include "uartbootbus.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

// Base 0 lets the prefix choose the base: "0x1234" gives 4660 and "010" gives 8. On failure *out
// keeps its old value.
bool number(const QString &text, qint64 *out)
{
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 0);
    if (ok)
        *out = v;
    return ok;
}

} // namespace

int runUartBootSim(const QStringList &args)
{
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Simulated Norvane UART/RS485 bootloaders sharing one pseudo-terminal.\n"
                       "Each --address adds one device; the other options apply to all of them."));
    p.addHelpOption();
    auto opt = [](const char *name, const char *help, const char *value = nullptr) {
        return value ? QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help),
                                          QString::fromLatin1(value))
                     : QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help));
    };
    const auto address = opt("address", "Bus address of a device (repeatable, default 16).", "N");
    const auto board = opt("board", "Board id (default 0x1234).", "ID");
    const auto capacity = opt("capacity", "Bytes for the firmware image (default 65536).", "BYTES");
    const auto descr = opt("descr", "Description for the info request.", "TEXT");
    const auto name = opt("name", "Identify name (at most 24 characters).", "TEXT");
    const auto baud = opt("baud", "Speed the program uses; sets the broadcast reply slot (default 115200).", "BAUD");
    const auto eraseMs = opt("erase-ms", "How long an erase runs (default 120; -1: it never ends).", "MS");
    const auto writeMs = opt("write-ms", "How long a block write runs (default 5).", "MS");
    const auto silent = opt("silent", "Never answer.");
    const auto badSum = opt("bad-checksum", "Send replies with a wrong checksum.");
    const auto length = opt("reply-length", "Cut or pad status and identify replies to N bytes.", "N");
    const auto writeError = opt("write-error-at", "Fail the write covering this image offset.", "OFFSET");
    const auto dropAt = opt("drop-at", "Vanish from the line at the write covering this offset.", "OFFSET");
    const auto pace = opt("pace", "Carry bytes no faster than a real line at the --baud speed, both ways.");
    const auto dump = opt("dump",
                          "Keep the first device's image in FILE and its counters in FILE.state, rewritten "
                          "after every request it gets.",
                          "FILE");
    p.addOptions({address, board, capacity, descr, name, baud, eraseMs, writeMs, silent, badSum, length, writeError,
                  dropAt, pace, dump});
    // process() skips the first entry as the program name, hence the one put in front. It ends the
    // process itself for --help and for options it does not know.
    p.process(QStringList{QStringLiteral("tachra2-sim uart-boot")} + args);

    QTextStream err(stderr);
    UartBootConfig base;
    qint64 v = 0;
    // An option that is not given counts as success and leaves the default in base. A false result
    // stops the || chain below, so only the first bad value is reported.
    auto take = [&](const QCommandLineOption &o, auto apply) {
        if (!p.isSet(o))
            return true;
        if (!number(p.value(o), &v)) {
            err << "tachra2-sim uart-boot: bad value for --" << o.names().first() << ": " << p.value(o) << "\n";
            return false;
        }
        apply(v);
        return true;
    };
    if (!take(board, [&](qint64 x) { base.boardId = quint32(x); }) ||
        !take(capacity, [&](qint64 x) { base.capacity = quint32(x); }) ||
        !take(eraseMs, [&](qint64 x) { base.eraseMs = int(x); }) ||
        !take(writeMs, [&](qint64 x) { base.writeMs = int(x); }) ||
        !take(length, [&](qint64 x) { base.replyLength = int(x); }) ||
        !take(writeError, [&](qint64 x) { base.writeErrorAt = x; }) ||
        !take(dropAt, [&](qint64 x) { base.dropAt = x; }))
        return 2;
    if (p.isSet(descr))
        base.description = p.value(descr);
    if (p.isSet(name))
        base.name = p.value(name);
    base.silent = p.isSet(silent);
    base.badChecksum = p.isSet(badSum);

    UartBootBus bus;
    if (p.isSet(baud))
        bus.setBaud(p.value(baud).toInt());
    if (p.isSet(pace))
        bus.setLineRate(p.isSet(baud) ? p.value(baud).toInt() : 115200);
    QStringList addresses = p.values(address);
    // At least one device always exists after this, which the dump code relies on when it takes
    // the first.
    if (addresses.isEmpty())
        addresses << QStringLiteral("16");
    for (const QString &a : addresses) {
        // Checked before the narrowing to quint8, which would turn 256 into 0.
        if (!number(a, &v) || v < 0 || v > 254) {
            err << "tachra2-sim uart-boot: bad address " << a << " (0..254)\n";
            return 2;
        }
        UartBootConfig c = base;
        c.address = quint8(v);
        bus.addDevice(c);
    }
    if (p.isSet(dump)) {
        UartBootDevice *first = bus.devices().first();
        const QString file = p.value(dump);
        // Replaced by a rename, so that a reader never sees half an image.
        auto save = [first, file] {
            // The bytes go to a ".part" file in the same folder, which the rename then puts in
            // place of the old one. If opening or writing fails, the previous file stays.
            auto put = [](const QString &path, const QByteArray &bytes) {
                QFile f(path + QStringLiteral(".part"));
                if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) {
                    // Closing flushes the buffered bytes, so the rename must come after it.
                    f.close();
                    ::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(path).constData());
                }
            };
            put(file, first->image());
            put(file + QStringLiteral(".state"), QStringLiteral("erases %1\nconfigerases %2\nrestart %3\n")
                                                     .arg(first->eraseCount())
                                                     .arg(first->configErases())
                                                     .arg(first->lastRestart())
                                                     .toLatin1());
        };
        // Written once up front, so that both files exist before the path is printed and before
        // any request arrives.
        save();
        // The lambda holds its own copies of the pointer and the file name, so it stays usable
        // after this block ends.
        QObject::connect(first, &UartBootDevice::reply, qApp, save);
        // Queued: after the device has acted on a request it does not answer.
        QObject::connect(&bus, &UartBootBus::frameReceived, qApp, save, Qt::QueuedConnection);
    }
    if (!bus.open()) {
        err << "tachra2-sim uart-boot: cannot open a pseudo-terminal\n";
        return 1;
    }
    QTextStream out(stdout);
    out << bus.slavePath() << '\n';
    // The event loop starts next, so without a flush a reader on a pipe could wait for the path
    // without end.
    out.flush();
    QObject::connect(&bus, &UartBootBus::hungUp, qApp, [] { QCoreApplication::exit(0); });
    return QCoreApplication::exec();
}
