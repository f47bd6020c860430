// The present serial ports as SetupAPI lists them: the devices of the Ports class and those
// that offer the COM port device interface (a driver may register its ports either way), each
// once, with its hardware ids and the PortName of its device key; and what the device list
// says about the USB device behind one port.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/usb_hardware_id.h"

namespace vlx::win32 {

// Replaces `ports` with the list. A device without hardware ids or without a PortName is
// listed with what it has. False when neither list can be had (GetLastError() says why).
bool ListPortsWithSetupApi(std::vector<ListedPort>& ports);

// The USB device behind a present COM port, for reports: its serial number (empty when the
// device gave none, usb_instance_id.h) and its place on the bus (the first of its location
// paths, "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(1)#USB(4)", else its location information).
// For one interface of a composite device, both are its parent's.
struct UsbPortDetails {
  std::string serial;
  std::string bus_path;
};

// The details of the port `device` names in any spelling that DevicePathOfName knows ("COM5",
// "com5:", "\\.\COM5"); nothing for another name, a port that is not present, or a port that
// is not a USB device.
std::optional<UsbPortDetails> DescribeUsbComPort(std::string_view device);

}  // namespace vlx::win32
