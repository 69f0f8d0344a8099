// Back from the updater: the console connects again, on its own, to the port
// it left, once the system lists that port again (a fan emulator that was
// flashed starts its new firmware and re-enumerates first).
#include "nvtachra.h"
#include "ui_nvtachra.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTimer>

#include <memory>

namespace {
constexpr int kReconnectIntervalMs = 500;
constexpr int kReconnectAttempts = 20; // ten seconds
} // namespace

void NVTachRA::reconnectWhenListed(const QString &port)
{
    if (port.isEmpty())
        return;
    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("reconnectTimer"));
    timer->setInterval(kReconnectIntervalMs);
    const auto end = [timer] {
        timer->stop();
        timer->deleteLater();
    };
    const auto attempts = std::make_shared<int>(0);
    const auto attempt = [this, timer, port, attempts, end] {
        // Ended already, with the first try still queued.
        if (!timer->isActive())
            return;
        // The user went ahead meanwhile (connected, or is on another page),
        // or the port did not come back: the connection page stays as it is.
        if (isPortOpen() || !isPage(P_Init) || ++*attempts > kReconnectAttempts) {
            end();
            return;
        }
        if (ui->portCombo->findText(port) < 0)
            on_rescanTool_clicked();
        const int index = ui->portCombo->findText(port);
        if (index < 0)
            return;
        end();
        ui->portCombo->setCurrentIndex(index);
        on_connectButton_clicked();
    };
    connect(timer, &QTimer::timeout, this, attempt);
    // A port the user picks, a rescan or a connection of their own is their
    // choice: a later attempt would list the ports anew and take it away.
    connect(ui->portCombo, QOverload<int>::of(&QComboBox::activated), timer, end);
    connect(ui->rescanTool, &QAbstractButton::clicked, timer, end);
    connect(ui->connectButton, &QAbstractButton::clicked, timer, end);
    timer->start();
    // The first try right after the port list is read, not half a second on.
    QMetaObject::invokeMethod(timer, attempt, Qt::QueuedConnection);
}
