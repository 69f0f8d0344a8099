#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimer>

// One entry of a device listing: the USB ids and string descriptors as the
// backend obtained them (empty strings when the device has none).
struct HIDDeviceInfo
{
    int vendorId = 0;
    int productId = 0;
    QString manufacturer;
    QString product;
    QString serial;
    // The device's hidraw node, and whether it is there but closed to this
    // user (the udev rule is missing): such a device is listed, yet cannot
    // be opened.
    QString node;
    bool noPermission = false;
    // Where it sits on the USB tree ("1-1.2", see usbpath.h); empty when
    // it cannot be traced.
    QString path;
    int release = 0; // bcdDevice: the release the device's firmware reports
};

// USB class triple of a device or an interface; all zero = not available.
struct UsbClass
{
    quint8 classCode = 0;
    quint8 subClass = 0;
    quint8 protocol = 0;
};

// Transport to one USB HID device: report framing, paced request/reply and
// input polling. A backend supplies enumeration and the raw device access.
class HIDProxy : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString device READ device WRITE setDevice NOTIFY deviceChanged)
    Q_PROPERTY(int reportID READ getReportID WRITE setReportID)
    Q_PROPERTY(int reportSize READ getReportSize WRITE setReportSize)
    Q_PROPERTY(int replyTimeout READ getReplyTimeout WRITE setReplyTimeout)
    Q_PROPERTY(int pollInterval READ getPollInterval WRITE setPollInterval)
    Q_PROPERTY(int quirks READ quirks WRITE setQuirks)

public:
    enum Quirk { QUIRK_NONE = 0, QUIRK_INPUT_VS_FEATURE = 1 };
    Q_ENUM(Quirk)

    explicit HIDProxy(QObject *parent = nullptr);
    ~HIDProxy() override;

    int getReportID() const { return reportID; }
    void setReportID(int id) { reportID = id; }
    int getReportSize() const { return reportSize; }
    void setReportSize(int size);
    int getReplyTimeout() const { return replyTimer.interval(); }
    void setReplyTimeout(int ms) { replyTimer.setInterval(ms); }
    int getPollInterval() const { return pollInterval; }
    void setPollInterval(int ms);

    // Id of the running poll timer, -1 when not polling.
    int pollTimer() const { return pollTimerId; }
    // Reports queued behind the awaited reply.
    int pendingCount() const { return pending.size(); }
    bool awaitingReply() const { return replyTimer.isActive(); }

signals:
    void processInRequest(QByteArray data);
    void deviceChanged(QString name);
    void disconnected();

public slots:
    virtual QStringList devices(int vid, int pid, const QString &product) = 0;
    virtual QStringList devices(const QString &manufacturer, const QString &product) = 0;
    virtual QList<HIDDeviceInfo> deviceInfos(int vid, int pid, const QString &product) = 0;
    virtual QString device() const = 0;
    virtual bool setDevice(const QString &name) = 0;
    virtual UsbClass deviceClass() = 0;
    virtual int interfaceCount() = 0;
    virtual UsbClass interfaceClass(int index) = 0;
    virtual int endpointCount(int index) = 0;
    virtual bool isOpen() const = 0;
    virtual bool isSupported() const = 0;
    virtual void close() = 0;
    virtual int quirks() const = 0;
    virtual void setQuirks(int bits) = 0;
    virtual bool send(const QByteArray &data, int reportId = -1);
    virtual bool send(const void *data, int size, int reportId = -1);
    virtual bool sendFeature(const QByteArray &data, int reportId = -1);
    virtual bool getFeature(int size, QByteArray &data, int reportId = -1) = 0;
    virtual int waitInput(int timeout);
    virtual QByteArray input(int size) const;
    virtual bool bulkWrite(int index, const QByteArray &data, int timeout) = 0;
    virtual QByteArray bulkRead(int index, int size, int timeout, bool *ok = nullptr) = 0;
    virtual void request(const QByteArray &data, int reportId = -1);

protected:
    virtual int readInput() = 0;
    virtual bool writeOutput(int size) = 0;
    virtual bool writeFeature(const char *data, int size) = 0;

    void timerEvent(QTimerEvent *event) override;
    void handleInput(int n);
    // Starts the poll timer after an open when polling is configured.
    void startPolling();
    // Stops the poll timer and drops the queued reports; for close().
    void stopPacing();

    int reportID = -1;
    int reportSize = 63;
    QByteArray inputBuffer;
    QByteArray outputBuffer;
    QTimer replyTimer;
    int pollInterval = -1;
    int pollTimerId = -1;
    // Reports waiting for the reply to the one before: the report ID each
    // is to go out with (resolved when it was queued; -2 = none) and its
    // payload.
    QList<QPair<int, QByteArray>> pending;

protected slots:
    void nack();
};

Q_DECLARE_METATYPE(HIDDeviceInfo)
Q_DECLARE_METATYPE(UsbClass)
