#pragma once

// Runs the real tachra2-cli (and the simulators) as separate processes, the
// way a bench script does.

#include "mkdfu.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace clitest {

struct Run
{
    int status = -1; // -2: crashed, -1: did not end in time
    QString out;
    QString err;
};

// The environment every run gets: the test's own settings folder, no extra
// ports unless given, and the preloaded fake USB bus with the devices of
// fakeUsb (empty: no device at all).
inline QProcessEnvironment environment(const QString &fakeUsb = QString(), const QString &dumpFolder = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TACHRA2_FAKEUSB_SO));
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("verify_asan_link_order=0"));
    env.insert(QStringLiteral("TACHRA2_FAKEUSB"), fakeUsb);
    if (!dumpFolder.isEmpty())
        env.insert(QStringLiteral("TACHRA2_FAKEUSB_DUMP"), dumpFolder);
    env.remove(QStringLiteral("TACHRA2_EXTRA_PORTS"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

inline void start(QProcess &p, const QStringList &args, const QProcessEnvironment &env)
{
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TACHRA2_CLI), args);
}

inline Run finish(QProcess &p, int timeoutMs = 60000)
{
    Run r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    } else {
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline Run run(const QStringList &args, const QProcessEnvironment &env = environment(), int timeoutMs = 60000)
{
    QProcess p;
    start(p, args, env);
    return finish(p, timeoutMs);
}

// Waits until the process has written a line to standard error that
// matches pattern; everything read is kept in *seen.
inline bool waitForError(QProcess &p, const QRegularExpression &pattern, QString *seen, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        *seen += QString::fromUtf8(p.readAllStandardError());
        if (pattern.match(*seen).hasMatch())
            return true;
        if (p.state() == QProcess::NotRunning)
            return false;
        p.waitForReadyRead(200);
    }
    return false;
}

// A simulator ("fan ..." or "uart-boot ...") that prints its pty path first.
class Simulator
{
public:
    explicit Simulator(const QStringList &args)
    {
        m_process.setProgram(QStringLiteral(TACHRA2_SIM));
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        QByteArray line;
        while (!line.contains('\n') && m_process.waitForReadyRead(10000))
            line += m_process.readAllStandardOutput();
        m_path = QString::fromLocal8Bit(line).trimmed();
    }
    ~Simulator()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    QString path() const { return m_path; }

private:
    QProcess m_process;
    QString m_path;
};

inline QByteArray readFile(const QString &path);

// The fan simulator with its own log of the command lines it received.
struct FanSim
{
    QString log;
    Simulator sim;
    FanSim(const QString &logPath, const QStringList &options)
        : log(logPath), sim(QStringList{"fan", "--log", logPath} + options)
    {}
    QString port() const { return sim.path(); }
    QStringList lines() const
    {
        return QString::fromLatin1(readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// environment() with port among the extra ports, as older versions needed
// it: a fault a test shows is then one of its own, not the port's.
inline QProcessEnvironment listed(const QString &port, const QString &fakeUsb = QString(),
                                  const QString &dumpFolder = QString())
{
    QProcessEnvironment e = environment(fakeUsb, dumpFolder);
    e.insert(QStringLiteral("TACHRA2_EXTRA_PORTS"), port);
    return e;
}

// What the fake USB bus dumped of its device index into folder: "image",
// "wire" or "state".
inline QByteArray dumped(const QString &folder, int index, const char *what)
{
    return readFile(QStringLiteral("%1/%2.%3").arg(folder).arg(index).arg(QLatin1String(what)));
}
inline QByteArray dumpedState(const QString &folder)
{
    return dumped(folder, 0, "state");
}

// The state a fake bootloader dumps: its erases, its configuration storage
// erases and the reboot kinds it was asked for, in order.
inline QByteArray state(int erases, int configErases, const QByteArray &reboots)
{
    return QStringLiteral("erases %1\nconfigerases %2\nreboots ").arg(erases).arg(configErases).toLatin1() + reboots +
           '\n';
}

// A firmware package of image for board 0x1234, written into dir.
inline QString firmwarePackage(const QTemporaryDir &dir, const QByteArray &image)
{
    const QString path = dir.filePath(QStringLiteral("fw.dfu"));
    return writeFile(path, mkdfu::buildFirmwarePackage(image, 0x1234, QStringLiteral("Fan emulator 3.2"))) ? path
                                                                                                           : QString();
}

} // namespace clitest
