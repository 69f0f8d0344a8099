/*
 * Runs the base worker's package checks, status polling, stop flags and pauses with no real device
 * behind them. A small subclass answers status reads from fields that the tests set and opens
 * protected methods to direct calls, while signal spies record errors, infos and ends. A fresh
 * worker is made before each case, so flags and read counts do not carry over; the temporary
 * directory is shared, and package files in it are overwritten. Calls run in the test's own
 * thread, so direct signals are recorded by the time a call returns.
 */
#include "hiddfu_worker.h"
#include "mkdfu.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The transport part of a worker, reduced to a status that the test sets.
// Everything else under test is the base's own code.
class ScriptedWorker : public hiddfu_worker
{
    Q_OBJECT
public:
    bool answers = true;
    DFUStatus current;
    // Counts every attempt, including those without an answer, so a test can tell how often the
    // worker polled or that it never asked at all.
    int statusReads = 0;
    // Once this many reads have been answered, the device reports `later`.
    int switchAfter = -1;
    DFUStatus later;

    // These bodies are empty only to make the class concrete. They end no command, so the tests
    // reach the base through checkfw() and the helpers opened below.
    void setup(QVariantMap) override {}
    void getstatus() override {}
    void getinfo() override {}
    void flash(QString) override {}
    void reboot(int) override {}
    void eeprom_erase() override {}

    using hiddfu_worker::cancelled;
    using hiddfu_worker::check_package;
    using hiddfu_worker::check_ready;
    using hiddfu_worker::open_package;
    using hiddfu_worker::read_data_package;
    using hiddfu_worker::wait_status;
    using hiddfu_worker::write_data_package;
    // Reads the flag itself, so that tests can hold it against what cancelled() says.
    bool isAborted() const { return aborted; }

protected:
    // The one point where the base asks for the device's state. A failed read leaves the caller's
    // structure untouched.
    bool get_dfu_status(DFUStatus *st) override
    {
        // Counted before the comparison below. With switchAfter = 2, reads 1 and 2 give the
        // current status and read 3 the later one; -1 stays with the current one for good.
        ++statusReads;
        if (!answers)
            return false;
        *st = (switchAfter >= 0 && statusReads > switchAfter) ? later : current;
        return true;
    }
};

// Spies record from their construction on, so this has to be created before the call under test.
// The records stay readable after the worker is deleted, which the abort test uses.
struct Signals
{
    explicit Signals(hiddfu_worker *w)
        : errors(w, &hiddfu_worker::error), infos(w, &hiddfu_worker::info), finished(w, &hiddfu_worker::finished)
    {}
    QSignalSpy errors, infos, finished;
    // The second argument of error() is the message. An empty string stands for no error at all,
    // so tests that expect one also count the errors.
    QString lastError() const { return errors.isEmpty() ? QString() : errors.last().at(1).toString(); }
};

} // namespace

class tst_DfuWorkerBase : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void checkfw_data();
    void checkfw();
    void checkfwOfMissingFile();
    void checkPackageCapacity_data();
    void checkPackageCapacity();
    void checkReady_data();
    void checkReady();
    void waitStatus_data();
    void waitStatus();
    void abortDuringWaitStatusIsSilent();
    void stopReasonsLastAsLongAsTheirOwn_data();
    void stopReasonsLastAsLongAsTheirOwn();
    void dataPackageMessagesNameTheFile_data();
    void dataPackageMessagesNameTheFile();
    void dataPackageRoundTripThroughFiles();
    void statusTexts_data();
    void statusTexts();
    void statusTravelsInVariant();
    void slotsCanBeInvokedByName();
    void pauseNeverEndsEarly_data();
    void pauseNeverEndsEarly();

private:
    // Returns the full path, or an empty string if the file could not be opened or written in
    // full. An existing file of that name is replaced.
    QString writeFile(const QString &name, const QByteArray &bytes);
    QTemporaryDir m_dir;
    ScriptedWorker *m_w = nullptr;
};

// Qt Test runs this before each test row. The abort test also calls it by hand to get a second
// worker, so it has to delete the one before it.
void tst_DfuWorkerBase::init()
{
    delete m_w;
    m_w = new ScriptedWorker;
    // The package rows are built for board 0x1234 and the size rows for 4096 bytes of space; a
    // change here must follow there.
    m_w->current.board_id = 0x1234;
    m_w->current.capacity = 4096;
}

// Runs once after all tests.
void tst_DfuWorkerBase::cleanupTestCase()
{
    // The last case's worker; init() only replaces the previous one.
    delete m_w;
    m_w = nullptr;
}

QString tst_DfuWorkerBase::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

void tst_DfuWorkerBase::checkfw_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("deviceAnswers");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message"); // %1 = file name; or the description on success

    const QByteArray good = mkdfu::buildFirmwarePackage(QByteArray(100, 'i'), 0x1234, QStringLiteral("Rev C"));
    QTest::newRow("valid") << good << true << true << "Rev C";
    QTest::newRow("16 bytes, N = 0") << mkdfu::buildFirmwarePackage("abcd", 0x1234, QString()) << true << true << "";
    // One byte under the smallest acceptable file, although everything in it is genuine.
    QTest::newRow("15 bytes") << good.left(15) << true << false << "Firmware package %1 is invalid";
    // A whole header with nothing to flash behind it.
    QTest::newRow("no image") << mkdfu::buildFirmwarePackage(QByteArray(), 0x1234, QStringLiteral("Rev C")) << true
                              << false << "Firmware package %1 is invalid";
    mkdfu::FirmwareOptions o;
    o.boardId = 0x1234;
    o.magic = 0x12345678;
    QTest::newRow("not a package") << mkdfu::buildFirmwarePackage("abcdefgh", o) << true << false
                                   << "%1 is not a firmware package";
    const QString incompatible =
        "Incompatible hardware detected.\n%1 firmware package is designed for a different board";
    // The board id differs by one from that of the worker's status, so the comparison has to be
    // exact.
    QTest::newRow("other board") << mkdfu::buildFirmwarePackage("abcd", 0x1235, QString()) << true << false
                                 << incompatible;
    // Without a status there is no board id to match. The command then reports the same mismatch
    // as for another board, and not a communication error.
    QTest::newRow("no device answering") << good << false << false << incompatible;
    // The magic is put back to the right value so that only the description length is wrong in the
    // last row.
    o.magic = 0x424210F0u;
    o.lengthOverride = 0xFFFFFFF0u;
    QTest::newRow("description past the end")
        << mkdfu::buildFirmwarePackage("abcd", o) << true << false << "Firmware package %1 is invalid";
}

void tst_DfuWorkerBase::checkfw()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, deviceAnswers);
    QFETCH(bool, ok);
    QFETCH(QString, message);

    const QString path = writeFile(QStringLiteral("pkg.dfu"), file);
    QVERIFY(!path.isEmpty());
    m_w->answers = deviceAnswers;
    Signals s(m_w);
    // The signals arrive by direct connection, so the spies are complete as soon as this returns
    // and need no waiting.
    m_w->checkfw(path);

    QCOMPARE(s.finished.size(), 1);
    QCOMPARE(s.finished.first().at(0).toInt(), int(hiddfu_worker::CheckFW));
    QCOMPARE(s.finished.first().at(1).toBool(), ok);
    if (ok) {
        QCOMPARE(s.errors.size(), 0);
        // A package without a description still sends its info, with an empty text, so a listener
        // hears of every accepted package.
        QCOMPARE(s.infos.size(), 1);
        QCOMPARE(s.infos.first().at(0).toInt(), int(hiddfu_worker::IDfuDescr));
        QCOMPARE(s.infos.first().at(1).toString(), message);
    } else {
        QCOMPARE(s.infos.size(), 0);
        QCOMPARE(s.errors.size(), 1);
        QCOMPARE(s.errors.first().at(0).toInt(), int(hiddfu_worker::ERR_DFU));
        // These messages carry the bare file name, not the path that was passed in.
        QCOMPARE(s.lastError(), message.arg("pkg.dfu"));
    }
}

void tst_DfuWorkerBase::checkfwOfMissingFile()
{
    const QString path = m_dir.filePath(QStringLiteral("nowhere/missing.dfu"));
    // Opening the same missing path here yields the system's own wording of the failure, so the
    // expected text does not depend on the platform or its language.
    QFile probe(path);
    probe.open(QIODevice::ReadOnly);
    Signals s(m_w);
    m_w->checkfw(path);
    QCOMPARE(s.errors.size(), 1);
    QCOMPARE(s.errors.first().at(0).toInt(), int(hiddfu_worker::ERR_DFU));
    // Unlike the messages about a package's contents, this one names the full path.
    QCOMPARE(s.lastError(), QStringLiteral("Cannot read from %1: %2").arg(path, probe.errorString()));
    QCOMPARE(s.finished.size(), 1);
    QCOMPARE(s.finished.first().at(1).toBool(), false);
    // The file is opened before the device is asked, so a bad path costs no traffic.
    QCOMPARE(m_w->statusReads, 0);
}

// The worker reports a capacity of 4096. The excess is the image size minus that: 10000 - 4096 =
// 5904.
void tst_DfuWorkerBase::checkPackageCapacity_data()
{
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<QString>("error");
    QTest::newRow("well below") << 100 << QString();
    // The package file is larger than 4096 bytes here because of its header and description, so
    // the check has to use the image length and not the file size.
    QTest::newRow("exactly fits") << 4096 << QString();
    QTest::newRow("one byte more") << 4097
                                   << "The firmware big.dfu is 1 bytes bigger than the maximum amount of "
                                      "space available.";
    QTest::newRow("far more") << 10000
                              << "The firmware big.dfu is 5904 bytes bigger than the maximum amount of "
                                 "space available.";
}

void tst_DfuWorkerBase::checkPackageCapacity()
{
    QFETCH(int, imageSize);
    QFETCH(QString, error);
    const QByteArray image(imageSize, 'x');
    const QByteArray pkg = mkdfu::buildFirmwarePackage(image, 0x1234, QStringLiteral("big one"));
    QFile f(writeFile(QStringLiteral("big.dfu"), pkg));
    QVERIFY(f.open(QIODevice::ReadOnly));
    Signals s(m_w);
    const bool ok = m_w->check_package(&f);
    QCOMPARE(ok, error.isEmpty());
    // The description goes out before the size is checked, so it is expected for an image that is
    // too big as well.
    QCOMPARE(s.infos.size(), 1);
    QCOMPARE(s.infos.first().at(1).toString(), QStringLiteral("big one"));
    QCOMPARE(s.finished.size(), 0); // the caller ends the command
    if (ok) {
        QCOMPARE(s.errors.size(), 0);
        // On success the file has to stand at the first image byte, because the caller goes on
        // reading from there.
        QCOMPARE(f.readAll(), image); // positioned at the image
    } else {
        QCOMPARE(s.errors.size(), 1);
        QCOMPARE(s.errors.first().at(0).toInt(), int(hiddfu_worker::ERR_DFU));
        QCOMPARE(s.lastError(), error);
    }
}

void tst_DfuWorkerBase::checkReady_data()
{
    QTest::addColumn<bool>("answers");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("error");
    QTest::newRow("idle") << true << 0x00 << QString();
    // 0xEC holds bits 2, 3, 5, 6 and 7, which are all the bits outside 0x01, 0x02 and 0x10. None
    // of them may count as busy.
    QTest::newRow("other bits only") << true << 0xEC << QString();
    QTest::newRow("erasing") << true << 0x01 << "The device is busy. Please try again later.";
    QTest::newRow("writing") << true << 0x02 << "The device is busy. Please try again later.";
    // Here bit 4 refuses a new command, while wait_status() below accepts it as idle. The two
    // masks differ and must not be merged.
    QTest::newRow("bit 4") << true << 0x10 << "The device is busy. Please try again later.";
    QTest::newRow("no answer") << false << 0x00 << "GET_STATUS";
}

void tst_DfuWorkerBase::checkReady()
{
    QFETCH(bool, answers);
    QFETCH(int, flags);
    QFETCH(QString, error);
    m_w->answers = answers;
    m_w->current.flags = quint8(flags);
    Signals s(m_w);
    // The command code is passed in because check_ready() ends the command itself when it fails. A
    // caller that gets false must just return, or there would be two ends.
    QCOMPARE(m_w->check_ready(hiddfu_worker::EraseEEPROM), error.isEmpty());
    if (error.isEmpty()) {
        // On success nothing is sent, since the command has only begun.
        QCOMPARE(s.errors.size() + s.finished.size(), 0);
        return;
    }
    QCOMPARE(s.errors.size(), 1);
    QCOMPARE(s.errors.first().at(0).toInt(), int(hiddfu_worker::ERR_COMM));
    QCOMPARE(s.lastError(), error);
    QCOMPARE(s.finished.size(), 1);
    QCOMPARE(s.finished.first().at(0).toInt(), int(hiddfu_worker::EraseEEPROM));
    QCOMPARE(s.finished.first().at(1).toBool(), false);
}

void tst_DfuWorkerBase::waitStatus_data()
{
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("address");
    // The switch is made by number of reads and not by time, so the rows do not depend on how fast
    // the machine is.
    QTest::addColumn<int>("readyAfter"); // reads before the device reaches 248; -1 never
    QTest::addColumn<bool>("answers");
    QTest::addColumn<int>("reads");
    QTest::addColumn<QString>("error");

    QTest::newRow("already there") << 1000 << 0 << 0 << 248 << -1 << true << 1 << QString();
    QTest::newRow("bit 4 counts as idle") << 1000 << 0x10 << 0 << 248 << -1 << true << 1 << QString();
    // While 0x02 is set the right address is not enough. Reads 1 and 2 find the device still
    // writing, and the third finds it idle at 248.
    QTest::newRow("arrives on third read") << 1000 << 0x02 << 0 << 248 << 2 << true << 3 << QString();
    // 1000 ms with 20 polls means one poll for each 50 ms. A changed interval would change the
    // count in this row.
    QTest::newRow("never arrives: 20 polls") << 1000 << 0 << 0 << 0 << -1 << true << 20 << "SET_ADDRESS";
    // A timeout shorter than one interval still allows a single poll.
    QTest::newRow("timeout 1 ms: one poll") << 1 << 0 << 0 << 0 << -1 << true << 1 << "SET_ADDRESS";
    // The address is already right here, yet with no time allowed the status is not read and the
    // wait fails.
    QTest::newRow("timeout 0: no poll") << 0 << 0 << 0 << 248 << -1 << true << 0 << "SET_ADDRESS";
    QTest::newRow("negative timeout: no poll") << -50 << 0 << 0 << 248 << -1 << true << 0 << "SET_ADDRESS";
    // The address matches and nothing is busy, but a status code other than 0 has to win and end
    // the wait at the first read.
    QTest::newRow("status code stops at once") << 1000 << 0 << 3 << 248 << -1 << true << 1 << "SET_ADDRESS";
    QTest::newRow("no answer") << 1000 << 0 << 0 << 248 << -1 << false << 1 << "GET_STATUS";
}

void tst_DfuWorkerBase::waitStatus()
{
    QFETCH(int, timeout);
    QFETCH(int, flags);
    QFETCH(int, status);
    QFETCH(int, address);
    QFETCH(int, readyAfter);
    QFETCH(bool, answers);
    QFETCH(int, reads);
    QFETCH(QString, error);

    m_w->answers = answers;
    m_w->current.flags = quint8(flags);
    m_w->current.status = quint8(status);
    m_w->current.address = address;
    m_w->switchAfter = readyAfter;
    // Copied only after the fields of the current status are set, so the later one keeps the row's
    // status code and differs in flags and address alone.
    m_w->later = m_w->current;
    m_w->later.flags = 0;
    m_w->later.address = 248;

    Signals s(m_w);
    DFUStatus st;
    QCOMPARE(m_w->wait_status(&st, 248, timeout), error.isEmpty());
    QCOMPARE(m_w->statusReads, reads);
    if (error.isEmpty()) {
        QCOMPARE(s.errors.size(), 0);
        QCOMPARE(st.address, 248);
    } else {
        QCOMPARE(s.errors.size(), 1);
        // Both kinds of failure use the same code. Only the message tells a device that gave no
        // answer, GET_STATUS, from one that did not arrive, SET_ADDRESS.
        QCOMPARE(s.errors.first().at(0).toInt(), int(hiddfu_worker::ERR_COMM));
        QCOMPARE(s.lastError(), error);
    }
    // The wait is one step of a longer command, so the end is left to the caller.
    QCOMPARE(s.finished.size(), 0);
}

void tst_DfuWorkerBase::abortDuringWaitStatusIsSilent()
{
    Signals s(m_w);
    DFUStatus st;
    m_w->current.address = 0;

    // Already aborted: nothing is even polled.
    m_w->abort();
    // An abort makes the wait return false without an error, so callers cannot take false to mean
    // that an error was already reported.
    QVERIFY(!m_w->wait_status(&st, 248, 1000));
    QCOMPARE(m_w->statusReads, 0);

    // An abort queued while the wait pauses is seen after that pause.
    init();
    // The first bundle of spies belonged to the worker that init() has just deleted. Its record
    // still counts in the sum at the end.
    Signals s2(m_w);
    m_w->current.address = 0;
    // Queued, so the abort is not delivered until the wait runs the event loop in its first pause.
    // By then one status has been read, hence the single read expected below.
    QMetaObject::invokeMethod(m_w, "abort", Qt::QueuedConnection);
    QVERIFY(!m_w->wait_status(&st, 248, 1000));
    QVERIFY(m_w->isAborted());
    QCOMPARE(m_w->statusReads, 1);
    QCOMPARE(s.errors.size() + s2.errors.size(), 0);
}

void tst_DfuWorkerBase::stopReasonsLastAsLongAsTheirOwn_data()
{
    // a abort(), c requestCancel(), C clearCancel(), s requestStop(), f the
    // start of a flash.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("nothing") << "" << false;
    QTest::newRow("abort") << "a" << true;
    QTest::newRow("abort, then a flash starts") << "af" << false;
    QTest::newRow("cancel") << "c" << true;
    QTest::newRow("cancel, cleared") << "cC" << false;
    QTest::newRow("cancel outlasts the start of a flash") << "cf" << true;
    QTest::newRow("abort outlasts a cleared cancel") << "acC" << true;
    QTest::newRow("cancel outlasts a consumed abort") << "caf" << true;
    QTest::newRow("stop is final") << "sCf" << true;
}

void tst_DfuWorkerBase::stopReasonsLastAsLongAsTheirOwn()
{
    QFETCH(QString, steps);
    QFETCH(bool, stopped);
    // No such file is ever created, so open_package() fails at once and only its effect on the
    // stop flags is left to see.
    const QString missing = m_dir.filePath(QStringLiteral("none.dfu"));
    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'a':
            m_w->abort();
            break;
        case 'c':
            m_w->requestCancel();
            break;
        case 'C':
            m_w->clearCancel();
            break;
        case 's':
            m_w->requestStop();
            break;
        // Step f. Starting a flash drops an earlier abort even though opening the file then fails.
        // In "caf" the abort is dropped but the cancel remains, so the worker still counts as
        // stopped.
        default: {
            QFile f;
            quint32 length = 0;
            QVERIFY(!m_w->open_package(true, missing, &f, &length));
            break;
        }
        }
    }
    // Both views have to agree for each reason: code that looks at the flag alone must also notice
    // a cancel or a stop.
    QCOMPARE(m_w->cancelled(), stopped);
    QCOMPARE(m_w->isAborted(), stopped);
}

void tst_DfuWorkerBase::dataPackageMessagesNameTheFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    const QByteArray pkg = mkdfu::buildDataPackage(QStringLiteral("t"), {{1, "0123456789"}, {2, "abc"}});
    // Works on a copy, so each row starts again from the good package.
    auto patched = [](QByteArray b, int at, quint32 v) {
        qToLittleEndian(v, reinterpret_cast<uchar *>(b.data()) + at);
        return b;
    };
    QTest::newRow("short") << pkg.left(19) << "Data package cal.pkg is invalid";
    QTest::newRow("magic") << patched(pkg, 0, 1) << "File cal.pkg is not a data package";
    QTest::newRow("C = 0") << patched(pkg, 8, 0) << "No data in the package";
    QTest::newRow("C too big") << patched(pkg, 8, 100) << "File cal.pkg is corrupted (data missing)";
    // 12 + 12 + 8 is the length field of the second entry. Its 3 bytes are the last of the file,
    // so a length of 4 reaches one byte too far.
    QTest::newRow("entry past end") << patched(pkg, 12 + 12 + 8, 4) << "File cal.pkg is corrupted (entry data missing)";
    const QByteArray single = mkdfu::buildSingleDataPackage(QString(), {3, "data"});
    QTest::newRow("single without data") << patched(single, 12, 9999) << "Corrupted package - no data";
}

void tst_DfuWorkerBase::dataPackageMessagesNameTheFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QFile f(writeFile(QStringLiteral("cal.pkg"), file));
    QVERIFY(f.open(QIODevice::ReadOnly));
    Signals s(m_w);
    QString text = QStringLiteral("untouched"), error;
    // Filled beforehand to show that a failed read empties the list instead of leaving old entries
    // for the caller to use.
    QList<PackageEntry> entries{{1, 2, 3}};
    QVERIFY(!m_w->read_data_package(&f, &text, &entries, &error));
    QCOMPARE(error, message);
    QVERIFY(entries.isEmpty());
    // The message comes back through the last argument and no signal is sent, so it is up to the
    // caller to report it and end the command.
    QCOMPARE(s.errors.size() + s.infos.size() + s.finished.size(), 0);
}

void tst_DfuWorkerBase::dataPackageRoundTripThroughFiles()
{
    const QList<QByteArray> blocks{"first block", QByteArray(1000, 'z'), "x"};
    QList<PackageEntry> entries;
    // The offsets are given as 0 because the writer works them out from the lengths. The blocks
    // must then be written in this same order.
    for (int i = 0; i < blocks.size(); ++i)
        entries.append({quint32(0x100 + i), 0, quint32(blocks.at(i).size())});
    {
        // The inner block closes the file at its end, so all data is on disk before it is opened
        // for reading.
        QFile out(m_dir.filePath(QStringLiteral("rt.pkg")));
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(m_w->write_data_package(&out, QStringLiteral("Заметка"), entries));
        for (const QByteArray &b : blocks)
            out.write(b);
    }
    QFile in(m_dir.filePath(QStringLiteral("rt.pkg")));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QString text, error;
    QList<PackageEntry> back;
    QVERIFY2(m_w->read_data_package(&in, &text, &back, &error), qPrintable(error));
    QCOMPARE(text, QStringLiteral("Заметка"));
    QCOMPARE(back.size(), blocks.size());
    for (int i = 0; i < blocks.size(); ++i) {
        QCOMPARE(back.at(i).key, entries.at(i).key);
        // The offset is used directly as a file position, with nothing added for the header.
        QVERIFY(in.seek(back.at(i).offset));
        QCOMPARE(in.read(back.at(i).length), blocks.at(i));
    }

    // An empty text leaves the caller's text alone.
    QFile out2(m_dir.filePath(QStringLiteral("rt2.pkg")));
    QVERIFY(out2.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QVERIFY(m_w->write_data_package(&out2, QString(), entries.mid(0, 1)));
    out2.write(blocks.first());
    QString kept = QStringLiteral("kept");
    // The file is read through the handle that wrote it and is not rewound here, so
    // read_data_package() has to go to the start itself. The list from the read before is passed
    // in again and has to be replaced.
    QVERIFY(m_w->read_data_package(&out2, &kept, &back, &error));
    QCOMPARE(kept, QStringLiteral("kept"));
}

void tst_DfuWorkerBase::statusTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    const char *texts[] = {"no error",
                           "flash operation",
                           "busy",
                           "invalid address",
                           "alignment error",
                           "write to non-erased area",
                           "read/write protected",
                           "crc error",
                           "overrun"};
    // The position in the table is the status code, 0 to 8, so the order of the texts matters.
    for (int i = 0; i < 9; ++i)
        QTest::newRow(texts[i]) << i << texts[i];
    // The first code past the table, then the largest value a byte can hold and a negative one:
    // none of them may be used as an index.
    QTest::newRow("9") << 9 << "unknown error";
    QTest::newRow("255") << 255 << "unknown error";
    QTest::newRow("-1") << -1 << "unknown error";
}

void tst_DfuWorkerBase::statusTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(dfu_status_text(code), text);
}

void tst_DfuWorkerBase::statusTravelsInVariant()
{
    // A queued signal needs the type registered at run time and not only declared; looking it up
    // by name shows that this has happened.
    QCOMPARE(QMetaType::type("DFUStatus"), qMetaTypeId<DFUStatus>());
    DFUStatus st;
    st.flags = 0x13;
    st.status = 7;
    // A negative address and a capacity with all 32 bits set would show a field that lost its sign
    // or its width on the way.
    st.address = -4;
    st.capacity = 0xFFFFFFFFu;
    st.board_id = 0xCAFE;
    // Across a queued connection, as the runner receives it.
    QObject receiver;
    DFUStatus got;
    // The queued connection makes Qt copy the arguments and run the lambda from the event loop,
    // with the receiver as the object whose thread it runs in.
    connect(
        m_w, &hiddfu_worker::info, &receiver, [&](int, QVariant v) { got = v.value<DFUStatus>(); },
        Qt::QueuedConnection);
    emit m_w->info(hiddfu_worker::IStatus, QVariant::fromValue(st));
    // Keeps the event loop running until the copy arrives. The remaining fields can then be
    // compared at once, since they came in the same value.
    QTRY_COMPARE(got.board_id, st.board_id);
    QCOMPARE(got.flags, st.flags);
    QCOMPARE(got.status, st.status);
    QCOMPARE(got.address, st.address);
    QCOMPARE(got.capacity, st.capacity);
}

void tst_DfuWorkerBase::slotsCanBeInvokedByName()
{
    // The runner reaches every command by name through queued calls.
    const QMetaObject *mo = m_w->metaObject();
    // A call by name is resolved only at run time, so a slot that was renamed or lost its slot
    // declaration would still compile. The signatures are written without spaces because
    // indexOfSlot() expects them normalized.
    for (const char *sig : {"setup(QVariantMap)", "getstatus()", "getinfo()", "checkfw(QString)", "flash(QString)",
                            "reboot(int)", "eeprom_erase()", "abort()"})
        QVERIFY2(mo->indexOfSlot(sig) >= 0, sig);
    // Checks that the enums are known to the meta-object, which plain C++ enums are not.
    for (const char *e : {"Errors", "Commands", "IType"})
        QVERIFY2(hiddfu_worker::staticMetaObject.indexOfEnumerator(e) >= 0, e);
}

void tst_DfuWorkerBase::pauseNeverEndsEarly_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("times");
    // The block and erase waits the bootloaders are promised.
    QTest::newRow("50 ms") << 50 << 12;
    // Repeating the wait gives a timer that fires slightly early several chances to show it. The
    // two rows take about 12 * 50 = 600 ms and 4 * 100 = 400 ms.
    QTest::newRow("100 ms") << 100 << 4;
}

void tst_DfuWorkerBase::pauseNeverEndsEarly()
{
    QFETCH(int, ms);
    QFETCH(int, times);
    for (int i = 0; i < times; ++i) {
        QElapsedTimer clock;
        clock.start();
        pauseWithEvents(ms);
        const qint64 took = clock.nsecsElapsed();
        // Compared in nanoseconds, 50 ms being 50000000, so even a small shortfall counts. There
        // is no upper limit, because a loaded machine may well take longer.
        QVERIFY2(took >= qint64(ms) * 1000000, qPrintable(QString::number(took / 1e6) + " ms"));
    }
}

TACHRA2_TEST_MAIN(tst_DfuWorkerBase)
#include "tst_dfuworkerbase.moc"
