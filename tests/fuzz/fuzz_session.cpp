// Reply lines from a fan emulator fed into the console's real session, in
// each state an exchange can be in. Whatever the device says, the session's
// numbers stay bounded, an exchange that ends leaves it ready for the next,
// a write reports success only for a complete acknowledged copy, and closing
// the port ends whatever was in progress.
#include "fansession.h"
#include "fuzzinput.h"
#include "lineassembler.h"
#include "ptymaster.h"

#include <QCoreApplication>

namespace {

// One application, one pseudo-terminal and one session for the whole run:
// opening a serial port costs more than the rest of an input, so the session
// stays connected and is brought back to idle by replies before each input.
struct Line
{
    int argc = 1;
    char name[16] = "fuzz_session";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    PtyMaster pty;
    FanSession session;
    Line()
    {
        FUZZ_CHECK(pty.open());
        qputenv("TACHRA2_EXTRA_PORTS", pty.slavePath().toLocal8Bit());
    }
};

Line &line()
{
    static Line l;
    return l;
}

const QList<CurvePoint> curve{{10, 1274}, {25, 1720}, {50, 6000}};
const QList<SplineSegment> pieces{{1274, 30, 0, 0}, {1720, 20, 1, 0}, {6000, 0, 0, 0}};

bool ended(FanSession::State s)
{
    return s == FanSession::Idle || s == FanSession::NotConnected;
}

// Ends whatever the previous input left running: each line ends the
// exchange it does not belong to, or completes the one it does.
void settle(FanSession &session)
{
    if (!session.isOpen())
        FUZZ_CHECK(session.connectToPort(line().pty.slavePath()));
    for (const char *reply : {"INorvane Tachra2 fan emulator 3.2Z", "A", "E!", "kq", "r0"})
        session.handleReply(reply);
    FUZZ_CHECK(session.state() == FanSession::Idle);
}

// Brings the idle session to the state picked by the input's first byte.
void enter(FanSession &session, uint8_t which)
{
    switch (which % 10) {
    case 0: // still connecting
        session.connectToPort(line().pty.slavePath());
        break;
    case 1: // idle
        break;
    case 2:
        session.pollOnce();
        break;
    case 3:
        session.readCurve();
        break;
    case 4:
        session.readCurve();
        session.handleReply("L0");
        session.handleReply("k00;10;1000.000000;0;0;0");
        break;
    case 5:
        session.writeCurve(curve, pieces, 1);
        break;
    case 6:
        session.writeCurve(curve, pieces, 1);
        session.handleReply("L1");
        break;
    case 7:
        session.writeCurve(curve, pieces, 1);
        session.handleReply("L1");
        session.handleReply("W");
        session.handleReply("K00");
        break;
    case 8:
        session.writeCurve(curve, pieces, 1);
        for (const char *reply : {"L1", "W", "K00", "K01", "K02"})
            session.handleReply(reply);
        break;
    case 9:
        session.factoryReset("7311");
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzinput::bytes(data, size);
    if (input.isEmpty())
        return 0;
    FanSession &session = line().session;
    settle(session);

    // The checks live as long as this input.
    QObject checks;
    int writesEnded = 0;
    int acknowledged = -1;
    QObject::connect(&session, &FanSession::statusChanged, &checks, [&](const FanStatus &s) {
        FUZZ_CHECK(s.maxRpm <= FanStatus::maxShownRpm && s.currentRpm <= FanStatus::maxShownRpm);
    });
    QObject::connect(&session, &FanSession::writeProgress, &checks, [&](int done, int total) {
        FUZZ_CHECK(done == acknowledged + 1 && total == curve.size());
        acknowledged = done;
    });
    QObject::connect(&session, &FanSession::writeFinished, &checks, [&](bool ok, FanSession::Failure failure) {
        ++writesEnded;
        FUZZ_CHECK(ok == (failure == FanSession::NoFailure));
        // Success only once every point and the closing line went out and
        // were answered.
        FUZZ_CHECK(!ok || acknowledged == curve.size());
        FUZZ_CHECK(ended(session.state()));
    });
    QObject::connect(&session, &FanSession::curveRead, &checks, [&](const QList<CurvePoint> &points, quint32) {
        FUZZ_CHECK(points.size() <= 0xff);
        FUZZ_CHECK(ended(session.state()));
    });
    QObject::connect(&session, &FanSession::factoryResetFinished, &checks,
                     [&](bool) { FUZZ_CHECK(ended(session.state())); });
    QObject::connect(&session, &FanSession::failed, &checks, [&](FanSession::Failure failure, const QString &text) {
        FUZZ_CHECK(!text.isEmpty());
        if (failure == FanSession::InvalidData)
            FUZZ_CHECK(!session.isBusy());
    });

    const uint8_t which = uint8_t(input.at(0));
    enter(session, which);
    const bool writing = session.state() == FanSession::WritingCurve;

    LineAssembler lines;
    fuzzinput::feedInChunks(input.mid(1), [&](const QByteArray &chunk) {
        for (const QByteArray &reply : lines.feed(chunk))
            session.handleReply(reply);
    });
    FUZZ_CHECK(writesEnded <= (writing ? 1 : 0));

    // Now and then the port is closed at the end: that ends any exchange,
    // and a write reports its end once.
    if (which >= 0xf0) {
        session.disconnectFromDevice();
        FUZZ_CHECK(session.state() == FanSession::NotConnected);
        FUZZ_CHECK(!session.isAwaitingReply());
        FUZZ_CHECK(writesEnded == (writing ? 1 : 0));
    }
    // Let the line take what the session sent.
    QCoreApplication::processEvents();
    return 0;
}
