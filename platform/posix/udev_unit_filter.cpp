/*
 * Turns udev action strings into TtyEvent actions and decides which events belong to a unit. The
 * filter remembers the nodes it has announced, so a later removal, which carries no USB
 * attributes, can still be matched by node alone.
 */
#include "platform/posix/udev_unit_filter.h"

#include <cstring>

namespace vlx::posix {

TtyEvent::Action TtyActionOf(const char* udev_action) {
  if (udev_action == nullptr) return TtyEvent::Action::kOther;
  if (std::strcmp(udev_action, "add") == 0) return TtyEvent::Action::kAdded;
  if (std::strcmp(udev_action, "remove") == 0) return TtyEvent::Action::kRemoved;
  return TtyEvent::Action::kOther;
}

void UdevUnitFilter::Feed(const TtyEvent& event, UnitArrivals& arrivals) {
  // A device without a node cannot be opened, so it is neither announced nor removed.
  if (event.devnode.empty()) return;
  switch (event.action) {
    case TtyEvent::Action::kPresent:
    case TtyEvent::Action::kAdded: {
      const auto vendor = ParseUsbIdAttribute(event.usb_vendor);
      const auto product = ParseUsbIdAttribute(event.usb_product);
      // The ids are compared as numbers, so "04D8" equals "04d8". An empty or malformed attribute
      // drops the event.
      if (!vendor || !product || !(UsbId{*vendor, *product} == id_)) return;
      announced_.insert(event.devnode);
      arrivals.Appeared(event.devnode, event.usb_serial);
      return;
    }
    case TtyEvent::Action::kRemoved:
      // Only nodes announced earlier are reported gone; a second removal of the same node finds
      // nothing to erase and stays silent.
      if (announced_.erase(event.devnode) != 0) arrivals.Gone(event.devnode);
      return;
    case TtyEvent::Action::kOther: return;
  }
}

}  // namespace vlx::posix
