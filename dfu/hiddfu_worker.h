#pragma once

#include "dfupackage.h"
#include "dfustatus.h"
#include "flashtransport.h"
#include "outcome.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <atomic>

class QEventLoop;
class QFile;
class QIODevice;

// Percentage of an image of length bytes of which written have been
// stored, rounded half up.
int flash_percent(quint64 written, quint32 length);

// Pauses the calling thread for ms milliseconds while its events (queued
// calls such as abort()) keep being delivered.
void pauseWithEvents(int ms);

// Why the running command must end, in one word that the runner's thread
// may set while the worker's reads it. An abort (the abort() slot) lasts
// until the next flash starts; a cancel ends the running command only and
// lasts until it is lowered; a stop is final.
class StopFlag
{
public:
    enum Reason { Abort = 1, Cancel = 2, Stop = 4 };
    void raise(Reason reason) { m_reasons.fetch_or(reason); }
    void lower(Reason reason) { m_reasons.fetch_and(~int(reason)); }
    // Set for any reason.
    operator bool() const { return m_reasons.load() != 0; }

private:
    std::atomic<int> m_reasons{0};
};

// Performs firmware-update commands against one device from the worker
// thread. Every command started through a slot ends with exactly one
// finished(); the transports provide the device access.
class hiddfu_worker : public QObject
{
    Q_OBJECT
public:
    // The numbered face of dfu::Error: one list of values, so the two
    // cannot drift apart.
    enum Errors {
        ERR_ERASE = int(dfu::Error::Erase),
        ERR_COMM_NONF = int(dfu::Error::NonFatal),
        ERR_COMM = int(dfu::Error::Communication),
        ERR_READ = int(dfu::Error::FileRead),
        ERR_FLASH = int(dfu::Error::Flash),
        ERR_DFU = int(dfu::Error::Package)
    };
    Q_ENUM(Errors)
    // A fixed underlying type, because a client may hand in any number and is
    // told it is not supported: every int must be a valid value then.
    enum Commands : int {
        Setup = 0,
        Status = 1,
        Info = 2,
        CheckFW = 3,
        Flash = 4,
        FlashStor = 5,
        ReadStor = 6,
        EraseStor = 7,
        EraseEEPROM = 8,
        Reboot = 9
    };
    Q_ENUM(Commands)
    enum IType { ISerial = 0, INotify = 1, IStatus = 2, IDescr = 3, IDfuDescr = 4 };
    Q_ENUM(IType)

    explicit hiddfu_worker(QObject *parent = nullptr);
    ~hiddfu_worker() override;

    // Thread-safe, called directly from the runner's thread, so that they
    // reach a command that never returns to the event loop. A stop is
    // final: the running command ends at its next step and every later
    // one at its first. A cancel ends the running command only and lasts
    // until clearCancel().
    void requestStop();
    void requestCancel();
    void clearCancel();

    // The longest an erase may keep the device busy before the command gives
    // up on it: 10 s, and 30 s more for every MiB erased (40 s for 1 MiB).
    // Real bootloaders erase a 1 MiB area in well under 20 s; one that is
    // still busy after this never ends, and polling it for ever would hang
    // the program with the old firmware possibly gone.
    static int eraseLimitMs(quint64 erasedBytes);
    // Replaces that limit for every later erase (ms > 0; 0 restores the
    // derived one), so that a test need not wait for it. Thread-safe.
    void setEraseLimit(int ms);
    // The same for the wait until a block is stored (10 s).
    void setBlockLimit(int ms);
    // Scales every pause of the worker (percent; 100 = the device's real
    // timing, 0 = no pause at all), for a driver that answers at once such
    // as a fuzzer. Thread-safe.
    void setPauseScale(int percent);

signals:
    // The numbered face (progress is shared by both): every signal below
    // also comes out of one of these, just after it, with the numbers and
    // params the runner's clients have always seen.
    void progress(int val);
    void error(int code, QVariant param);
    void info(int type, QVariant param);
    void finished(int cmd, bool status);

    // The typed face.
    void stageChanged(const QString &text); // "Erasing...", "Flashing..."
    void statusRead(const DFUStatus &status);
    void notice(const QString &text);
    // The flash goes on after it; detail is the numbered error's param.
    void nonFatal(const QString &detail);
    void deviceFound(const QString &name);
    void deviceDescription(const QString &text);
    void packageDescription(const QString &text);
    // Fatal errors only, each followed (at once or after a second line of
    // the same failure) by the command's end.
    void failed(dfu::Error code, const QString &text);
    void commandFinished(hiddfu_worker::Commands command, bool success);

public slots:
    virtual void setup(QVariantMap params) = 0;
    virtual void getstatus() = 0;
    virtual void getinfo() = 0;
    virtual void checkfw(QString file);
    virtual void flash(QString source) = 0;
    virtual void reboot(int kind) = 0;
    virtual void eeprom_erase() = 0;
    virtual void abort();

protected:
    // Runs one command: body returns its outcome, and this is where every
    // command ends: the payload of a success is reported, a failure's
    // error is emitted once, and then exactly one finished.
    template <typename Body> void run(Commands cmd, Body body)
    {
        const auto outcome = body();
        if (outcome)
            deliver(outcome.value());
        conclude(cmd, outcome ? nullptr : &outcome.failure());
    }
    void deliver(const dfu::Done &) {}
    void deliver(const DFUStatus &status);
    void deliver(const dfu::Description &description);

    // Both faces of one event.
    void say_stage(const QString &text);
    void say_notice(const QString &text);
    void say_non_fatal(const QString &detail);
    void say_package(const QString &description);

    bool read_fw_header(QIODevice *dev, QString *descr, QString *error);
    bool read_data_package(QIODevice *dev, QString *text, QList<PackageEntry> *entries, QString *error);
    bool write_data_package(QIODevice *dev, const QString &text, const QList<PackageEntry> &entries);
    virtual bool get_dfu_status(DFUStatus *status) = 0;
    virtual bool report_device(const QString &name);

    // The shared checks, as outcomes for the command bodies.
    dfu::Step ready();
    dfu::Step package_fits(QFile *file);
    // Whether the image after the header (file at its start) fits into the
    // device's free space.
    dfu::Step check_capacity(QFile *file);
    // The wait until the device is idle at address; a cancel is a quiet failure.
    dfu::Step reach_address(DFUStatus *status, int address, int timeout_ms);

    // The same checks with their old contract, ended where a caller that
    // is not a command body needs them: check_ready ends cmd on false;
    // check_package and wait_status have said why.
    bool check_ready(int cmd);
    bool check_package(QFile *file);
    bool wait_status(DFUStatus *status, int address, int timeout_ms);

    // The start of every flash: the connection, the file, the package
    // against the device, the device idle. On success file is open at the
    // first image byte and length holds the image size.
    dfu::Step open_package(bool connected, const QString &source, QFile *file, quint32 *length);
    // How a flash sequence ended well: the whole image is stored, or the
    // transport gave up before anything of its own was finished and another
    // one may start again from its erase.
    enum class Flashed { Whole, HandedOver };
    // The flash sequence: erase, the body from the second block on, then
    // the first block last, each confirmed by the device, with progress.
    dfu::Outcome<Flashed> flash_image(FlashTransport &transport, QIODevice *file, qint64 offset, quint32 length);
    // The wait after an erase command (of the firmware or of the
    // configuration storage) until flags bit 0 clears, with a dot of
    // progress per poll, bounded by eraseLimitMs(erasedBytes).
    dfu::Step erase_wait(int cmd, int settleMs, bool abortedText, dfu::Error errorCode, const QString &errorText,
                         quint64 erasedBytes);
    // An abort, a cancel or a stop has been asked for.
    bool cancelled() const;
    // pauseWithEvents(), ended early by a cancel or a stop.
    void pause(int ms);
    // Called in the worker's thread when a cancel or a stop arrives: a
    // transport ends the waits of its own that would outlast a pause.
    virtual void wake_transport() {}

    // The one flag every wait and loop looks at.
    StopFlag aborted;

private:
    // Every failure's error lines, both faces.
    void say(const dfu::Failure &failure);
    // The one place a command ends.
    void conclude(Commands cmd, const dfu::Failure *failure);
    enum class Reach { Reached, Cancelled, NoStatus, DeviceError, TimedOut };
    Reach poll_address(DFUStatus *status, int address, int timeout_ms);
    // Why the device did not arrive, if it did not.
    static dfu::Step explain(Reach reach);
    enum class Confirmed { Yes, HandOver };
    dfu::Outcome<Confirmed> confirm_block(const FlashTransport::Style &style, DFUStatus *st, int address, int percent,
                                          bool last);
    dfu::Outcome<Confirmed> confirm_at_address(DFUStatus *st, int address, int percent);
    dfu::Outcome<Confirmed> confirm_when_idle(const FlashTransport::Style &style, DFUStatus *st, int percent,
                                              bool last);
    static QString stopped_text(int percent, const DFUStatus &st);
    // One flash sequence under way, and its phases.
    struct FlashRun;
    dfu::Step flash_erase(FlashRun &run);
    dfu::Outcome<Confirmed> flash_body(FlashRun &run);
    dfu::Outcome<Confirmed> flash_first_block(FlashRun &run);
    dfu::Step read_block(FlashRun &run);
    dfu::Step seek_to(FlashRun &run, qint64 position);
    dfu::Step to_address(FlashRun &run, quint32 address);
    // Sends the block read last and waits until the device has stored it.
    dfu::Outcome<Confirmed> send_block(FlashRun &run, int next, bool last);
    void wake();

    std::atomic<int> m_eraseLimit{0};
    std::atomic<int> m_blockLimit{0};
    std::atomic<int> m_pauseScale{100};
    // Bytes for an image on the device, as the last package check read it.
    quint32 m_capacity = 0;
    QPointer<QEventLoop> m_pauseLoop;
};
