#pragma once

#include "hiddfu_worker.h"
#include "uartbootproto.h"

class UARTCommunicator;

// Firmware worker for bootloaders on a UART/RS485 line: identify by
// broadcast or address, status and info requests, erase and block-wise
// image writes (the first block last), configuration erase and restart.
class hiddfu_uart_worker : public hiddfu_worker, private FlashTransport
{
    Q_OBJECT
public:
    explicit hiddfu_uart_worker(QObject *parent = nullptr);
    ~hiddfu_uart_worker() override;

    static constexpr int BlockSize = uartproto::BlockSize;

public slots:
    void setup(QVariantMap params) override;
    void getstatus() override;
    void getinfo() override;
    void flash(QString source) override;
    void reboot(int kind) override;
    void eeprom_erase() override;

protected:
    bool get_dfu_status(DFUStatus *st) override;
    bool report_device(const QString &name) override;
    bool waitMediumFree();
    bool requestReply(uint8_t cmd);
    dfu::Step erase_config_storage(int cmd, int code);
    void wake_transport() override;

private:
    void dropLink();
    dfu::Step connect_to(const QVariantMap &params);
    dfu::Step restart(int kind);
    // The line as the flash sequence sees it.
    Style style() const override;
    dfu::Step erase(quint32 length) override;
    dfu::Step setAddress(quint32 address) override;
    dfu::Outcome<Sent> writeBlock(const QByteArray &block, bool first) override;
    int replyWaitMs() const;
    int identifySlotMs() const;

    UARTCommunicator *link = nullptr;
    bool mediumBusy = false;
};
