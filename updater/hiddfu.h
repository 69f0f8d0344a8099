#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

class QProgressDialog;
class hiddfu_runner;

namespace Ui {
class HIDDfu;
}

// The firmware updater window. One window serves one update cycle: it finds
// a bootloader, takes a package from the drop area, flashes it and finally
// restarts or launches the device, leaving the next run mode in nextMode().
class HIDDfu : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString transport READ transport WRITE setTransport)
    Q_PROPERTY(QString medium READ medium WRITE setMedium)
    Q_PROPERTY(uint baudrate READ baudrate WRITE setBaudrate)
    Q_PROPERTY(int address READ address WRITE setAddress)
    Q_PROPERTY(QString file READ file WRITE setFile)

public:
    enum Presentation { Window = 0, Dialog = 1, Embedded = 2 };

    explicit HIDDfu(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~HIDDfu() override;

    bool startDfu();

    QString transport() const { return m_transport; }
    void setTransport(const QString &value) { m_transport = value; }
    QString medium() const { return m_medium; }
    void setMedium(const QString &value) { m_medium = value; }
    uint baudrate() const { return m_baudrate; }
    void setBaudrate(uint value) { m_baudrate = value; }
    int address() const { return m_address; }
    void setAddress(int value) { m_address = value; }
    QString file() const { return m_file; }
    void setFile(const QString &value);

    QStringList products() const { return m_products; }
    void setProducts(const QStringList &value) { m_products = value; }
    int nextMode() const { return m_nextMode; }
    int presentation() const { return m_presentation; }
    hiddfu_runner *runner() const { return m_runner; }

    // Where the hidraw permission check looks (sysfs and /dev below it);
    // the live system unless a test builds a tree of its own.
    static QString hidrawRoot;

signals:
    void finished();
    void thread_exec(int cmd, QVariantMap params);

private slots:
    void connectDfu();
    void on_dfuDropArea_changed(const QString &file);
    void on_launchTool_clicked();
    void on_restartTool_clicked();
    void on_sdfuTool_clicked();
    void on_eepromTool_clicked();
    void thread_done(int cmd, bool success);
    void thread_info(int typ, QVariant data);
    void thread_error(int code, QVariant param);
    void thread_progress(int prog);

private:
    QWidget *messageParent();
    void timedWarning(const QString &text);
    void warning(const QString &text);
    void appendLog(const QString &plainText);
    void stopSearch();
    void noDeviceFound();
    void resetToDropPage();
    void flashFinished(bool success);
    void startFlash();
    void eraseEeprom();
    void askToFlash();
    void endCycle();
    bool runnerReady();
    void dropRunner();

    Ui::HIDDfu *ui;
    QString m_transport;
    QString m_medium;
    uint m_baudrate = 115200;
    int m_address = -1;
    QString m_file;
    int m_presentation = Window;
    int m_nextMode = 0;
    QStringList m_products;
    hiddfu_runner *m_runner = nullptr;
    QString m_packageDescription;
    int m_rebootKind = 0;
    QTimer m_searchTimer;
    QPointer<QProgressDialog> m_searchDialog;
    int m_searchAttempts = 0;
    QElapsedTimer m_flashClock;
    qint64 m_imageBytes = 0;
    bool m_flashing = false;
};
