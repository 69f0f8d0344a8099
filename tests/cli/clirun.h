#pragma once

// Runs the real tachra2-cli (and the simulators) as separate processes, the
// way a bench script does.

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

} // namespace clitest
