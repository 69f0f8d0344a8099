/*
 * Answers questions about a libusb configuration by looking at the first setting of an interface.
 * The lookups by index share one helper that checks the configuration and the index, so its null
 * result is the one case they must handle.
 */
#include "usbconfig.h"

#include <libusb.h>

namespace {

const libusb_interface_descriptor *firstSetting(const libusb_config_descriptor *config, int index)
{
    if (!config || !config->interface || index < 0 || index >= config->bNumInterfaces)
        return nullptr;
    // libusb gives an array of num_altsetting settings, none when it is 0.
    const libusb_interface &itf = config->interface[index];
    // The pointer leads into the configuration and is valid only until that is freed.
    return itf.num_altsetting < 1 ? nullptr : &itf.altsetting[0];
}

} // namespace

namespace usbconfig {

int interfaceCount(const libusb_config_descriptor *config)
{
    return config ? config->bNumInterfaces : 0;
}

UsbClass interfaceClass(const libusb_config_descriptor *config, int index)
{
    UsbClass c;
    if (const libusb_interface_descriptor *alt = firstSetting(config, index)) {
        c.classCode = alt->bInterfaceClass;
        c.subClass = alt->bInterfaceSubClass;
        c.protocol = alt->bInterfaceProtocol;
    }
    return c;
}

int endpointCount(const libusb_config_descriptor *config, int index)
{
    const libusb_interface_descriptor *alt = firstSetting(config, index);
    return alt ? alt->bNumEndpoints : 0;
}

int bulkEndpoint(const libusb_config_descriptor *config, int index, bool in, int *maxPacket)
{
    const libusb_interface_descriptor *alt = firstSetting(config, index);
    if (!alt)
        return -1;
    for (int e = 0; e < alt->bNumEndpoints; ++e) {
        const libusb_endpoint_descriptor &ep = alt->endpoint[e];
        const bool isIn = (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0;
        // The low two bits of bmAttributes hold the transfer type; the others must be masked off
        // before comparing.
        if ((ep.bmAttributes & 3) == LIBUSB_TRANSFER_TYPE_BULK && isIn == in) {
            if (maxPacket)
                *maxPacket = ep.wMaxPacketSize;
            // The address keeps its direction bit, as libusb_bulk_transfer expects: 0x81 is
            // endpoint 1 towards the host.
            return ep.bEndpointAddress;
        }
    }
    return -1;
}

} // namespace usbconfig
