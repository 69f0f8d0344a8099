// The one listing of the Norvane USB bootloaders, which tachra2-cli's dfu
// list and its choice among several bootloaders use.
#include "fakeusb.h"
#include "testmain.h"
#include "usbbootloaders.h"
#include "usbdevicename.h"

namespace {
const QStringList kProducts{QStringLiteral("PX DFU"), QStringLiteral("NV DFU MS")};

QStringList names(const QList<UsbBootloader> &found)
{
    QStringList out;
    for (const UsbBootloader &b : found)
        out << usbname::bySerial(b.vendorId, b.productId, b.serial);
    return out;
}
} // namespace

class TestUsbBootloaders : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        fakeusb::reset();
        fakeusb::addDevice();
    }

    // Ours only, of the products asked for, in their order; each opened to
    // read what it tells and closed again.
    void listsOursOfTheProducts()
    {
        FakeUsbDeviceConfig second;
        second.serial = QStringLiteral("NV0002");
        second.product = QStringLiteral("NV DFU MS");
        second.description = QByteArrayLiteral("Fan emulator boot");
        fakeusb::addDevice(second);
        FakeUsbDeviceConfig other;
        other.serial = QStringLiteral("NV0003");
        other.manufacturer = QStringLiteral("Someone else");
        fakeusb::addDevice(other);

        const QList<UsbBootloader> found = usbBootloaders(kProducts);
        QCOMPARE(names(found), (QStringList{"0483:5750:NV0001", "0483:5750:NV0002"}));
        QCOMPARE(found.at(0).description, QStringLiteral("Fan emulator boot S"));
        QCOMPARE(found.at(1).description, QStringLiteral("Fan emulator boot"));
        QVERIFY(found.at(0).opened && found.at(0).hasStatus);
        QCOMPARE(found.at(0).boardId, quint32(0x1234));
        QCOMPARE(names(usbBootloaders({QStringLiteral("NV DFU MS")})), QStringList{"0483:5750:NV0002"});
        QCOMPARE(fakeusb::state(0).openHidHandles, 0);
        QCOMPARE(fakeusb::state(1).openHidHandles, 0);
    }

    // Without a list, the products the updater searches for.
    void defaultProductsAreTheSearchedOnes() { QCOMPARE(names(usbBootloaders()), QStringList{"0483:5750:NV0001"}); }
};

TACHRA2_TEST_MAIN(TestUsbBootloaders)
#include "tst_usbbootloaders.moc"
