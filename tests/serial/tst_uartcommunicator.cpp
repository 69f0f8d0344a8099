/*
 * Runs a UARTCommunicator on the slave end of a pseudo-terminal while the test holds the master
 * end and plays the bus. init() builds a new pair for each test, and what the link writes is
 * gathered in m_fromProgram. Sending tests compare those bytes with frames spelled out in hex;
 * receiving tests write into the master and look at the link's queue, buffer and signals. Both
 * ends live on one thread, so bytes move while the event loop runs, and the checks wait with QTRY
 * macros, lineBytes() or waitMessageReady().
 */
#include "ptymaster.h"
#include "settingskeys.h"
#include "testmain.h"
#include "uartcommunicator.h"

#include <QElapsedTimer>
#include <QSerialPortInfo>
#include <QSignalSpy>
#include <QTimer>

using Chunks = QList<QByteArray>;
// An expected message. It has no comparison operator, so the tests compare address and payload one
// by one.
struct Msg
{
    int addr;
    QByteArray payload;
};
// Test data columns are stored through Qt's meta-type system, which has to know the list type for
// addColumn and QFETCH.
Q_DECLARE_METATYPE(QList<Msg>)

namespace {
QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}
} // namespace

// The link on a real serial port (the program's side of a pseudo-terminal).
class tst_UartCommunicator : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sendFrames_data();
    void sendFrames();
    void oversizedPayloadWritesNothing();
    void closedLinkSendsNothing();
    void receive_data();
    void receive();
    void emptyQueueAnswer();
    void waitMessageReady();
    void portNameAndBaud();
    void openFromMapOrSettings();
    void queueSurvivesReopen();
    void hangUpIsFatal();

private:
    QByteArray lineBytes(int n);
    PtyMaster *m_line = nullptr;
    UARTCommunicator *m_link = nullptr;
    QByteArray m_fromProgram;
};

// The settings are reset first because open() reads the line speed from them, and the collector is
// connected before the link opens, so early bytes are not missed.
void tst_UartCommunicator::init()
{
    tachra2test::freshSettings();
    m_line = new PtyMaster;
    QVERIFY(m_line->open());
    connect(m_line, &PtyMaster::received, this, [this](const QByteArray &d) { m_fromProgram += d; });
    qputenv("TACHRA2_EXTRA_PORTS", m_line->slavePath().toLocal8Bit());
    m_link = new UARTCommunicator;
    // send() puts this address into its frames as 0x10, and portName() ends in ":16" because of
    // it.
    m_link->setTarget(16);
    QVERIFY(m_link->open(m_line->slavePath()));
    // Comparisons start at the first collected byte, so anything gathered during opening would
    // shift them.
    m_fromProgram.clear();
}

// The link goes before the line, so it does not see a hang-up during teardown. Deleting a null
// pointer does nothing, which covers a link that init() did not get to create.
void tst_UartCommunicator::cleanup()
{
    delete m_link;
    m_link = nullptr;
    delete m_line;
    m_line = nullptr;
}

// Runs the event loop until n bytes have been collected or three seconds have passed, then returns
// everything collected, not just n bytes. A short or overlong stream therefore shows up in the
// caller's comparison.
QByteArray tst_UartCommunicator::lineBytes(int n)
{
    if (!QTest::qWaitFor([&] { return m_fromProgram.size() >= n; }, 3000))
        return m_fromProgram;
    return m_fromProgram;
}

void tst_UartCommunicator::sendFrames_data()
{
    QTest::addColumn<int>("addr"); // -1: send() to the target
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("wire");
    // A frame is 7E, payload length, address, payload and the low byte of the sum of all bytes
    // before it: 7E + 00 + 05 = 83.
    QTest::newRow("empty to 5") << 5 << QByteArray() << hex("7E000583");
    QTest::newRow("status to 16") << 16 << hex("03") << hex("7E01100392");
    // The sum wraps: 7E + 01 + FF + 06 = 184, of which 84 is sent.
    QTest::newRow("identify to all") << 255 << hex("06") << hex("7E01FF0684");
    QTest::newRow("send() uses target") << -1 << hex("03") << hex("7E01100392");
    QTest::newRow("set address 0") << 16 << hex("010100000000") << hex("7E061001010000000096");
    QTest::newRow("reboot 5") << 16 << hex("0105") << hex("7E0210010596");
    QTest::newRow("configuration erase") << 16 << hex("0810") << hex("7E02100810A8");
    // 249 payload bytes give the length byte F9. The whole sum is 22713, so the frame ends in
    // 22713 mod 256 = 185, or B9.
    QByteArray block(249, '\x5A');
    block[0] = '\x02';
    QByteArray frame = hex("7EF910") + block;
    quint32 sum = 0;
    for (char c : frame)
        sum += quint8(c);
    QTest::newRow("full data block") << 16 << block << frame + char(sum & 0xFF);
}

void tst_UartCommunicator::sendFrames()
{
    QFETCH(int, addr);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, wire);
    QVERIFY(addr < 0 ? m_link->send(payload) : m_link->sendto(uint8_t(addr), payload));
    QCOMPARE(lineBytes(wire.size()), wire);
}

// The length field is one byte, so 255 is the longest payload a frame can carry; both sending
// forms must refuse more.
void tst_UartCommunicator::oversizedPayloadWritesNothing()
{
    QVERIFY(!m_link->sendto(16, QByteArray(256, 'a')));
    QVERIFY(!m_link->sendto(UARTMessage{16, QByteArray(1000, 'b')}));
    QVERIFY(m_link->sendto(16, QByteArray(255, 'c')));
    // Only the frame that could be framed reaches the line.
    const QByteArray got = lineBytes(259);
    // 255 payload bytes plus start, length, address and sum make 259. Bytes from a refused payload
    // would come first and break the prefix check below.
    QCOMPARE(got.size(), 259);
    QCOMPARE(got.left(3), hex("7EFF10"));
}

void tst_UartCommunicator::closedLinkSendsNothing()
{
    m_link->close();
    QVERIFY(!m_link->isOpen());
    QVERIFY(!m_link->sendto(5, QByteArray()));
    QVERIFY(!m_link->send(hex("03")));
    QVERIFY(!m_link->sendPattern());
    QVERIFY(m_link->open(m_line->slavePath()));
    QVERIFY(m_link->sendPattern());
    // The comparison covers all collected bytes, so a frame held back while the link was closed
    // and written after reopening would fail it.
    QCOMPARE(lineBytes(8), hex("550055007EFF7EFF"));
}

void tst_UartCommunicator::receive_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QList<Msg>>("messages");
    const QByteArray a = hex("7E000583");
    const QByteArray b = hex("7E0310010203") + char(0x7E + 3 + 0x10 + 1 + 2 + 3);
    QByteArray bad = b;
    // Index 6 is the checksum, the last of seven bytes, so only the sum is wrong: 98 instead of
    // 97.
    bad[6] = char(bad.at(6) + 1);
    QTest::newRow("one frame") << Chunks{a} << QList<Msg>{{5, {}}};
    QTest::newRow("two frames in one read") << Chunks{a + b} << QList<Msg>{{5, {}}, {16, hex("010203")}};
    // The cuts fall before the address and inside the payload: 7E 03, then 10 01 02, then 03 97.
    QTest::newRow("split over reads") << Chunks{b.left(2), b.mid(2, 3), b.mid(5)} << QList<Msg>{{16, hex("010203")}};
    QTest::newRow("junk before start") << Chunks{hex("0011223344") + a} << QList<Msg>{{5, {}}};
    QTest::newRow("bad checksum dropped whole, next kept") << Chunks{bad + a} << QList<Msg>{{5, {}}};
    const QByteArray big = QByteArray(200, 'x') + QByteArray(55, 'y');
    quint32 sum = 0x7E + 0xFF + 0x10;
    for (char c : big)
        sum += quint8(c);
    // The length byte FF calls for 255 + 4 bytes, which arrive here as 3 + 200 + 55 + 1.
    QTest::newRow("7E FF held until 259 bytes")
        << Chunks{hex("7EFF10"), big.left(200), big.mid(200), QByteArray(1, char(sum & 0xFF))}
        << QList<Msg>{{16, QByteArray(200, 'x') + QByteArray(55, 'y')}};
}

// Feeds the pieces one at a time and waits between them, so the link really sees separate reads
// instead of one merged block.
void tst_UartCommunicator::receive()
{
    QFETCH(Chunks, chunks);
    QFETCH(QList<Msg>, messages);
    QSignalSpy ready(m_link, &UARTCommunicator::readyRead);
    // An empty port buffer alone could mean that the piece has not arrived yet; a recorded
    // readyRead shows that it has.
    QSignalSpy portRead(m_link->serialPort(), &QSerialPort::readyRead);
    int sent = 0;
    for (int i = 0; i < chunks.size(); ++i) {
        QVERIFY(m_line->write(chunks.at(i)));
        sent += chunks.at(i).size();
        // The last piece is left out, since it completes the frame and empties the buffer this
        // wait expects to be filled.
        if (i + 1 < chunks.size()) {
            // Each piece has been taken in, and no frame is complete yet.
            QTRY_VERIFY(m_link->bufferedBytes() > 0 && m_link->serialPort()->bytesAvailable() == 0 &&
                        m_line->pendingOutput() == 0 && !portRead.isEmpty());
            // Without this, the signal of the previous piece would satisfy the next wait too
            // early.
            portRead.clear();
            QCOMPARE(ready.size(), 0);
        }
    }
    // The link signals once per message, so two frames in one read must give two signals.
    QTRY_COMPARE(ready.size(), messages.size());
    QCOMPARE(m_link->queue(), messages.size());
    for (const Msg &m : messages) {
        QVERIFY(m_link->pending());
        const UARTMessage got = m_link->get();
        QCOMPARE(int(got.addr), m.addr);
        QCOMPARE(got.payload, m.payload);
    }
    QVERIFY(!m_link->pending());
    QCOMPARE(m_link->bufferedBytes(), 0);
}

// On an empty queue get() answers with address 255 and no payload. A received message could look
// the same, so a caller has to ask pending() or queue() first.
void tst_UartCommunicator::emptyQueueAnswer()
{
    const UARTMessage m = m_link->get();
    QCOMPARE(int(m.addr), 255);
    QVERIFY(m.payload.isEmpty());
    m_line->write(hex("7E000583") + hex("7E000684"));
    QTRY_COMPARE(m_link->queue(), 2);
    // Drops the whole queue, not just its first message: the count goes from two to zero.
    m_link->drop();
    QCOMPARE(m_link->queue(), 0);
}

void tst_UartCommunicator::waitMessageReady()
{
    QElapsedTimer t;
    // ms = 0 never blocks.
    t.start();
    QVERIFY(!m_link->waitMessageReady(0));
    QVERIFY(t.elapsed() < 100);

    // Nothing arrives: the wait lasts ms + 500 and fails.
    t.start();
    QVERIFY(!m_link->waitMessageReady(100));
    // The nominal wait is 100 + 500 = 600 ms; the limit of 550 leaves room for timers that fire a
    // little early.
    QVERIFY2(t.elapsed() >= 550, qPrintable(QString::number(t.elapsed())));

    // A frame arriving ends the wait at once.
    QTimer::singleShot(50, m_line, [this] { m_line->write(hex("7E000583")); });
    t.start();
    QVERIFY(m_link->waitMessageReady(5000));
    QVERIFY(t.elapsed() < 5000);
    QCOMPARE(m_link->queue(), 1);
    QVERIFY(m_link->waitMessageReady(0));

    // A message already queued does not end the wait early, but counts.
    t.start();
    QVERIFY(m_link->waitMessageReady(100));
    QVERIFY2(t.elapsed() >= 550, qPrintable(QString::number(t.elapsed())));

    // Without a time limit only a good frame ends the wait.
    m_link->drop();
    // 7E + 00 + 05 is 83, so the 84 sent here is wrong. Had this frame ended the wait, the queue
    // would be empty below.
    QTimer::singleShot(20, m_line, [this] { m_line->write(hex("7E000584")); }); // bad sum
    QTimer::singleShot(200, m_line, [this] { m_line->write(hex("7E000785")); });
    QVERIFY(m_link->waitMessageReady(-1));
    QCOMPARE(m_link->queue(), 1);
    QCOMPARE(int(m_link->get().addr), 7);
}

void tst_UartCommunicator::portNameAndBaud()
{
    // The port's own name for the device, without the /dev folder.
    const QString system = m_link->serialPort()->portName();
    QVERIFY(!system.isEmpty() && !system.startsWith(QLatin1String("/dev/")));
    QCOMPARE(m_link->portName(), system + QStringLiteral(":16"));
    QCOMPARE(m_link->property("portName").toString(), system + QStringLiteral(":16"));
    QVERIFY(m_link->setProperty("target", QVariant::fromValue<uint8_t>(200)));
    QCOMPARE(m_link->portName(), system + QStringLiteral(":200"));

    QCOMPARE(m_link->baud(), 115200);
    m_link->setBaud(57600);
    // On an open port the new speed must reach both directions at once.
    QCOMPARE(m_link->serialPort()->baudRate(QSerialPort::Input), 57600);
    QCOMPARE(m_link->serialPort()->baudRate(QSerialPort::Output), 57600);

    m_link->close();
    QCOMPARE(m_link->portName(), QString());
    // With the port closed, the speed is still remembered by the property.
    m_link->setBaud(19200);
    QCOMPARE(m_link->baud(), 19200);
    // Opening takes the speed from the settings, not from the property.
    QVERIFY(m_link->open(m_line->slavePath()));
    QCOMPARE(m_link->serialPort()->baudRate(), 115200);
}

// open() takes the line settings from the hash passed to it, or from QSettings when none is
// passed; both use the same key.
void tst_UartCommunicator::openFromMapOrSettings()
{
    m_link->close();
    QVERIFY(m_link->open(m_line->slavePath(), QVariantHash{{settingskeys::rs485Key(settingskeys::line::Baud), 38400}}));
    QCOMPARE(m_link->serialPort()->baudRate(), 38400);
    m_link->close();
    QSettings().setValue(settingskeys::rs485Key(settingskeys::line::Baud), 4800);
    QVERIFY(m_link->open(m_line->slavePath()));
    QCOMPARE(m_link->serialPort()->baudRate(), 4800);
    m_link->close();
    QVERIFY(!m_link->open(QStringLiteral("/dev/tachra2-none")));
    QVERIFY(!m_link->isOpen());
}

void tst_UartCommunicator::queueSurvivesReopen()
{
    // One whole frame, then the first three bytes of a longer one that stays in the buffer.
    m_line->write(hex("7E000583") + hex("7E0310"));
    QTRY_COMPARE(m_link->queue(), 1);
    QTRY_COMPARE(m_link->bufferedBytes(), 3);
    m_link->close();
    // Closing discards the unfinished frame but keeps finished messages. Stale bytes would
    // otherwise be taken for the head of the first frame after reopening.
    QCOMPARE(m_link->bufferedBytes(), 0);
    QVERIFY(m_link->open(m_line->slavePath()));
    QCOMPARE(m_link->queue(), 1);
    QCOMPARE(int(m_link->get().addr), 5);
}

// When the other end goes away the link closes itself. Receivers of disconnected must cope with
// getting it twice for one hang-up.
void tst_UartCommunicator::hangUpIsFatal()
{
    QSignalSpy gone(m_link, &UARTCommunicator::disconnected);
    m_line->close();
    QTRY_VERIFY(!m_link->isOpen());
    // Once from the port closing, once more for the fault itself.
    QCOMPARE(gone.size(), 2);
    QVERIFY(!m_link->send(hex("03")));
    QCOMPARE(m_link->portName(), QString());
}

TACHRA2_CORE_TEST_MAIN(tst_UartCommunicator)
#include "tst_uartcommunicator.moc"
