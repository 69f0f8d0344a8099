#pragma once

#include "hidproxy.h"

struct libusb_config_descriptor;

// Questions about a USB configuration as libusb hands it over. The device
// describes itself: an interface without alternate settings, an index past
// the interface count or an endpoint list that holds no bulk endpoint are
// answered with zeros and -1, never read past.
namespace usbconfig {

// 0 for no configuration.
int interfaceCount(const libusb_config_descriptor *config);
// Class triple of alternate setting 0 of interface index; zeros when there
// is none.
UsbClass interfaceClass(const libusb_config_descriptor *config, int index);
int endpointCount(const libusb_config_descriptor *config, int index);
// Address of the first bulk endpoint of alternate setting 0 of interface
// index that goes the given way (in: to the host), with its packet size in
// *maxPacket; -1 when there is none.
int bulkEndpoint(const libusb_config_descriptor *config, int index, bool in, int *maxPacket);

} // namespace usbconfig
