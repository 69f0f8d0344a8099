#pragma once

#include "outcome.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What the flash sequence (hiddfu_worker::flash_image) needs of a device
// path: erase, set the write offset, write one block. Status reads go
// through the worker's get_dfu_status(). A transport only returns what
// happened, a failure with its own text among it; the sequence says it.
class FlashTransport
{
public:
    // A block handed to the device, or the transport giving up to another
    // one, with what the log should say about it: a notice, or the detail of
    // a non-fatal error.
    struct Sent
    {
        bool handOver = false;
        QString notice;
        QString nonFatal;

        static Sent stored() { return Sent(); }
        static Sent handOverWithNotice(const QString &text)
        {
            Sent s;
            s.handOver = true;
            s.notice = text;
            return s;
        }
        static Sent handOverNonFatal(const QString &detail)
        {
            Sent s;
            s.handOver = true;
            s.nonFatal = detail;
            return s;
        }
    };
    // How the device shows that a block is stored: by arriving at the next
    // offset, or by clearing the write bit (flags bit 1).
    enum class Confirm { AtNextAddress, WhenIdle };

    // The transport's way through the steps that are alike in outline only.
    struct Style
    {
        int blockSize = 0;
        Confirm confirm = Confirm::WhenIdle;
        // A pause after the erase command before its first status poll.
        int eraseSettleMs = 0;
        // The erase clears the device's whole image area, whatever the
        // image's length (its wait is bounded by the area's size).
        bool erasesWholeArea = false;
        // An abort seen in the erase wait is "aborted" (else "GET_STATUS").
        bool abortedDuringErase = false;
        // The error a failing erase gives; a null text carries no detail.
        dfu::Error eraseErrorCode = dfu::Error::Communication;
        QString eraseErrorText;
        // A read error of the file is followed by "cannot read the firmware file".
        bool explainReadError = true;
        // One more wait for the device to be idle before the first block.
        bool waitBeforeFirstBlock = false;
        // A device error while the body is written hands the flash over to
        // another transport instead of ending it.
        bool handOverOnDeviceError = false;
    };

    virtual ~FlashTransport() = default;
    virtual Style style() const = 0;
    virtual dfu::Step erase(quint32 length) = 0;
    virtual dfu::Step setAddress(quint32 address) = 0;
    // first: nothing has been stored by this transport yet.
    virtual dfu::Outcome<Sent> writeBlock(const QByteArray &block, bool first) = 0;
};
