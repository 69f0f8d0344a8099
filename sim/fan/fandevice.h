#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "ptymaster.h"

// A model of the fan emulator's firmware on the master side of a
// pseudo-terminal. It answers the console's line protocol the way the real
// device does, keeps the curve it was given, and can be told to misbehave
// (go silent, answer late, mix noise into its replies, send a broken curve
// point) so that the console's error handling can be exercised.
class FanDevice : public QObject
{
    Q_OBJECT
public:
    // One stored curve point: its duty and the spline piece that starts there.
    struct Point
    {
        int duty = 0;
        double a = 0, b = 0, c = 0, d = 0;
        bool operator==(const Point &o) const { return duty == o.duty && a == o.a && b == o.b && c == o.c && d == o.d; }
    };

    explicit FanDevice(QObject *parent = nullptr);

    bool start();
    // Serves an existing terminal (a USB gadget's tty) instead of a new pty.
    bool startOn(const QString &tty);
    QString portPath() const { return m_pty.slavePath(); }
    // Hangs up the line, as a device pulled from the USB socket.
    void unplug();

    // Firmware version as "major.minor"; the description carries it as "3.2Z".
    void setVersion(const QString &version) { m_version = version; }
    QString version() const { return m_version; }
    QString description() const;
    // Replaces the whole identification reply (for descriptions without a version).
    void setDescription(const QString &text) { m_description = text; }

    void setSilent(bool on) { m_silent = on; }
    bool isSilent() const { return m_silent; }
    void setReplyDelay(int ms) { m_delayMs = ms; }
    void setGarbage(bool on) { m_garbage = on; }
    // Curve-point replies with too few fields, as a damaged device sends.
    void setInvalidPointReply(bool on) { m_invalidPoint = on; }
    // Stores the point at index (of the next writes) with its second
    // coefficient off by 0.01, as a device with a faulty store would; -1 stores
    // every point as sent.
    void setMisstoredPoint(int index) { m_misstoredPoint = index; }
    // Keeps every coefficient as a 32-bit float, as firmware without double
    // arithmetic does: 21.637389 is read back as 21.637388.
    void setSinglePrecision(bool on) { m_singlePrecision = on; }

    // Answers every command line starting with command by reply instead of
    // the model's own answer (an empty reply restores the model's), as a
    // device with broken firmware would.
    void setReplyOverride(char command, const QByteArray &reply)
    {
        if (reply.isEmpty())
            m_overrides.remove(command);
        else
            m_overrides.insert(command, reply);
    }

    // How a taken point line is acknowledged: "K" plus its index, "Kok", or
    // the whole line echoed back, as the firmwares in the field do.
    enum AckStyle { AckIndex, AckOk, AckEcho };
    void setAckStyle(AckStyle style) { m_ackStyle = style; }

    void setDuty(double duty) { m_duty = duty; }
    void setTemperature(int celsius) { m_temperature = celsius; }
    void setMillivolts(int mv) { m_millivolts = mv; }

    int flags() const { return m_flags; }
    void setFlags(int flags) { m_flags = flags; }
    QList<Point> curve() const { return m_curve; }
    void setCurve(const QList<Point> &curve) { m_curve = curve; }
    static QList<Point> factoryCurve();
    QString resetLine() const;

    // The rpm that the stored curve gives at a duty, and the curve's highest rpm.
    double rpmAt(double duty) const;
    int maxRpm() const;
    int currentRpm() const { return int(rpmAt(m_duty)); }

    // Every command line received, in order, without its line feed.
    QStringList commands() const { return m_commands; }
    void clearCommands() { m_commands.clear(); }
    // Sends a line the device was not asked for (for tests of stray replies).
    void sendUnsolicited(const QByteArray &line) { m_pty.write(line + '\n'); }
    // Raw bytes, e.g. half a line, as a device that was cut off mid-reply.
    void sendRaw(const QByteArray &bytes) { m_pty.write(bytes); }
    // True after "D": the firmware has handed over to its bootloader.
    bool inBootloader() const { return m_bootloader; }
    // After "D", the device runs firmware again after ms milliseconds (0:
    // never), reporting version when it is not empty, as if the updater had
    // flashed and launched it meanwhile.
    void setRelaunch(int ms, const QString &version)
    {
        m_relaunchMs = ms;
        m_relaunchVersion = version;
    }

signals:
    void commandReceived(const QString &line);
    void curveWritten();
    void factoryResetDone();

private:
    void onReceived(const QByteArray &data);
    void handleLine(const QByteArray &line);
    QByteArray answer(const QByteArray &line);
    void reply(const QByteArray &text);

    PtyMaster m_pty;
    QByteArray m_inBuffer;
    QStringList m_commands;

    QString m_version = QStringLiteral("3.2");
    QString m_description;
    bool m_silent = false;
    bool m_bootloader = false;
    int m_relaunchMs = 0;
    QString m_relaunchVersion;
    int m_delayMs = 0;
    bool m_garbage = false;
    bool m_invalidPoint = false;
    int m_misstoredPoint = -1;
    bool m_singlePrecision = false;
    QHash<char, QByteArray> m_overrides;
    AckStyle m_ackStyle = AckIndex;

    double m_duty = 35;
    int m_temperature = 31;
    int m_millivolts = 12040;
    int m_flags = 0;
    QList<Point> m_curve;
    QList<Point> m_pending;
    bool m_writing = false;
};
