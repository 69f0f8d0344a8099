// A USB configuration as libusb hands it over (interfaces, alternate
// settings, endpoints, packet sizes), built from the input with arrays of
// exactly the announced sizes, asked what the USB worker asks before the
// fast path: how many interfaces, the second one's class, its bulk
// endpoints. Nothing is read past what the device described, and every
// answer agrees with the configuration.
#include "fuzzinput.h"
#include "usbconfig.h"

#include <libusb.h>

#include <memory>
#include <vector>

namespace {

class Reader
{
public:
    Reader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint16_t word() { return uint16_t(byte() | (byte() << 8)); }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Owns the arrays; each one is allocated on its own so that a read past its
// end is caught.
struct Config
{
    libusb_config_descriptor config{};
    std::unique_ptr<libusb_interface[]> interfaces;
    std::vector<std::unique_ptr<libusb_interface_descriptor[]>> settings;
    std::vector<std::unique_ptr<libusb_endpoint_descriptor[]>> endpoints;
};

void build(Reader &in, Config &c)
{
    // Counts as the descriptors may give them, kept small enough to be quick.
    c.config.bNumInterfaces = uint8_t(in.byte() % 9);
    if (c.config.bNumInterfaces == 0 && (in.byte() & 1)) {
        c.config.interface = nullptr;
        return;
    }
    c.interfaces.reset(new libusb_interface[c.config.bNumInterfaces ? c.config.bNumInterfaces : 1]());
    c.config.interface = c.interfaces.get();
    for (int i = 0; i < c.config.bNumInterfaces; ++i) {
        libusb_interface &itf = c.interfaces[size_t(i)];
        itf.num_altsetting = in.byte() % 4;
        if (itf.num_altsetting == 0) {
            itf.altsetting = nullptr;
            continue;
        }
        c.settings.emplace_back(new libusb_interface_descriptor[size_t(itf.num_altsetting)]());
        libusb_interface_descriptor *alts = c.settings.back().get();
        itf.altsetting = alts;
        for (int a = 0; a < itf.num_altsetting; ++a) {
            libusb_interface_descriptor &alt = alts[a];
            alt.bInterfaceNumber = uint8_t(i);
            alt.bAlternateSetting = uint8_t(a);
            alt.bInterfaceClass = in.byte();
            alt.bInterfaceSubClass = in.byte();
            alt.bInterfaceProtocol = in.byte();
            alt.bNumEndpoints = uint8_t(in.byte() % 6);
            if (alt.bNumEndpoints == 0) {
                alt.endpoint = nullptr;
                continue;
            }
            c.endpoints.emplace_back(new libusb_endpoint_descriptor[alt.bNumEndpoints]());
            libusb_endpoint_descriptor *eps = c.endpoints.back().get();
            alt.endpoint = eps;
            for (int e = 0; e < alt.bNumEndpoints; ++e) {
                eps[e].bEndpointAddress = in.byte();
                eps[e].bmAttributes = in.byte();
                eps[e].wMaxPacketSize = in.word();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader in(data, size);
    Config c;
    build(in, c);
    const libusb_config_descriptor *cfg = &c.config;
    FUZZ_CHECK(usbconfig::interfaceCount(nullptr) == 0);
    FUZZ_CHECK(usbconfig::bulkEndpoint(nullptr, 0, false, nullptr) == -1);
    const int count = usbconfig::interfaceCount(cfg);
    FUZZ_CHECK(count == cfg->bNumInterfaces);
    // Indices around the valid ones, as a caller that trusts the count might pass.
    for (int index = -2; index <= count + 1; ++index) {
        const bool valid = index >= 0 && index < count && cfg->interface;
        const libusb_interface *itf = valid ? &cfg->interface[index] : nullptr;
        const libusb_interface_descriptor *alt = itf && itf->num_altsetting > 0 ? &itf->altsetting[0] : nullptr;
        const UsbClass k = usbconfig::interfaceClass(cfg, index);
        if (!alt)
            FUZZ_CHECK(k.classCode == 0 && k.subClass == 0 && k.protocol == 0);
        else
            FUZZ_CHECK(k.classCode == alt->bInterfaceClass && k.protocol == alt->bInterfaceProtocol);
        const int endpoints = usbconfig::endpointCount(cfg, index);
        FUZZ_CHECK(endpoints == (alt ? alt->bNumEndpoints : 0));
        for (const bool toHost : {false, true}) {
            int packet = -7;
            const int address = usbconfig::bulkEndpoint(cfg, index, toHost, &packet);
            if (address < 0) {
                FUZZ_CHECK(address == -1 && packet == -7);
                for (int e = 0; alt && e < alt->bNumEndpoints; ++e)
                    FUZZ_CHECK((alt->endpoint[e].bmAttributes & 3) != LIBUSB_TRANSFER_TYPE_BULK ||
                               ((alt->endpoint[e].bEndpointAddress & 0x80) != 0) != toHost);
                continue;
            }
            FUZZ_CHECK(alt && address <= 0xFF && ((address & 0x80) != 0) == toHost);
            // The first such endpoint, with its own packet size.
            int e = 0;
            while ((alt->endpoint[e].bmAttributes & 3) != LIBUSB_TRANSFER_TYPE_BULK ||
                   ((alt->endpoint[e].bEndpointAddress & 0x80) != 0) != toHost)
                ++e;
            FUZZ_CHECK(alt->endpoint[e].bEndpointAddress == address && alt->endpoint[e].wMaxPacketSize == packet);
        }
    }
    return 0;
}
