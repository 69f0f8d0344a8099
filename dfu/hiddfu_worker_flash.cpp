// The flash sequence, once for every transport: the checks before anything
// is erased, the erase and its wait, the body from the second block on, the
// first block last (so that an interrupted flash never leaves a startable
// image), each block confirmed by the device, and the progress.
#include "hiddfu_worker.h"
#include "regularfile.h"
#include "tracelog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {
// Milliseconds allowed for the device to report an awaited address, both after setting it and when
// a block is confirmed by address.
constexpr int StepTimeout = 1000;
// A block is stored in milliseconds; a device still writing one after this
// long never ends, and would hold the flash for ever.
constexpr int BlockLimitMs = 10000;
} // namespace

int flash_percent(quint64 written, quint32 length)
{
    // An empty image counts as complete, which also avoids dividing by zero. Example: 248 of 1000
    // bytes is 24.8; adding 0.5 gives 25.3, floored to 25.
    return length ? int(std::floor(double(written) * 100.0 / double(length) + 0.5)) : 100;
}

// State handed from phase to phase of one flash sequence. The transport and the file are borrowed,
// so both must outlive the run.
struct hiddfu_worker::FlashRun
{
    FlashRun(FlashTransport &transport, QIODevice *file, qint64 offset, quint32 length)
        : transport(transport), style(transport.style()), file(file), offset(offset), length(length)
    {}

    FlashTransport &transport;
    const FlashTransport::Style style;
    QIODevice *file;
    // File position of the image's first byte: device address a is read from offset + a.
    const qint64 offset;
    const quint32 length;
    // Counts confirmed body blocks only. The first block is never added, so flash_image() emits
    // the final 100 itself.
    quint64 written = 0;
    // Nothing stored by this transport yet.
    bool first = true;
    // Last status read from the device; stopped_text() takes the error from it when a block fails.
    DFUStatus st;
    QByteArray chunk;

    int block() const { return style.blockSize; }
    int percent() const { return flash_percent(written, length); }
};

// The steps run from the connection to the device's readiness, and the first failure ends them.
// The length is what remains behind the file position that package_fits() leaves, so nothing may
// move the file in between.
dfu::Step hiddfu_worker::open_package(bool connected, const QString &source, QFile *file, quint32 *length)
{
    if (!connected)
        return dfu::Failure(dfu::Error::Communication, tr("No active connection"));
    // Drops an abort left from before, which would end this flash at its first check. A cancel or
    // a stop stays raised.
    aborted.lower(StopFlag::Abort);
    file->setFileName(source);
    QString why;
    if (!regularfile::openForReading(*file, &why))
        return dfu::Failure(dfu::Error::Communication, tr("Cannot read from %1: %2").arg(source, why));
    // The package check says what is wrong with the package: one error.
    const dfu::Step fits = package_fits(file);
    if (!fits)
        return fits;
    const dfu::Step idle = ready();
    if (!idle)
        return idle;
    *length = quint32(file->size() - file->pos());
    return dfu::done();
}

int hiddfu_worker::eraseLimitMs(quint64 erasedBytes)
{
    // Rounds up to whole KiB at 30 ms each: 1 MiB gives 10000 + 1024 * 30 = 40720 ms. The cap at 4
    // GiB keeps the result, at most 125839120, within an int.
    const quint64 kib = (qMin<quint64>(erasedBytes, 1ull << 32) + 1023) / 1024;
    return int(10000 + kib * 30);
}

void hiddfu_worker::setEraseLimit(int ms)
{
    // A negative value becomes 0, which erase_wait() takes as no override.
    m_eraseLimit = qMax(ms, 0);
}

void hiddfu_worker::setBlockLimit(int ms)
{
    m_blockLimit = qMax(ms, 0);
}

// Polls until the device reports an error, finishes, or runs out of time. abortedText chooses how
// a cancel is reported: as "aborted" at the top of a round, or as a failed GET_STATUS without
// asking the device again.
dfu::Step hiddfu_worker::erase_wait(int cmd, int settleMs, bool abortedText, dfu::Error errorCode,
                                    const QString &errorText, quint64 erasedBytes)
{
    // Started before the settling pause, so that pause counts towards the limit.
    QElapsedTimer since;
    since.start();
    const int limit = m_eraseLimit > 0 ? m_eraseLimit.load() : eraseLimitMs(erasedBytes);
    say_stage(tr("Erasing") + QStringLiteral("..."));
    if (settleMs > 0)
        pause(settleMs);
    for (;;) {
        if (abortedText && cancelled())
            return dfu::Failure(dfu::Error::Communication, tr("aborted"));
        pause(100);
        emit progress(-1);
        DFUStatus st;
        if ((!abortedText && cancelled()) || !get_dfu_status(&st))
            return dfu::Failure(dfu::Error::Communication, QStringLiteral("GET_STATUS"));
        // Checked before the busy bit, so a refused erase that also clears the bit is not taken
        // for success.
        if (st.status != 0)
            return dfu::Failure(errorCode, errorText);
        if (!(st.flags & 0x01))
            return dfu::done();
        // Tested after the status, so the device is asked at least once and an erase found
        // finished late still succeeds.
        if (since.elapsed() >= limit) {
            // Rounded up to whole seconds: 40720 ms is shown as 41.
            const int seconds = (limit + 999) / 1000;
            if (cmd == Flash)
                return dfu::Failure(dfu::Error::Communication,
                                    tr("The device is still busy erasing after %1 s. The old firmware may be gone: "
                                       "restart the device and flash the firmware again.")
                                        .arg(seconds));
            return dfu::Failure(dfu::Error::Communication,
                                tr("The device is still busy erasing its configuration storage after %1 s. Restart "
                                   "the device and try again.")
                                    .arg(seconds));
        }
    }
}

// Turns the result of a poll into a step. A device error and a timeout read the same here; a
// caller that wants the device's own error must handle DeviceError first, as confirm_at_address()
// does.
dfu::Step hiddfu_worker::explain(Reach reach)
{
    switch (reach) {
    case Reach::Reached:
        break;
    case Reach::Cancelled:
        return dfu::Failure(dfu::Error::Communication, tr("aborted"));
    case Reach::NoStatus:
        return dfu::Failure(dfu::Error::Communication, QStringLiteral("GET_STATUS"));
    case Reach::DeviceError:
    case Reach::TimedOut:
        return dfu::Failure(dfu::Error::Communication, QStringLiteral("SET_ADDRESS"));
    }
    return dfu::done();
}

// percent covers the blocks confirmed before the failing one, since a block is counted only after
// its confirmation.
QString hiddfu_worker::stopped_text(int percent, const DFUStatus &st)
{
    return tr("stopped flashing at %1 - internal error %2").arg(percent).arg(dfu_status_text(st.status));
}

// The style decides what proves a block stored: the device reporting address, or its write-busy
// bit clearing. address matters only to the first way, last only to the second.
dfu::Outcome<hiddfu_worker::Confirmed> hiddfu_worker::confirm_block(const FlashTransport::Style &style, DFUStatus *st,
                                                                    int address, int percent, bool last)
{
    if (style.confirm == FlashTransport::Confirm::AtNextAddress)
        return confirm_at_address(st, address, percent);
    return confirm_when_idle(style, st, percent, last);
}

dfu::Outcome<hiddfu_worker::Confirmed> hiddfu_worker::confirm_at_address(DFUStatus *st, int address, int percent)
{
    const Reach reach = poll_address(st, address, StepTimeout);
    if (reach == Reach::Reached)
        return Confirmed::Yes;
    // The device's own error says more than the address it missed.
    if (reach == Reach::DeviceError)
        return dfu::Failure(dfu::Error::Flash, stopped_text(percent, *st));
    // Reached has returned above, so explain() yields a failure here and failure() is filled.
    return explain(reach).failure();
}

dfu::Outcome<hiddfu_worker::Confirmed> hiddfu_worker::confirm_when_idle(const FlashTransport::Style &style,
                                                                        DFUStatus *st, int percent, bool last)
{
    QElapsedTimer since;
    since.start();
    const int limit = m_blockLimit > 0 ? m_blockLimit.load() : BlockLimitMs;
    for (;;) {
        // The pause comes before each status read, the first included, so even a block stored at
        // once costs one pause.
        pause(50);
        if (cancelled() || !get_dfu_status(st))
            return dfu::Failure(dfu::Error::Communication, QStringLiteral("GET_STATUS"));
        // A device error hands the flash over only if the style allows it and this is not the last
        // block; otherwise it ends the flash.
        if (st->status != 0) {
            if (style.handOverOnDeviceError && !last) {
                // The flash goes on over the other transport: worth a log line.
                say_non_fatal(stopped_text(percent, *st));
                return Confirmed::HandOver;
            }
            return dfu::Failure(dfu::Error::Flash, stopped_text(percent, *st));
        }
        // Bit 1 is the busy mark of a write; erase_wait() watches bit 0 for an erase.
        if (!(st->flags & 0x02))
            return Confirmed::Yes;
        if (since.elapsed() >= limit)
            return dfu::Failure(dfu::Error::Communication,
                                tr("The device is still busy writing after %1 s. The new firmware is incomplete: "
                                   "restart the device and flash the firmware again.")
                                    .arg((limit + 999) / 1000));
    }
}

// Reads at most one block from the current file position. At the end of the file it succeeds with
// an empty chunk, which the caller must check.
dfu::Step hiddfu_worker::read_block(FlashRun &run)
{
    run.chunk.resize(run.block());
    const qint64 n = run.file->read(run.chunk.data(), run.block());
    if (n < 0) {
        run.chunk.clear();
        dfu::Failure failure(dfu::Error::FileRead, run.file->errorString());
        if (run.style.explainReadError)
            return failure.then(dfu::Error::Communication, tr("cannot read the firmware file"));
        return failure;
    }
    // Cut to what was read, so that a short last block is sent without filler. A 600-byte image in
    // blocks of 248 ends with 104 bytes.
    run.chunk.resize(int(n));
    return dfu::done();
}

// A seek that fails would send other bytes than the image's.
dfu::Step hiddfu_worker::seek_to(FlashRun &run, qint64 position)
{
    if (run.file->seek(position))
        return dfu::done();
    dfu::Failure failure(dfu::Error::FileRead, run.file->errorString());
    if (run.style.explainReadError)
        return failure.then(dfu::Error::Communication, tr("cannot read the firmware file"));
    return failure;
}

// writeBlock() is given no address, so the device must be seen at the right one before a block is
// sent.
dfu::Step hiddfu_worker::to_address(FlashRun &run, quint32 address)
{
    const dfu::Step set = run.transport.setAddress(address);
    if (!set)
        return set;
    return explain(poll_address(&run.st, int(address), StepTimeout));
}

// next is the address expected once the block is stored. If the transport hands over by itself,
// its messages are passed on and no confirmation is awaited.
dfu::Outcome<hiddfu_worker::Confirmed> hiddfu_worker::send_block(FlashRun &run, int next, bool last)
{
    const dfu::Outcome<FlashTransport::Sent> sent = run.transport.writeBlock(run.chunk, run.first);
    if (!sent)
        return sent.failure();
    if (sent.value().handOver) {
        if (!sent.value().notice.isEmpty())
            say_notice(sent.value().notice);
        if (!sent.value().nonFatal.isEmpty())
            say_non_fatal(sent.value().nonFatal);
        return Confirmed::HandOver;
    }
    return confirm_block(run.style, &run.st, next, run.percent(), last);
}

dfu::Step hiddfu_worker::flash_erase(FlashRun &run)
{
    qCDebug(lcFlash, "erase %u bytes, blocks of %d", run.length, run.block());
    const dfu::Step erase = run.transport.erase(run.length);
    if (!erase)
        return erase;
    // The time limit must follow what the device really erases. For a 100 KiB image in a 1 MiB
    // area wiped whole, it is derived from 1 MiB. qMax covers a capacity that is unset or smaller
    // than the image.
    const quint64 erased = run.style.erasesWholeArea ? qMax(m_capacity, run.length) : run.length;
    return erase_wait(Flash, run.style.eraseSettleMs, run.style.abortedDuringErase, run.style.eraseErrorCode,
                      run.style.eraseErrorText, erased);
}

// Everything after the first block, block by block.
dfu::Outcome<hiddfu_worker::Confirmed> hiddfu_worker::flash_body(FlashRun &run)
{
    const int block = run.block();
    // An image of one block or less has no body; flash_first_block() writes it all.
    if (run.length <= quint32(block))
        return Confirmed::Yes;
    dfu::Step step = to_address(run, quint32(block));
    if (step)
        step = seek_to(run, run.offset + block);
    if (!step)
        return step.failure();
    int next = block;
    // Runs to the end of the file, not to length, so the image must be the last thing in it. With
    // 1000 bytes in blocks of 248, written goes 248, 496, 744, 752 and progress 25, 50, 74, 75.
    while (!run.file->atEnd()) {
        if (cancelled())
            return dfu::Failure(dfu::Error::Communication, tr("aborted"));
        const dfu::Step read = read_block(run);
        if (!read)
            return read.failure();
        if (run.chunk.isEmpty())
            break;
        // Advances by a full block even if the chunk is short: in that example the last 8 bytes
        // are confirmed at 1240, not 1000.
        next += block;
        const dfu::Outcome<Confirmed> c = send_block(run, next, false);
        if (!c || c.value() != Confirmed::Yes)
            return c;
        run.written += quint64(run.chunk.size());
        emit progress(run.percent());
        run.first = false;
    }
    return Confirmed::Yes;
}

// The first block, written last: only now can the device start the image.
dfu::Outcome<hiddfu_worker::Confirmed> hiddfu_worker::flash_first_block(FlashRun &run)
{
    // Some transports need the body confirmed once more before the address goes back to 0. last is
    // false, so a device error here may still hand over.
    if (run.style.waitBeforeFirstBlock) {
        const dfu::Outcome<Confirmed> c = confirm_block(run.style, &run.st, 0, run.percent(), false);
        if (!c || c.value() != Confirmed::Yes)
            return c;
    }
    qCDebug(lcFlash, "%llu bytes written; now block 0", run.written);
    // The body left both the device and the file at the end, so both must return to the start.
    dfu::Step step = to_address(run, 0);
    if (step)
        step = seek_to(run, run.offset);
    if (step)
        step = read_block(run);
    if (!step)
        return step.failure();
    return send_block(run, run.block(), true);
}

// Runs one whole sequence on one transport. HandedOver is no failure: the caller may start again
// with another transport, from the erase on.
dfu::Outcome<hiddfu_worker::Flashed> hiddfu_worker::flash_image(FlashTransport &transport, QIODevice *file,
                                                                qint64 offset, quint32 length)
{
    FlashRun run(transport, file, offset, length);
    const dfu::Step erased = flash_erase(run);
    if (!erased)
        return erased.failure();

    qCDebug(lcFlash, "erased; writing from block 1 on, block 0 last");
    say_stage(tr("Flashing") + QStringLiteral("..."));
    emit progress(0);
    // The order matters: the body must be stored before block 0 makes the image startable. A
    // failure or a hand-over in the body skips the first block.
    for (auto phase : {&hiddfu_worker::flash_body, &hiddfu_worker::flash_first_block}) {
        const dfu::Outcome<Confirmed> c = (this->*phase)(run);
        if (!c)
            return c.failure();
        if (c.value() == Confirmed::HandOver)
            return Flashed::HandedOver;
    }
    qCDebug(lcFlash, "image of %u bytes written", length);
    emit progress(100);
    return Flashed::Whole;
}
