#pragma once

#include "fansession.h"
#include "writeverifier.h"

#include <QObject>
#include <QString>

// One fan emulator reached through the console's session, with every
// exchange waited for in a local event loop: open, then ask, then look at
// the answer. The session's own time-outs decide when a device is silent.
class FanLink : public QObject
{
    Q_OBJECT
public:
    explicit FanLink(QObject *parent = nullptr);

    // Opens the port and waits for the identification. On failure the
    // reason (with the permission fix where one applies) is in error(). A
    // firmware too old to work with fails unless acceptTooOld.
    bool open(const QString &portName, bool acceptTooOld = false);
    bool poll();
    bool readCurve(QList<CurvePoint> *points, quint32 *flags);
    // Writes and waits for the device's end of the write. An interruption
    // does not cut the write short: it finishes, and interrupted() tells.
    // With a verifier, the console's check reads the curve back as soon as
    // the device has acknowledged it, unless the user stopped the write.
    bool writeCurve(const QList<CurvePoint> &points, const QList<SplineSegment> &segments, quint32 flags,
                    WriteVerifier *verifier = nullptr);
    // After a write with a verifier: waits for its read-back. False, with
    // the reason in error(), when the curve could not be read back;
    // otherwise the verifier tells what it found.
    bool readBack();
    bool factoryReset();
    // "D", and the port closed: the firmware restarts into its bootloader.
    void enterBootloader();

    FanSession &session() { return m_session; }
    QString description() const { return m_session.description(); }
    FanProtocol::FirmwareInfo firmware() const { return m_session.firmware(); }
    FanStatus status() const { return m_session.status(); }
    QString error() const { return m_error; }
    bool interrupted() const { return m_interrupted; }

    // The console's words for a firmware this program cannot work with.
    static QString tooOldText(const FanProtocol::FirmwareInfo &firmware);

private:
    // False, with the reason in error(), when the port is no longer open.
    bool startable();
    // Waits until done() is true or the session fails; a Ctrl+C ends the
    // wait at once unless finishOnInterrupt.
    bool wait(const std::function<bool()> &done, bool finishOnInterrupt = false);

    enum class Check { None, Pending, Done, Unread };

    FanSession m_session;
    Check m_check = Check::None;
    QList<QMetaObject::Connection> m_checkConnections;
    QString m_error;
    bool m_failed = false;
    bool m_interrupted = false;
};
