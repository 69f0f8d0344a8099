#include "usbstrings.h"

#include <QTextCodec>
#include <QtDebug>

#include <algorithm>

namespace usbstrings {

namespace {
constexpr quint8 StringDescriptorType = 0x03;
}

bool decode(const QByteArray &reply, QString *text)
{
    const auto *buffer = reinterpret_cast<const unsigned char *>(reply.constData());
    const int len = reply.isEmpty() ? 0 : std::min(int(buffer[0]), reply.size());
    text->clear();
    if (len < 4)
        return true;
    if (buffer[3] != 0) {
        // Some devices answer with 8-bit text; a UTF-16 character of the
        // Latin range always has a zero high byte.
        *text = QString::fromLatin1(reinterpret_cast<const char *>(buffer) + 2, len - 2);
        return true;
    }
    if (buffer[1] != StringDescriptorType) {
        qCritical("getDescriptorString: invalid return type");
        return false;
    }
    // Qt's UTF-16 codecs are built in: this one is never missing.
    *text = QTextCodec::codecForName("UTF-16LE")->toUnicode(reinterpret_cast<const char *>(buffer) + 2, len - 2);
    return true;
}

bool firstLanguage(const QByteArray &reply, quint16 *languageId)
{
    const auto *buffer = reinterpret_cast<const unsigned char *>(reply.constData());
    const int len = reply.isEmpty() ? 0 : std::min(int(buffer[0]), reply.size());
    if (len < 4 || buffer[1] != StringDescriptorType)
        return false;
    *languageId = quint16(buffer[2] | (buffer[3] << 8));
    return *languageId != 0;
}

bool read(const Fetch &fetch, int index, QString *text)
{
    QByteArray reply;
    const bool answered = fetch(index, 0, &reply);
    if (answered) {
        if (!decode(reply, text))
            return false;
        if (!text->isEmpty())
            return true;
    }
    // An empty answer stays the answer when the device has no better one:
    // an empty serial number is a serial number too.
    QByteArray table;
    quint16 language = 0;
    if (index != 0 && fetch(0, 0, &table) && firstLanguage(table, &language)) {
        QString again;
        if (fetch(index, language, &reply) && decode(reply, &again)) {
            *text = again;
            return true;
        }
    }
    if (!answered)
        text->clear();
    return answered;
}

} // namespace usbstrings
