// Bytes from the fan emulator: split into lines across arbitrary read
// boundaries, then every line through each reply parser the console uses.
#include "fanprotocol.h"
#include "fuzzinput.h"
#include "rpmcurvemodel.h"

using namespace FanProtocol;

static void parseLine(const QByteArray &line)
{
    FUZZ_CHECK(!line.isEmpty() && !line.contains('\n'));
    FUZZ_CHECK(line.size() <= LineAssembler::maxLineLength);
    const char kind = replyKind(line);
    FUZZ_CHECK(kind == line.at(0));
    FUZZ_CHECK(replyPayload(line) == line.mid(1));
    FUZZ_CHECK(!replyText(line).contains(QChar(0)));

    StatusReading reading;
    if (parseStatusReply(line, &reading))
        FUZZ_CHECK(!formatVoltage(reading.millivolts).isEmpty());
    formatVoltage(parseNumberReply(line));
    for (int index : {0, 1, maxPoints - 1}) {
        const PointReply p = parsePointReply(line, index);
        if (p.kind != PointReply::Valid)
            continue;
        // The device may report anything; the table the console fills
        // must only ever hold points in range.
        RPMCurveModel model;
        model.insertRows(0, 1);
        model.setPoint(0, p.point);
        const CurvePoint kept = model.points().at(0);
        FUZZ_CHECK(isValidDuty(kept.duty) && isValidRpm(kept.rpm));
    }
    isFactoryResetEcho(line, QByteArray(DefaultFactoryResetCode));
    classifyFirmware(replyText(line));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzinput::bytes(data, size);

    LineAssembler chunked;
    QList<QByteArray> lines;
    fuzzinput::feedInChunks(input, [&](const QByteArray &chunk) {
        lines += chunked.feed(chunk);
        // However long the device talks without a line feed, what is kept
        // stays bounded.
        FUZZ_CHECK(chunked.pending().size() <= LineAssembler::maxLineLength);
    });

    // Read boundaries must not change what the console sees.
    LineAssembler whole;
    FUZZ_CHECK(whole.feed(input.mid(1)) == lines);
    FUZZ_CHECK(whole.pending() == chunked.pending());

    for (const QByteArray &line : lines)
        parseLine(line);
    return 0;
}
