// What a device instance id says about a USB device, as pure functions on the id the system
// lists ("USB\VID_2F3A&PID_0801\A1B2C3"): its bus, its hardware part and its instance part.
#pragma once

#include <string>
#include <string_view>

namespace vlx::win32 {

// The USB serial number in a device instance id: its instance part (after the second '\'),
// when the id is of a whole USB device. Empty for an id of another bus, an id of one
// interface of a composite device (its serial number is its parent's), and an instance part
// the system made up for a device that gave no serial number ("6&2B3C4D5&0&4": it holds '&',
// which no serial number the system keeps does). UTF-8.
std::string UsbSerialOfInstanceId(std::u16string_view instance_id);

// Whether the id is of one interface of a composite USB device
// ("USB\VID_2F3A&PID_0801&MI_00\6&2B3C4D5&0&0000"): the device with the serial number and the
// place on the bus is its parent.
bool IsUsbInterfaceInstanceId(std::u16string_view instance_id);

}  // namespace vlx::win32
