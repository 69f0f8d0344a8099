#pragma once

#include "curvepoint.h"
#include "fanprotocol.h"
#include "lineassembler.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QSerialPort;

// The live readings of the device, as far as it has reported them.
struct FanStatus
{
    // Speeds are cut to what the read-outs can show.
    static constexpr quint32 maxShownRpm = 999999;

    bool hasReading = false; // a temperature and voltage reply has arrived
    quint32 temperature = 0; // degrees Celsius
    quint32 millivolts = 0;
    quint32 maxRpm = 0;     // the highest rpm of the stored curve
    quint32 currentRpm = 0; // the rpm at the present duty
};

// One conversation with a fan emulator over a serial port: connect and
// identify, poll the status, read and write the curve, factory reset, hand
// over to the bootloader. One exchange at a time, one reply line at a time;
// every outcome arrives as a typed signal, so that a window and a program
// without widgets drive the device alike.
class FanSession : public QObject
{
    Q_OBJECT
public:
    enum State {
        NotConnected = 0,
        Connecting = 1, // "I" sent, waiting for the identification
        Idle = 2,
        ReadingStatus = 3,
        ReadingCurve = 4,
        WritingCurve = 5,
        FactoryResetting = 6,
    };
    Q_ENUM(State)

    enum Failure {
        NoFailure = 0,
        NotResponding,    // no reply in time; the port stays open for the caller to close
        OpenFailed,       // the port did not open (held by another program, gone, ...)
        PermissionDenied, // the port did not open because it is closed to this user
        InvalidData,      // a reply that cannot be what was asked for
        Busy,             // another exchange is in progress
        InvalidCurve,     // points and pieces that cannot be written
        PortLost,         // the device vanished; the port is closed
        Interrupted,      // the caller closed the port mid-exchange
    };
    Q_ENUM(Failure)

    explicit FanSession(QObject *parent = nullptr);
    ~FanSession() override;

    // ---- connection ----------------------------------------------------
    // Opens a listed port (115200 8N1; see availableSerialPorts(), which
    // also lists TACHRA2_EXTRA_PORTS) and asks the device who it is. False
    // (after failed() with OpenFailed or PermissionDenied) when the port
    // does not open.
    bool connectToPort(const QString &portName);
    // Closes the port; polling stays wanted and resumes on the next connect.
    // An exchange in progress ends as failed.
    void disconnectFromDevice();
    bool isOpen() const;
    QString portName() const { return m_portName; }
    State state() const { return m_state; }
    bool isIdle() const { return m_state == Idle; }
    // Connecting, or a curve read or write or a factory reset in progress
    // (a status poll in flight does not count: it is overtaken).
    bool isBusy() const { return m_state != NotConnected && m_state != Idle && m_state != ReadingStatus; }
    QString description() const { return m_description; }
    FanProtocol::FirmwareInfo firmware() const { return m_firmware; }
    FanStatus status() const { return m_status; }

    // ---- status ----------------------------------------------------------
    // Asks for temperature, voltage and both speeds. While a curve read or
    // write or a factory reset is in progress the poll waits until it ends.
    void pollOnce();
    // Polls now and then every pollInterval() while the port is open.
    void startPolling();
    void stopPolling();
    bool isPolling() const { return m_pollTimer.isActive(); }
    int pollInterval() const { return m_pollTimer.interval(); }
    void setPollInterval(int ms) { m_pollTimer.setInterval(ms); }

    // ---- configuration -------------------------------------------------
    // Flags, then the points one by one; curveRead() once the device has
    // reported the end of its curve, failed(InvalidData) when a point reply
    // is broken (the read is then over). False while a write or a factory
    // reset is in progress; a status poll in flight is overtaken.
    bool readCurve();
    // Sends a copy of points (sorted by duty), their spline pieces and the
    // flags word: L, W, one K line per point, A. False when busy or when the
    // lists cannot be a curve (sizes differ, fewer than 2 or more than
    // maxPoints). Only that copy is sent, whatever happens meanwhile;
    // writeFinished(true) only once the device has acknowledged each of its
    // points and the closing "A", writeFinished(false, why) otherwise.
    bool writeCurve(const QList<CurvePoint> &points, const QList<SplineSegment> &segments, quint32 flags);
    // The pieces of the last curve read, as the device reported them (for
    // checking a write against what the device stored).
    QList<SplineSegment> lastReadSegments() const { return m_lastReadSegments; }
    // Erases the device's configuration; code is the four-digit confirmation.
    // False when busy or for a malformed code.
    bool factoryReset(const QByteArray &code = storedFactoryResetCode());
    // The confirmation number the settings hold, read on every call.
    static QByteArray storedFactoryResetCode();
    // Sends "D": the firmware restarts into its bootloader. False (nothing
    // sent) while a write or a factory reset is in progress.
    bool enterBootloader();

    // ---- the line itself -----------------------------------------------
    void sendCommand(const QByteArray &bytes);
    // One reply line, as if it had come from the device.
    void handleReply(const QByteArray &line);
    int noResponseInterval() const { return m_noResponseTimer.interval(); }
    bool isAwaitingReply() const { return m_noResponseTimer.isActive(); }
    // Bytes of an incomplete reply line held back.
    int pendingReplyBytes() const { return m_receiveBuffer.pending().size(); }
    // The port itself, for watching its traffic.
    QSerialPort *port() const { return m_port; }

    // The user-facing text of a failure; portName fills the permission text.
    static QString failureText(Failure failure, const QString &portName = QString());

signals:
    // The identification reply; emitted for every one, also unasked.
    void identified(const QString &description, const FanProtocol::FirmwareInfo &firmware);
    // The device identified itself with a firmware this program works with:
    // the session is idle and takes commands. Not emitted for a too old one.
    void ready();
    void statusChanged(const FanStatus &status);
    // The flags word of every "L" reply (a read's, or a write's echo).
    void flagsReceived(quint32 flags);
    void curveRead(const QList<CurvePoint> &points, quint32 flags);
    void writeProgress(int done, int total);
    void writeFinished(bool ok, FanSession::Failure failure);
    void factoryResetFinished(bool ok);
    void failed(FanSession::Failure failure, const QString &text);

private:
    void onReadyRead();
    void onPortError(int error);
    void onNoResponse();
    void handleWriteReply(const QByteArray &line);
    void finishWrite(Failure failure);
    void endExchange(Failure failure);
    void finishExchange();
    void resumeDeferredPoll();
    void handleIdentification(const QByteArray &line);
    void handleFlags(const QByteArray &line);
    void handlePoint(const QByteArray &line);
    void requestNextPoint();
    void sendNextPoint();

    QSerialPort *m_port = nullptr;
    QString m_portName;
    QTimer m_pollTimer;
    QTimer m_noResponseTimer;
    LineAssembler m_receiveBuffer;
    State m_state = NotConnected;
    enum WriteStep { FlagsStep, EraseStep, PointsStep, ClosingStep };
    WriteStep m_writeStep = FlagsStep;
    bool m_pollDeferred = false;
    char m_lastCommand = 0;
    QString m_description;
    FanProtocol::FirmwareInfo m_firmware;
    FanStatus m_status;
    QByteArray m_resetCode;
    quint32 m_flags = 0;
    int m_pointIndex = 0;
    QList<CurvePoint> m_readPoints; // a read in progress
    QList<SplineSegment> m_readSegments;
    QList<SplineSegment> m_lastReadSegments;
    QList<CurvePoint> m_writePoints; // the copy a write sends
    QList<SplineSegment> m_writeSegments;
};

Q_DECLARE_METATYPE(FanStatus)
Q_DECLARE_METATYPE(FanProtocol::FirmwareInfo)
