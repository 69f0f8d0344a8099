/*
 * Turns the asynchronous update runner into blocking calls that return success or failure. Each
 * command goes through run(), which starts it and spins a local event loop until the runner
 * reports that command's end. Meanwhile the runner's signals fill members (name, status,
 * descriptions, errors), and the public methods copy their results from there. Errors last until
 * the next command starts, while an interrupt is remembered for the life of the object.
 */
#include "dfulink.h"

#include "bootloaderproducts.h"
#include "bootloadersearch.h"
#include "clicore.h"
#include "dfuerrortext.h"
#include "interrupt.h"
#include "progress.h"

#include <QEventLoop>
#include <QTimer>

// The connections stay for the life of the link, so answers land in members whichever command
// asked for them. The handlers for stages, notices and progress do nothing unless flash() has set
// m_progress.
DfuLink::DfuLink(const Target &target, QObject *parent) : QObject(parent), m_target(target)
{
    m_runner = new hiddfu_runner(target.mode, this);
    connect(m_runner, &hiddfu_runner::deviceFound, this, [this](const QString &name) { m_deviceName = name; });
    connect(m_runner, &hiddfu_runner::statusRead, this, [this](const DFUStatus &st) { m_status = st; });
    connect(m_runner, &hiddfu_runner::deviceDescription, this, [this](const QString &t) { m_description = t; });
    connect(m_runner, &hiddfu_runner::packageDescription, this, [this](const QString &t) { m_packageDescription = t; });
    // The first stage a flash announces is its erase.
    connect(m_runner, &hiddfu_runner::stageChanged, this, [this](const QString &text) {
        if (!m_progress)
            return;
        m_eraseStarted = true;
        m_progress->stage(text);
    });
    // Notices of a flash (the fast path given up for the reports, a
    // non-fatal error) are worth a line; the others repeat what the command
    // says itself.
    connect(m_runner, &hiddfu_runner::notice, this, [this](const QString &text) {
        if (!m_progress)
            return;
        m_progress->finish();
        cli::err(cli::shown(text));
    });
    connect(m_runner, &hiddfu_runner::failed, this, &DfuLink::onFailed);
    connect(m_runner, &hiddfu_runner::progress, this, &DfuLink::onProgress);
}

// The runner is a child object that Qt deletes only after the members are gone, so it is stopped
// here, while the members its handlers use still exist.
DfuLink::~DfuLink()
{
    m_runner->abort();
}

bool DfuLink::run(dfu::Command command, const std::function<bool()> &begin)
{
    m_errors.clear();
    m_packageRefused = false;
    if (Interrupt::instance()->happened()) {
        m_interrupted = true;
        return false;
    }
    bool outcome = false;
    bool ended = false;
    QEventLoop loop;
    // Connected before begin() runs, so that a command ending within begin() is noticed too. The
    // end of some other command is ignored.
    const auto finished = connect(m_runner, &hiddfu_runner::commandFinished, &loop, [&](dfu::Command cmd, bool ok) {
        if (cmd != command)
            return;
        outcome = ok;
        ended = true;
        loop.quit();
    });
    // Ctrl+C: the command ends at its next step (a block, a poll) and still
    // reports its end, so the device is never left in the middle of a transfer.
    const auto interrupt = connect(Interrupt::instance(), &Interrupt::interrupted, &loop, [&] {
        m_interrupted = true;
        m_runner->cancel();
    });
    if (!begin())
        ended = true;
    // A quit() issued before exec() would be lost and the loop would wait for good; the flag
    // covers a command that has already ended or never started.
    if (!ended)
        loop.exec();
    disconnect(finished);
    disconnect(interrupt);
    // An interrupted command counts as failed even if the runner reports success.
    return outcome && !m_interrupted;
}

// Only the search target gets the product names; m_target stays as the caller gave it. The pause
// comes between attempts, not before the first. Ctrl+C during a pause merely cuts it short: the
// run() that follows sees the interrupt, records it and returns false without starting a search.
// As run() clears the errors, those left after a failure belong to the last attempt.
bool DfuLink::connectDevice()
{
    dfu::Target target = m_target;
    if (m_target.mode == hiddfu_runner::USB)
        target.products = bootloaderProductNames();
    for (int attempt = 0; attempt < dfu::kSearchAttempts; ++attempt) {
        if (attempt > 0) {
            QEventLoop pause;
            QTimer::singleShot(dfu::kSearchInterval, &pause, &QEventLoop::quit);
            connect(Interrupt::instance(), &Interrupt::interrupted, &pause, &QEventLoop::quit);
            pause.exec();
        }
        if (run(dfu::Command::Setup, [&] { return m_runner->connectDevice(target); }))
            return true;
        if (m_interrupted)
            return false;
        // A bootloader that is still starting (after the fan emulator's
        // hand-over) takes a few attempts; say why nothing happens meanwhile.
        if (attempt == 0)
            cli::note(QCoreApplication::translate("HIDDfu", "Search DFU Devices") + QStringLiteral("..."));
    }
    return false;
}

bool DfuLink::readStatus(DFUStatus *status)
{
    if (!run(dfu::Command::Status, [this] { return m_runner->readStatus(); }))
        return false;
    *status = m_status;
    return true;
}

bool DfuLink::readDescription(QString *description)
{
    if (!run(dfu::Command::Info, [this] { return m_runner->readInfo(); }))
        return false;
    *description = m_description;
    return true;
}

bool DfuLink::checkPackage(const QString &file, QString *description)
{
    // Cleared first, or a check that fails early would hand back the description of a package
    // checked before. Unlike the other reads, this one sets *description on failure too.
    m_packageDescription.clear();
    const bool ok = run(dfu::Command::CheckFW, [&] { return m_runner->checkPackage(file); });
    *description = m_packageDescription;
    return ok;
}

bool DfuLink::flash(const QString &file, FlashProgress *progress)
{
    m_progress = progress;
    m_eraseStarted = false;
    const bool ok = run(dfu::Command::Flash, [&] { return m_runner->flashPackage(file); });
    // Reached on failure as well, so the display is closed before the caller prints an error.
    // Clearing m_progress then silences the handlers for later commands.
    if (m_progress)
        m_progress->finish();
    m_progress = nullptr;
    return ok;
}

bool DfuLink::launch()
{
    return run(dfu::Command::Reboot, [this] { return m_runner->reboot(dfu::RebootKind::LaunchFirmware); });
}

bool DfuLink::eraseConfigStorage()
{
    return run(dfu::Command::EraseEEPROM, [this] { return m_runner->eraseConfigStorage(); });
}

QString DfuLink::firstError(const QString &fallback) const
{
    return m_errors.isEmpty() ? fallback : m_errors.first();
}

void DfuLink::onFailed(dfu::Error code, const QString &message)
{
    const QString text = cli::shown(dfuErrorText(int(code), message));
    // One package error is enough: a later error of the same command does not clear the flag, only
    // the next run() does.
    if (code == dfu::Error::Package)
        m_packageRefused = true;
    m_errors << text;
}

void DfuLink::onProgress(int value)
{
    if (!m_progress)
        return;
    // A negative value stands for the erase, which has no percentage to show.
    if (value < 0) {
        m_progress->erasing();
        return;
    }
    m_progress->update(value);
}
