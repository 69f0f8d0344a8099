/*
 * Feeds a LineAssembler the same bytes in many different pieces and checks that the same lines
 * come out, without their line feeds. The replies to one poll serve the table, the exhaustive
 * split and the real port alike, so one list of expected lines holds for all three. Other cases
 * look at what stays pending between two feeds, at lines being handed out once, and at the length
 * limit from both sides. The last test sends the bytes through a pty and a QSerialPort, where the
 * size of a read cannot be chosen.
 */
#include "lineassembler.h"
#include "ptymaster.h"
#include "serialports.h"
#include "testmain.h"

#include <QSerialPort>

using Lines = QList<QByteArray>;
using Chunks = QList<QByteArray>;
// Lines is the same type under another name, so this covers both; declaring Lines as well would
// define the same specialization twice.
Q_DECLARE_METATYPE(Chunks)

namespace {

const QByteArray pollReplies("t25,12000\nR6000\nr1720\n");
const Lines pollLines{"t25,12000", "R6000", "r1720"};

// Takes the assembler by reference so that the caller can still ask it for the unfinished rest.
Lines feedAll(LineAssembler &assembler, const Chunks &chunks)
{
    Lines lines;
    for (const QByteArray &c : chunks)
        lines += assembler.feed(c);
    return lines;
}

} // namespace

class tst_LineAssembler : public QObject
{
    Q_OBJECT
private slots:
    void framing_data();
    void framing();
    void pollSplitAnywhereGivesSameLines();
    void restWaitsForItsLineFeed();
    void linesAreHandedOutOnce();
    void overlongLineIsDroppedWithBoundedMemory_data();
    void overlongLineIsDroppedWithBoundedMemory();
    void longestLineIsKept();
    void realPortReads();
};

void tst_LineAssembler::framing_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QByteArray>("rest");
    QTest::newRow("poll in one read") << Chunks{pollReplies} << pollLines << QByteArray();
    QTest::newRow("poll split mid-line") << Chunks{"t25,12", "000\nR60", "00\nr1720\n"} << pollLines << QByteArray();
    QTest::newRow("split at line feeds") << Chunks{"t25,12000", "\n", "R6000\nr1720", "\n"} << pollLines
                                         << QByteArray();
    // The second read begins with a line feed that has nothing before it, so an empty line is
    // skipped across reads too.
    QTest::newRow("empty lines skipped") << Chunks{"\n\nR1\n\n\n", "\nr2\n"} << Lines{"R1", "r2"} << QByteArray();
    QTest::newRow("nothing but line feeds") << Chunks{"\n\n\n"} << Lines() << QByteArray();
    QTest::newRow("incomplete rest kept") << Chunks{"R1\nr17"} << Lines{"R1"} << QByteArray("r17");
    // Only the line feed ends a line; a carriage return before it stays as the line's last byte.
    QTest::newRow("carriage return is data") << Chunks{"E7311\r\n"} << Lines{"E7311\r"} << QByteArray();
    // The lengths are given because a QByteArray made from a plain literal would end at the NUL.
    QTest::newRow("NUL is data") << Chunks{QByteArray("Ia\0b\n", 5)} << Lines{QByteArray("Ia\0b", 4)} << QByteArray();
    QTest::newRow("empty reads") << Chunks{"", "R1", "", "\n", ""} << Lines{"R1"} << QByteArray();
}

void tst_LineAssembler::framing()
{
    QFETCH(Chunks, chunks);
    QFETCH(Lines, lines);
    QFETCH(QByteArray, rest);
    LineAssembler assembler;
    QCOMPARE(feedAll(assembler, chunks), lines);
    QCOMPARE(assembler.pending(), rest);
}

// Tries each pair of cuts in the 22 bytes, equal ones included, which makes 23 * 24 / 2 = 276
// splits. Pieces may be empty, and cuts fall right before and right after each line feed. A run
// with single bytes follows.
void tst_LineAssembler::pollSplitAnywhereGivesSameLines()
{
    for (int cut = 0; cut <= pollReplies.size(); ++cut) {
        for (int cut2 = cut; cut2 <= pollReplies.size(); ++cut2) {
            LineAssembler assembler;
            const Lines got =
                feedAll(assembler, {pollReplies.left(cut), pollReplies.mid(cut, cut2 - cut), pollReplies.mid(cut2)});
            QVERIFY2(got == pollLines, qPrintable(QStringLiteral("cuts at %1 and %2").arg(cut).arg(cut2)));
            QVERIFY(assembler.pending().isEmpty());
        }
    }
    LineAssembler bytewise;
    Lines got;
    for (char ch : pollReplies)
        got += bytewise.feed(QByteArray(1, ch));
    QCOMPARE(got, pollLines);
}

void tst_LineAssembler::restWaitsForItsLineFeed()
{
    LineAssembler assembler;
    QCOMPARE(assembler.feed("r17"), Lines());
    QCOMPARE(assembler.feed("20"), Lines());
    QCOMPARE(assembler.feed("\nR"), Lines{"r1720"});
    QCOMPARE(assembler.pending(), QByteArray("R"));
    // Without this the waiting "R" would join the next bytes and the line would be "R1".
    assembler.clear();
    QCOMPARE(assembler.feed("1\n"), Lines{"1"});
}

// append() only collects, and takeLines() removes the complete lines in order. The unfinished "t"
// stays behind for its line feed.
void tst_LineAssembler::linesAreHandedOutOnce()
{
    LineAssembler assembler;
    assembler.append("R1\n");
    assembler.append("r2\nt");
    QCOMPARE(assembler.takeLines(), (Lines{"R1", "r2"}));
    QCOMPARE(assembler.takeLines(), Lines());
    QCOMPARE(assembler.pending(), QByteArray("t"));
}

void tst_LineAssembler::overlongLineIsDroppedWithBoundedMemory_data()
{
    QTest::addColumn<int>("chunkSize");
    QTest::newRow("small reads") << 4096;
    // More than the whole stream, which is a little over one mebibyte, so the good lines and the
    // overlong one arrive in a single feed().
    QTest::newRow("one big read") << 2 * 1024 * 1024;
}

void tst_LineAssembler::overlongLineIsDroppedWithBoundedMemory()
{
    QFETCH(int, chunkSize);
    // A mebibyte of garbage without a line feed, then its line feed and two
    // good replies in the same stream.
    const QByteArray stream = "R1\n" + QByteArray(1024 * 1024, 'x') + "tail\nR6000\nr1720\n";
    LineAssembler assembler;
    Lines got;
    for (int pos = 0; pos < stream.size(); pos += chunkSize) {
        got += assembler.feed(stream.mid(pos, chunkSize));
        // Checked after each feed, not just at the end: the rest kept between reads must stay
        // within the limit while the garbage is still coming.
        QVERIFY(assembler.pending().size() <= LineAssembler::maxLineLength);
    }
    QCOMPARE(got, (Lines{"R1", "R6000", "r1720"}));
    QVERIFY(!assembler.isDiscarding());
    QVERIFY(assembler.pending().isEmpty());
}

void tst_LineAssembler::longestLineIsKept()
{
    // Exactly maxLineLength bytes, the line feed not counted. One more "v" makes the line too
    // long, and the same assembler must then still deliver the "R5" behind it.
    const QByteArray longest = 'I' + QByteArray(LineAssembler::maxLineLength - 1, 'v');
    LineAssembler assembler;
    QCOMPARE(assembler.feed(longest.left(1000)), Lines());
    QCOMPARE(assembler.feed(longest.mid(1000) + '\n'), Lines{longest});
    QCOMPARE(assembler.feed(longest + "v\nR5\n"), Lines{"R5"});
}

void tst_LineAssembler::realPortReads()
{
    // Replies dribbled by a device over a real serial line come out whole,
    // whatever the read boundaries turn out to be.
    PtyMaster device;
    QVERIFY(device.open());
    qputenv("TACHRA2_EXTRA_PORTS", device.slavePath().toLocal8Bit());
    QSerialPort port;
    QVERIFY(openSerialPort(device.slavePath(), {}, QString(), port));

    LineAssembler assembler;
    Lines got;
    // readyRead arrives through the event loop, which runs in the QTRY below, after all the
    // writes.
    connect(&port, &QSerialPort::readyRead, this, [&] { got += assembler.feed(port.readAll()); });
    Lines expected;
    for (int round = 0; round < 20; ++round) {
        // Each cut lies inside a line: after "t25", after the "R" and after the "r". Three full
        // polls a round make nine lines, or 180 in 20 rounds.
        for (int cut : {3, 11, 17})
            device.write(pollReplies.left(cut)), device.write(pollReplies.mid(cut));
        expected += pollLines + pollLines + pollLines;
    }
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), expected.size(), 5000);
    QCOMPARE(got, expected);
}

TACHRA2_CORE_TEST_MAIN(tst_LineAssembler)
#include "tst_lineassembler.moc"
