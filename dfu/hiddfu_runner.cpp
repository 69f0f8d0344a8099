#include "hiddfu_runner.h"

#include "dfuerrortext.h"
#include "hiddfu_uart_worker.h"
#include "hiddfu_usb_worker.h"
#include "hiddfu_worker.h"

#include <atomic>

namespace {

std::atomic<int> terminated{0};

// The orderly stop: the worker's command ends at its next step, the queued
// quit follows it. This covers a command that is in the middle of one
// device transfer with its full time-out.
constexpr int StopWaitMs = 6000;

} // namespace

int hiddfu_runner::terminations()
{
    return terminated.load();
}

hiddfu_runner::hiddfu_runner(Mode mode, QObject *parent) : QObject(parent), m_mode(mode)
{
    registerDFUStatusType();
    qRegisterMetaType<dfu::Command>("dfu::Command");
    qRegisterMetaType<dfu::Error>("dfu::Error");
    if (mode == UART)
        m_worker = new hiddfu_uart_worker();
    else
        m_worker = new hiddfu_usb_worker();
    m_worker->moveToThread(&m_thread);

    // The worker's signals cross to this thread through the mailbox, in the
    // order they were emitted; the worker only appends to it. Its finished()
    // stays behind: the typed end carries the same, and done() gives both.
    WorkerMailbox *box = &m_mailbox;
    hiddfu_worker *w = m_worker;
    const auto direct = Qt::DirectConnection;
    connect(
        w, &hiddfu_worker::progress, box, [box](int value) { box->postProgress(value); }, direct);
    connect(
        w, &hiddfu_worker::info, box, [box](int type, QVariant param) { box->postInfo(type, param); }, direct);
    connect(
        w, &hiddfu_worker::error, box, [box](int code, QVariant param) { box->postError(code, param); }, direct);
    connect(
        w, &hiddfu_worker::stageChanged, box, [box](const QString &t) { box->postStage(t); }, direct);
    connect(
        w, &hiddfu_worker::statusRead, box, [box](const DFUStatus &st) { box->postStatus(st); }, direct);
    connect(
        w, &hiddfu_worker::notice, box, [box](const QString &t) { box->postNotice(t); }, direct);
    connect(
        w, &hiddfu_worker::nonFatal, box, [box](const QString &t) { box->postNonFatal(t); }, direct);
    connect(
        w, &hiddfu_worker::deviceFound, box, [box](const QString &t) { box->postDevice(t); }, direct);
    connect(
        w, &hiddfu_worker::deviceDescription, box, [box](const QString &t) { box->postDeviceDescription(t); }, direct);
    connect(
        w, &hiddfu_worker::packageDescription, box, [box](const QString &t) { box->postPackageDescription(t); },
        direct);
    connect(
        w, &hiddfu_worker::failed, box, [box](dfu::Error code, const QString &t) { box->postFailure(code, t); },
        direct);
    connect(
        w, &hiddfu_worker::commandFinished, box,
        [box](hiddfu_worker::Commands cmd, bool ok) { box->postEnd(int(cmd), ok); }, direct);

    connect(box, &WorkerMailbox::progress, this, &hiddfu_runner::progress);
    connect(box, &WorkerMailbox::info, this, &hiddfu_runner::info);
    connect(box, &WorkerMailbox::error, this, &hiddfu_runner::error);
    connect(box, &WorkerMailbox::stageChanged, this, &hiddfu_runner::stageChanged);
    connect(box, &WorkerMailbox::statusRead, this, &hiddfu_runner::statusRead);
    connect(box, &WorkerMailbox::notice, this, &hiddfu_runner::notice);
    // A non-fatal error is an event of the log, never a failure.
    connect(box, &WorkerMailbox::nonFatal, this,
            [this](const QString &detail) { emit notice(dfuErrorText(int(dfu::Error::NonFatal), detail)); });
    connect(box, &WorkerMailbox::deviceFound, this, &hiddfu_runner::deviceFound);
    connect(box, &WorkerMailbox::deviceDescription, this, &hiddfu_runner::deviceDescription);
    connect(box, &WorkerMailbox::packageDescription, this, &hiddfu_runner::packageDescription);
    connect(box, &WorkerMailbox::failed, this, &hiddfu_runner::failed);
    connect(box, &WorkerMailbox::ended, this, &hiddfu_runner::done);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);

    m_thread.start(QThread::InheritPriority);
}

hiddfu_runner::~hiddfu_runner()
{
    // An owner that forgot abort() still gets the orderly stop; terminating
    // a thread that runs Qt code is only for one that would not end.
    abort();
    if (m_thread.isRunning()) {
        ++terminated;
        m_thread.terminate();
        m_thread.wait();
    }
    m_worker = nullptr;
}

template <typename Call> bool hiddfu_runner::invoke(Call call)
{
    if (m_stopped || !m_worker)
        return false;
    hiddfu_worker *worker = m_worker;
    const bool ok = QMetaObject::invokeMethod(
        worker, [worker, call] { call(worker); }, Qt::QueuedConnection);
    if (ok)
        m_busy = true;
    return ok;
}

void hiddfu_runner::raise(int code, const QString &text)
{
    emit failed(dfu::Error(code), text);
    emit error(code, text);
}

bool hiddfu_runner::accept()
{
    if (m_stopped || !m_worker)
        return false;
    if (m_busy) {
        raise(hiddfu_worker::ERR_COMM, tr("Busy"));
        return false;
    }
    return true;
}

void hiddfu_runner::endAtOnce(int cmd)
{
    emit commandFinished(dfu::Command(cmd), false);
    emit result(cmd, false);
}

bool hiddfu_runner::setup(const QVariantMap &params)
{
    if (!accept())
        return false;
    if (m_connected) {
        raise(hiddfu_worker::ERR_COMM, tr("Already connected to a device"));
        endAtOnce(hiddfu_worker::Setup);
        return true;
    }
    return invoke([params](hiddfu_worker *w) { w->setup(params); });
}

bool hiddfu_runner::connectDevice(const dfu::Target &target)
{
    QVariantMap params;
    if (m_mode == USB) {
        params.insert(QStringLiteral("products"), target.products);
        if (!target.serial.isEmpty())
            params.insert(QStringLiteral("serial"), target.serial);
        if (!target.path.isEmpty())
            params.insert(QStringLiteral("path"), target.path);
    } else {
        params.insert(QStringLiteral("port"), target.port);
        params.insert(QStringLiteral("baudrate"), target.baudrate);
        params.insert(QStringLiteral("address"), target.address);
        if (!target.line.isEmpty())
            params.insert(QStringLiteral("line"), target.line);
    }
    return setup(params);
}

bool hiddfu_runner::readStatus()
{
    return accept() && invoke([](hiddfu_worker *w) { w->getstatus(); });
}

bool hiddfu_runner::readInfo()
{
    return accept() && invoke([](hiddfu_worker *w) { w->getinfo(); });
}

bool hiddfu_runner::checkPackage(const QString &file)
{
    return accept() && invoke([file](hiddfu_worker *w) { w->checkfw(file); });
}

bool hiddfu_runner::flashPackage(const QString &file)
{
    return accept() && invoke([file](hiddfu_worker *w) { w->flash(file); });
}

bool hiddfu_runner::reboot(dfu::RebootKind kind)
{
    const int k = int(kind);
    return accept() && invoke([k](hiddfu_worker *w) { w->reboot(k); });
}

bool hiddfu_runner::eraseConfigStorage()
{
    return accept() && invoke([](hiddfu_worker *w) { w->eeprom_erase(); });
}

void hiddfu_runner::cancel()
{
    if (m_busy && m_worker)
        m_worker->requestCancel();
}

void hiddfu_runner::exec(int command)
{
    exec(command, QVariantMap());
}

void hiddfu_runner::exec(int command, QVariantMap params)
{
    // A stopped runner takes no command and says nothing, busy or not.
    if (m_stopped)
        return;
    if (m_busy) {
        raise(hiddfu_worker::ERR_COMM, tr("Busy"));
        return;
    }
    switch (command) {
    case hiddfu_worker::Setup:
        // The map goes to the worker as it is.
        setup(params);
        return;
    case hiddfu_worker::Status:
        readStatus();
        return;
    case hiddfu_worker::Info:
        readInfo();
        return;
    case hiddfu_worker::EraseEEPROM:
        eraseConfigStorage();
        return;
    case hiddfu_worker::CheckFW:
    case hiddfu_worker::Flash:
        if (!params.contains(QStringLiteral("file")))
            break;
        if (command == hiddfu_worker::CheckFW)
            checkPackage(params.value(QStringLiteral("file")).toString());
        else
            flashPackage(params.value(QStringLiteral("file")).toString());
        return;
    case hiddfu_worker::Reboot: {
        if (!params.contains(QStringLiteral("mode")))
            break;
        // Any kind passes through; the device decides what it means.
        const int kind = params.value(QStringLiteral("mode")).toInt();
        if (accept())
            invoke([kind](hiddfu_worker *w) { w->reboot(kind); });
        return;
    }
    default:
        // The storage commands have no worker behind them; they end like
        // every other command, once.
        raise(hiddfu_worker::ERR_COMM, tr("This command is not supported"));
        break;
    }
    endAtOnce(command);
}

void hiddfu_runner::abort()
{
    if (m_stopped)
        return;
    m_stopped = true;
    if (m_worker) {
        // Seen by the running command at its next step, even one that never
        // pauses because the device answers at once.
        m_worker->requestStop();
        QMetaObject::invokeMethod(m_worker, "abort", Qt::QueuedConnection);
    }
    m_thread.quit();
    m_thread.wait(StopWaitMs);
}

void hiddfu_runner::done(int cmd, bool status)
{
    m_busy = false;
    if (m_worker)
        m_worker->clearCancel();
    if (cmd == hiddfu_worker::Setup)
        m_connected = status;
    // The typed face first: its clients (the window) see a command end
    // before anyone who watches the numbered one.
    emit commandFinished(dfu::Command(cmd), status);
    emit result(cmd, status);
}
