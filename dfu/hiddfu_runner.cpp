#include "hiddfu_runner.h"

#include "hiddfu_uart_worker.h"
#include "hiddfu_usb_worker.h"
#include "hiddfu_worker.h"

hiddfu_runner::hiddfu_runner(Mode mode, QObject *parent) : QObject(parent), m_mode(mode)
{
    if (mode == UART)
        m_worker = new hiddfu_uart_worker();
    else
        m_worker = new hiddfu_usb_worker();
    m_worker->moveToThread(&m_thread);

    connect(m_worker, &hiddfu_worker::finished, this, &hiddfu_runner::done, Qt::QueuedConnection);
    connect(m_worker, &hiddfu_worker::info, this, &hiddfu_runner::info, Qt::QueuedConnection);
    connect(m_worker, &hiddfu_worker::error, this, &hiddfu_runner::error, Qt::QueuedConnection);
    connect(m_worker, &hiddfu_worker::progress, this, &hiddfu_runner::progress, Qt::QueuedConnection);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(&m_thread, &QThread::finished, this, &hiddfu_runner::threadFinished);

    m_thread.start(QThread::InheritPriority);
}

hiddfu_runner::~hiddfu_runner()
{
    // An owner that forgot abort() still gets the orderly stop; terminating
    // a thread that runs Qt code is only for one that would not end.
    abort();
    if (m_thread.isRunning()) {
        m_thread.terminate();
        m_thread.wait();
    }
    m_worker = nullptr;
}

void hiddfu_runner::exec(int command)
{
    exec(command, QVariantMap());
}

bool hiddfu_runner::invoke(const char *slot, QGenericArgument arg)
{
    if (m_stopped || !m_worker)
        return false;
    const bool ok = QMetaObject::invokeMethod(m_worker, slot, Qt::QueuedConnection, arg);
    if (ok)
        m_busy = true;
    return ok;
}

void hiddfu_runner::exec(int command, QVariantMap params)
{
    if (m_busy) {
        emit error(hiddfu_worker::ERR_COMM, tr("Busy"));
        return;
    }
    switch (command) {
    case hiddfu_worker::Setup:
        if (m_connected) {
            emit error(hiddfu_worker::ERR_COMM, tr("Already connected to a device"));
            emit result(command, false);
            return;
        }
        invoke("setup", Q_ARG(QVariantMap, params));
        break;
    case hiddfu_worker::Status:
        invoke("getstatus");
        break;
    case hiddfu_worker::Info:
        invoke("getinfo");
        break;
    case hiddfu_worker::EraseEEPROM:
        invoke("eeprom_erase");
        break;
    case hiddfu_worker::CheckFW:
    case hiddfu_worker::Flash: {
        if (!params.contains(QStringLiteral("file"))) {
            emit result(command, false);
            return;
        }
        const QString file = params.value(QStringLiteral("file")).toString();
        invoke(command == hiddfu_worker::CheckFW ? "checkfw" : "flash", Q_ARG(QString, file));
        break;
    }
    case hiddfu_worker::Reboot: {
        if (!params.contains(QStringLiteral("mode"))) {
            emit result(command, false);
            return;
        }
        const int kind = params.value(QStringLiteral("mode")).toInt();
        invoke("reboot", Q_ARG(int, kind));
        break;
    }
    default:
        // The storage commands have no worker behind them.
        break;
    }
}

void hiddfu_runner::abort()
{
    if (m_stopped)
        return;
    m_stopped = true;
    if (m_busy && m_worker) {
        QMetaObject::invokeMethod(m_worker, "abort", Qt::QueuedConnection);
        // Queued behind the abort, so the running command first sees its flag
        // at the next pause; after that every pause returns at once and the
        // command winds down instead of keeping the window waiting.
        QThread *thread = &m_thread;
        QMetaObject::invokeMethod(
            m_worker, [thread] { thread->quit(); }, Qt::QueuedConnection);
        m_thread.wait(1000);
    }
    if (m_thread.isRunning()) {
        m_thread.quit();
        m_thread.wait(100);
    }
}

void hiddfu_runner::done(int cmd, bool status)
{
    m_busy = false;
    if (cmd == hiddfu_worker::Setup)
        m_connected = status;
    emit result(cmd, status);
}

void hiddfu_runner::threadFinished() {}
