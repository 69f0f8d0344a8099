/*
 * Frames reports and paces them over a backend's raw read and write calls. request() sends at once
 * when no reply is awaited and queues otherwise; the poll timer passes the result of readInput()
 * to handleInput(), which stops the reply timer, emits the report and sends the next queued one.
 * When the reply timer runs out, nack() closes the device. waitInput() is the other way to
 * receive: it reads directly, inside a nested event loop.
 */
#include "hidproxy.h"

#include <QEventLoop>
#include <QTimerEvent>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

HIDProxy::HIDProxy(QObject *parent)
    : QObject(parent), inputBuffer(reportSize + 1, '\0'), outputBuffer(reportSize + 1, '\0')
{
    replyTimer.setSingleShot(true);
    replyTimer.setInterval(0);
    connect(&replyTimer, &QTimer::timeout, this, &HIDProxy::nack);
}

HIDProxy::~HIDProxy() = default;

void HIDProxy::setReportSize(int size)
{
    reportSize = std::max(size, 0);
    // The extra byte is for the report id in front of the payload.
    inputBuffer = QByteArray(reportSize + 1, '\0');
    outputBuffer = QByteArray(reportSize + 1, '\0');
}

void HIDProxy::setPollInterval(int ms)
{
    if (pollTimerId >= 0) {
        killTimer(pollTimerId);
        pollTimerId = -1;
    }
    if (ms < 0) {
        pollInterval = -1;
        return;
    }
    // Asking for 1 ms gives 5. On a closed proxy only the interval is stored, and polling begins
    // with the startPolling() that follows an open.
    pollInterval = std::max(ms, 5);
    startPolling();
}

void HIDProxy::startPolling()
{
    if (pollInterval >= 0 && pollTimerId < 0 && isOpen())
        pollTimerId = startTimer(pollInterval, Qt::CoarseTimer);
}

void HIDProxy::stopPacing()
{
    replyTimer.stop();
    pending.clear();
    if (pollTimerId >= 0) {
        killTimer(pollTimerId);
        pollTimerId = -1;
    }
}

bool HIDProxy::send(const QByteArray &data, int reportId)
{
    return send(data.constData(), data.size(), reportId);
}

bool HIDProxy::send(const void *data, int size, int reportId)
{
    // An interval of 0 means that no reply is awaited, so the timer is not started and a following
    // request() is not held back.
    if (replyTimer.interval() != 0) {
        replyTimer.stop();
        replyTimer.start();
    }
    int offset = 0;
    if (reportId >= 0) {
        outputBuffer[0] = char(reportId & 0xFF);
        offset = 1;
    } else if (reportId == -1 && reportID >= 0) {
        outputBuffer[0] = char(reportID & 0xFF);
        offset = 1;
    }
    // The rest of the payload deliberately keeps the bytes of earlier
    // reports: the bootloader ignores them and this avoids a fill per report.
    if (size > 0 && data)
        std::memcpy(outputBuffer.data() + offset, data, size_t(std::min(size, reportSize)));
    // The full report goes out whatever the payload's length: at the default size of 63 that is 64
    // bytes with an id and 63 without.
    return writeOutput(offset + reportSize);
}

bool HIDProxy::sendFeature(const QByteArray &data, int reportId)
{
    // An oversized payload is refused here, whereas send() cuts it to reportSize.
    if (data.size() > reportSize)
        return false;
    int id = reportId >= 0 ? reportId : (reportID >= 0 ? reportID : 0);
    QVarLengthArray<char, 64> bytes(data.size() + 1);
    bytes[0] = char(id & 0xFF);
    if (!data.isEmpty())
        std::memcpy(bytes.data() + 1, data.constData(), size_t(data.size()));
    return writeFeature(bytes.constData(), data.size() + 1);
}

void HIDProxy::request(const QByteArray &data, int reportId)
{
    if (!replyTimer.isActive() && pending.isEmpty()) {
        send(data, reportId);
        return;
    }
    if (data.isEmpty())
        return;
    int id = -2;
    if (reportId >= 0)
        id = reportId;
    else if (reportId == -1 && reportID >= 0)
        id = reportID;
    pending.append(qMakePair(id, data));
}

void HIDProxy::handleInput(int n)
{
    if (n > 0) {
        // A report with another id is ignored and leaves the reply timer running. The casts let
        // ids above 127 compare equal where char is signed.
        if (reportID == -1 || quint8(inputBuffer.at(0)) == quint8(reportID)) {
            replyTimer.stop();
            emit processInRequest(inputBuffer.left(n));
        }
    } else if (n < 0) {
        close();
        emit disconnected();
    }
    // A handler of processInRequest may have sent something already; the reply timer then runs
    // again and the queue keeps waiting.
    if (!replyTimer.isActive() && !pending.isEmpty()) {
        const QPair<int, QByteArray> next = pending.takeFirst();
        send(next.second, next.first);
    }
}

void HIDProxy::timerEvent(QTimerEvent *)
{
    if (isOpen()) {
        handleInput(readInput());
    } else {
        pending.clear();
        if (pollTimerId >= 0)
            killTimer(pollTimerId);
        pollTimerId = -1;
    }
}

void HIDProxy::nack()
{
    close();
    emit disconnected();
    emit deviceChanged(QString());
}

int HIDProxy::waitInput(int timeout)
{
    // Starts at 0 rather than -1 so that a time-out that fires before the
    // first read reports "nothing arrived", not a device failure.
    int result = 0;
    QEventLoop loop;
    QTimer readTimer;
    QTimer timeoutTimer;
    readTimer.setSingleShot(true);
    readTimer.setInterval(0);
    timeoutTimer.setSingleShot(true);
    timeoutTimer.setInterval(timeout);
    connect(&timeoutTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&readTimer, &QTimer::timeout, &loop, [&]() {
        // A proxy closed by some queued call meanwhile counts as a failed read.
        result = isOpen() ? readInput() : -1;
        if (result < 0) {
            close();
            emit disconnected();
            loop.quit();
        } else if (result == 0) {
            // Trying again through a zero timer lets the time-out and other events of this thread
            // run between reads.
            readTimer.start();
        } else {
            loop.quit();
        }
    });
    timeoutTimer.start();
    readTimer.start();
    loop.exec();
    readTimer.stop();
    timeoutTimer.stop();
    // The id byte is not counted: a read of 64 bytes returns 63, the size to pass to input().
    if (result > 0 && reportID >= 0)
        --result;
    return result;
}

QByteArray HIDProxy::input(int size) const
{
    int start = reportID >= 0 ? 1 : 0;
    return inputBuffer.mid(start, std::max(size, 0));
}
