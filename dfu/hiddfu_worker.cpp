/*
 * Holds the parts of a bootloader command that do not depend on the wire: pauses that can be cut
 * short, stop requests, package checks, status polling and the signals that report results. The
 * checks reach the device through get_dfu_status(), which the subclasses implement. Steps return
 * their failure instead of announcing it, and conclude() turns it into error signals followed by
 * the finish signals. The stop reasons are kept in aborted, which the waits test, while wake()
 * ends a running pause through m_pauseLoop. Results go out twice, as a specific signal and as a
 * general info, error or finished one.
 */
#include "hiddfu_worker.h"

#include "packagetexts.h"
#include "regularfile.h"

#include <QEventLoop>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTimer>

#include <functional>

namespace {

// The pause itself; current, when given, points at the running loop so that
// another call can end it early.
void pauseIn(int ms, QPointer<QEventLoop> *current, const std::function<bool()> &over)
{
    // The pause runs a nested event loop, so queued calls and other events of this thread are
    // handled meanwhile. Code after a pause must not assume that the object's state is unchanged.
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may end a 50 ms pause 2 ms early, cutting into the time
    // the bootloader was promised, or as much late, adding to every block.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(ms);
    QEventLoop loop;
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (current)
        *current = &loop;
    timer.start();
    // A wake queued between the caller's check and here quits the loop at once.
    if (!over || !over())
        loop.exec();
    if (current)
        *current = nullptr;
}

} // namespace

void pauseWithEvents(int ms)
{
    // No loop is published and no condition is given, so a cancel does not shorten this pause,
    // unlike hiddfu_worker::pause().
    pauseIn(ms, nullptr, {});
}

namespace {

// File name without folder, for messages; empty for devices without a file.
QString deviceName(QIODevice *dev)
{
    if (auto *f = qobject_cast<QFileDevice *>(dev))
        return QFileInfo(f->fileName()).fileName();
    return QString();
}

} // namespace

hiddfu_worker::hiddfu_worker(QObject *parent) : QObject(parent)
{
    // Statuses cross to the runner's thread inside QVariants.
    registerDFUStatusType();
}

hiddfu_worker::~hiddfu_worker() = default;

void hiddfu_worker::abort()
{
    // Raises the flag without a wake: a running pause goes on to its end, and the abort is noticed
    // at the next test of cancelled().
    aborted.raise(StopFlag::Abort);
}

void hiddfu_worker::requestStop()
{
    // The flag must be raised before wake(), whose queued call does nothing unless cancelled() is
    // already true.
    aborted.raise(StopFlag::Stop);
    wake();
}

void hiddfu_worker::requestCancel()
{
    aborted.raise(StopFlag::Cancel);
    wake();
}

void hiddfu_worker::clearCancel()
{
    aborted.lower(StopFlag::Cancel);
}

bool hiddfu_worker::cancelled() const
{
    return aborted;
}

void hiddfu_worker::wake()
{
    // Runs in the worker's thread, inside the pause if one is running. A
    // wake that arrives after its cancel was cleared leaves a later
    // command's pauses alone.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!cancelled())
                return;
            if (m_pauseLoop)
                m_pauseLoop->quit();
            wake_transport();
        },
        Qt::QueuedConnection);
}

void hiddfu_worker::setPauseScale(int percent)
{
    // Negative values become 0, which reduces pauses to a zero-length timer; 100 keeps the real
    // length.
    m_pauseScale = qMax(percent, 0);
}

void hiddfu_worker::pause(int ms)
{
    // Read once, so that the test and the calculation use the same value. At 20 percent a 50 ms
    // pause becomes 10 ms; the 64-bit product keeps long pauses from overflowing.
    const int scale = m_pauseScale;
    if (scale != 100)
        ms = int(qint64(ms) * scale / 100);
    // Once a stop is requested the event loop is not run at all, so loops built on pause() finish
    // quickly.
    if (!cancelled())
        pauseIn(ms, &m_pauseLoop, [this] { return cancelled(); });
}

void hiddfu_worker::say(const dfu::Failure &failure)
{
    // One failure can carry several lines, each sent in both forms. A null text becomes an invalid
    // QVariant, which a receiver can tell from an empty string.
    for (const dfu::Failure::Line &line : failure.lines()) {
        emit failed(line.code, line.text);
        emit error(int(line.code), line.text.isNull() ? QVariant() : QVariant(line.text));
    }
}

void hiddfu_worker::conclude(Commands cmd, const dfu::Failure *failure)
{
    // Errors go out before the finish signals, so a receiver that stops listening at the end has
    // already had them. A failure without lines still finishes with success false.
    if (failure)
        say(*failure);
    const bool success = !failure;
    emit commandFinished(cmd, success);
    emit finished(cmd, success);
}

void hiddfu_worker::deliver(const DFUStatus &status)
{
    registerDFUStatusType();
    emit statusRead(status);
    emit info(IStatus, QVariant::fromValue(status));
}

void hiddfu_worker::deliver(const dfu::Description &description)
{
    emit deviceDescription(description.text);
    emit info(IDescr, description.text);
}

void hiddfu_worker::say_stage(const QString &text)
{
    emit stageChanged(text);
    emit info(IStatus, text);
}

void hiddfu_worker::say_notice(const QString &text)
{
    emit notice(text);
    emit info(INotify, text);
}

void hiddfu_worker::say_non_fatal(const QString &detail)
{
    emit nonFatal(detail);
    emit error(ERR_COMM_NONF, detail);
}

void hiddfu_worker::say_package(const QString &description)
{
    emit packageDescription(description);
    emit info(IDfuDescr, description);
}

bool hiddfu_worker::report_device(const QString &name)
{
    emit deviceFound(name);
    emit info(ISerial, name);
    // An override may return false to turn the device down: the USB worker then tries its next
    // candidate, and the UART worker drops its link.
    return true;
}

bool hiddfu_worker::read_fw_header(QIODevice *dev, QString *descr, QString *error)
{
    const QString name = deviceName(dev);
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };

    // These three errors are returned before the device is asked for its status. Other header
    // errors wait until the board has been compared, so a package for another board is reported as
    // that first.
    const dfupkg::FirmwareHeader h = dfupkg::parseFirmwareHeader(*dev);
    if (h.error == dfupkg::HeaderError::TooShort || h.error == dfupkg::HeaderError::BadMagic ||
        h.error == dfupkg::HeaderError::ReadError)
        return fail(dfupkg::headerErrorText(h, name));

    DFUStatus st;
    if (!get_dfu_status(&st) || st.board_id != h.boardId)
        return fail(dfupkg::wrongBoardText(name));

    // A description that runs past the end of the file would leave no image
    // (or a negative one): the package is broken. So is one without image
    // bytes, which would erase the firmware for nothing.
    if (h.error != dfupkg::HeaderError::None || h.imageLength == 0)
        return fail(dfupkg::invalidPackageText(name));

    // The description is set on success alone, and the error text on failure alone; either pointer
    // may be null.
    if (descr)
        *descr = h.description;
    return true;
}

void hiddfu_worker::checkfw(QString file)
{
    run(CheckFW, [&]() -> dfu::Step {
        QFile f(file);
        QString why;
        if (!regularfile::openForReading(f, &why))
            return dfu::Failure(dfu::Error::Package, dfupkg::cannotReadText(file, why));
        // Refused before the user is asked, not after Yes.
        return package_fits(&f);
    });
}

dfu::Step hiddfu_worker::package_fits(QFile *file)
{
    QString descr, msg;
    // Must come before check_capacity(), which counts from the file position left by reading the
    // header. The description is announced even if the image then proves too big.
    if (!read_fw_header(file, &descr, &msg))
        return dfu::Failure(dfu::Error::Package, msg);
    say_package(descr);
    return check_capacity(file);
}

bool hiddfu_worker::check_package(QFile *file)
{
    const dfu::Step fits = package_fits(file);
    // Emits the errors but no finish signals, so the caller still has to conclude the command.
    if (!fits)
        say(fits.failure());
    return bool(fits);
}

dfu::Step hiddfu_worker::check_capacity(QFile *file)
{
    DFUStatus st;
    if (!get_dfu_status(&st))
        return dfu::Failure(dfu::Error::Communication, QStringLiteral("GET_STATUS"));
    m_capacity = st.capacity;
    // Counts from the current position to the end of the file. With 70000 bytes, position 100 and
    // a capacity of 65536, 69900 remain and the message says 4364 too many; an exact fit is
    // accepted.
    const qint64 remaining = file->size() - file->pos();
    if (remaining > qint64(st.capacity))
        return dfu::Failure(dfu::Error::Package,
                            tr("The firmware %1 is %2 bytes bigger than the maximum amount of space available.")
                                .arg(QFileInfo(file->fileName()).fileName())
                                .arg(remaining - qint64(st.capacity)));
    return dfu::done();
}

dfu::Step hiddfu_worker::ready()
{
    DFUStatus st;
    if (!get_dfu_status(&st))
        return dfu::Failure(dfu::Error::Communication, QStringLiteral("GET_STATUS"));
    // Tests bits 0, 1 and 4, so flags of 0x10 count as busy here although poll_address(), which
    // masks with 0x03, would accept them.
    if (st.flags & 0x13)
        return dfu::Failure(dfu::Error::Communication, tr("The device is busy. Please try again later."));
    return dfu::done();
}

bool hiddfu_worker::check_ready(int cmd)
{
    const dfu::Step r = ready();
    // A failure here finishes the whole command, so the caller must simply return; concluding
    // again would send the finish signals twice.
    if (!r)
        conclude(Commands(cmd), &r.failure());
    return bool(r);
}

hiddfu_worker::Reach hiddfu_worker::poll_address(DFUStatus *status, int address, int timeout_ms)
{
    // Rounds up to whole 50 ms rounds: 120 ms gives 3 tries and 1 ms gives 1, while 0 times out
    // without asking the device. Time spent on the status requests themselves comes on top.
    int tries = (timeout_ms + 49) / 50;
    if (tries <= 0)
        return Reach::TimedOut;
    if (cancelled())
        return Reach::Cancelled;
    for (;;) {
        if (!get_dfu_status(status))
            return Reach::NoStatus;
        // Tested before the address, so a device that reports an error ends the wait even if it is
        // idle at the expected address.
        if (status->status != 0)
            return Reach::DeviceError;
        if ((status->flags & 0x03) == 0 && status->address == address)
            return Reach::Reached;
        pause(50);
        if (--tries <= 0)
            return Reach::TimedOut;
        if (cancelled())
            return Reach::Cancelled;
    }
}

dfu::Step hiddfu_worker::reach_address(DFUStatus *status, int address, int timeout_ms)
{
    // An abort ends the wait without a word; the caller knows why.
    const Reach reach = poll_address(status, address, timeout_ms);
    if (reach == Reach::Cancelled)
        return dfu::Failure::quiet();
    return explain(reach);
}

bool hiddfu_worker::wait_status(DFUStatus *status, int address, int timeout_ms)
{
    const dfu::Step reached = reach_address(status, address, timeout_ms);
    // A cancelled wait also returns false, but its quiet failure emits no error.
    if (!reached)
        say(reached.failure());
    return bool(reached);
}

bool hiddfu_worker::read_data_package(QIODevice *dev, QString *text, QList<PackageEntry> *entries, QString *error)
{
    const QString name = deviceName(dev);
    // Cleared before parsing, so a failed read leaves an empty list and not the entries of an
    // earlier package. The text, in contrast, keeps its old value unless the package has one.
    if (entries)
        entries->clear();
    const dfupkg::DataPackage p = dfupkg::parseDataPackage(*dev);
    QString msg;
    // There is no default case: a new DataError value needs its own case, or the call would fail
    // with an empty message.
    switch (p.error) {
    case dfupkg::DataError::None:
        if (p.hasText && text)
            *text = p.text;
        if (entries)
            *entries = p.entries;
        return true;
    case dfupkg::DataError::TooShort:
        msg = tr("Data package %1 is invalid").arg(name);
        break;
    case dfupkg::DataError::ReadError:
        msg = tr("Error reading from %1: %2").arg(name, dev->errorString());
        break;
    case dfupkg::DataError::NotDataPackage:
        msg = tr("File %1 is not a data package").arg(name);
        break;
    case dfupkg::DataError::NoBlockData:
        msg = tr("Corrupted package - no data");
        break;
    case dfupkg::DataError::NoEntries:
        msg = tr("No data in the package");
        break;
    case dfupkg::DataError::IndexMissing:
        msg = tr("File %1 is corrupted (data missing)").arg(name);
        break;
    case dfupkg::DataError::EntryDataMissing:
        msg = tr("File %1 is corrupted (entry data missing)").arg(name);
        break;
    }
    if (error)
        *error = msg;
    return false;
}

bool hiddfu_worker::write_data_package(QIODevice *dev, const QString &text, const QList<PackageEntry> &entries)
{
    dev->write(dfupkg::dataPackageHeader(text, entries));
    return true;
}
