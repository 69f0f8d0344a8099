#pragma once

#include "dfutypes.h"
#include "hiddfu_runner.h"
#include "hiddfu_worker.h"

#include <QObject>
#include <QStringList>

#include <functional>

class FlashProgress;

// One bootloader reached through the update runner, with every command
// waited for in a local event loop, as a script wants it: run, then look at
// the outcome. Errors come in the updater's words.
class DfuLink : public QObject
{
    Q_OBJECT
public:
    // The engine's target (serial and path pick one USB bootloader among
    // several; port, baudrate, address and the line settings, read once,
    // name one on RS485, and the settings store is not written), with the
    // worker that reaches it. The product strings are the bootloaders'.
    struct Target : dfu::Target
    {
        hiddfu_runner::Mode mode = hiddfu_runner::USB;
    };

    explicit DfuLink(const Target &target, QObject *parent = nullptr);
    ~DfuLink() override;

    // Searches as the updater does (bootloadersearch.h).
    bool connectDevice();
    bool readStatus(DFUStatus *status);
    bool readDescription(QString *description);
    // Checks the package against the device; *description is the package's.
    bool checkPackage(const QString &file, QString *description);
    // The erase and the write, with the progress shown on progress.
    bool flash(const QString &file, FlashProgress *progress);
    bool launch();
    bool eraseConfigStorage();

    const Target &target() const { return m_target; }
    QString deviceName() const { return m_deviceName; }
    // The status the bootloader last reported (its free space among it).
    DFUStatus lastStatus() const { return m_status; }
    // Every error of the last command, in order, one bounded line each.
    QStringList errors() const { return m_errors; }
    // The first of them, or fallback when the device gave none.
    QString firstError(const QString &fallback) const;
    // True when the last error was a package problem rather than a device one.
    bool packageRefused() const { return m_packageRefused; }
    bool interrupted() const { return m_interrupted; }
    // Whether the last flash got as far as the erase.
    bool eraseStarted() const { return m_eraseStarted; }

private:
    // Starts a command with begin and waits for its end.
    bool run(dfu::Command command, const std::function<bool()> &begin);
    void onFailed(dfu::Error code, const QString &message);
    void onProgress(int value);

    Target m_target;
    hiddfu_runner *m_runner = nullptr;
    FlashProgress *m_progress = nullptr;
    QString m_deviceName;
    QString m_description;
    QString m_packageDescription;
    DFUStatus m_status;
    QStringList m_errors;
    bool m_packageRefused = false;
    bool m_interrupted = false;
    bool m_eraseStarted = false;
};
