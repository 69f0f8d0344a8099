/*
 * Maps a worker's error code to one translated sentence and works the parameter into it as text.
 * The parameter is left out for an erase error and for codes not listed here.
 */
#include "dfuerrortext.h"

#include "hiddfu_worker.h"

#include <QCoreApplication>

QString dfuErrorText(int code, const QVariant &param)
{
    // A parameter without a text form becomes an empty string, so the message then just lacks its
    // detail.
    const QString text = param.toString();
    switch (code) {
    case hiddfu_worker::ERR_ERASE:
        return QCoreApplication::translate("HIDDfu", "Error erasing old firmware");
    case hiddfu_worker::ERR_COMM_NONF:
        // The colon and the detail are joined on outside the translated string, unlike the %1
        // messages, where the translation places the detail.
        return QCoreApplication::translate("HIDDfu", "Non-fatal flashing error") + QStringLiteral(": ") + text;
    case hiddfu_worker::ERR_COMM:
        return QCoreApplication::translate("HIDDfu", "Communication error: %1").arg(text);
    case hiddfu_worker::ERR_READ:
        return QCoreApplication::translate("HIDDfu", "Error reading from file (%1)").arg(text);
    case hiddfu_worker::ERR_FLASH:
        return QCoreApplication::translate("HIDDfu", "Error flashing new firmware. Internal error:") +
               QLatin1Char('\n') + text;
    case hiddfu_worker::ERR_DFU:
        return QCoreApplication::translate("HIDDfu", "Firmware package processing error:") + QLatin1Char('\n') + text;
    default:
        return QCoreApplication::translate("HIDDfu", "Unknown error");
    }
}
