// Finding the one connected base unit among the serial ports, and identifying it by its
// serial number and region.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "link/clock.h"
#include "link/port_library.h"
#include "update/update_state.h"

namespace vlx {

// "%04x-%04x" of vendor and product id: nine characters, lower-case hex.
std::u16string FormatUsbIdentifier(std::uint16_t vendor_id, std::uint16_t product_id);

// Opens `port` with the parameters of every open of the updater (queue sizes 5120, 19200
// baud): by its number when the search found it, by its device when the operator named it.
PortResult OpenUnitPort(PortLibrary& ports, const PortCandidate& port, PortHandle& handle);

// One candidate of the search and how its test-open went.
struct PortTrial {
  PortCandidate port;
  PortResult open;
};

// kNoneOpenable: no candidate opened plainly, and at least one of them exists but refused the
// open (no permission, held by another program...): a unit is there that this user cannot
// reach, which is no reason to ask for a unit to be plugged in.
enum class FindOutcome { kNoneFound, kSeveralFound, kOneFound, kNoneOpenable };
struct FindResult {
  FindOutcome outcome = FindOutcome::kNoneFound;
  PortCandidate port;                  // with kOneFound
  std::vector<PortTrial> tried;        // every candidate, in the order tried
  std::optional<PortFault> search_fault;  // the search itself failed
};

// The candidates are the devices in `named_devices` when it is not empty (the operator chose
// them; no search is made), otherwise the ports that the library marks for the build's USB
// identifier. Test-opens each and counts those that open plainly (success with value 0).
// Leaves no port open.
FindResult FindUnitPort(PortLibrary& ports, std::span<const std::string> named_devices = {});

// True when a failed open means that a device is there but refused this open, as opposed to a
// device that does not exist (any more) or a number the library does not serve.
bool OpenRefusedByPresentDevice(const PortResult& open);

enum class IdentifyOutcome { kIdentified, kOpenFailed, kNoSerialNumber, kRegionMismatch };
struct IdentifyResult {
  IdentifyOutcome outcome = IdentifyOutcome::kOpenFailed;
  std::uint32_t serial_number = 0;  // valid from kRegionMismatch on
  std::u16string region;            // "US", "EU" or "JP" when the serial number was read
  std::optional<PortFault> fault;   // the port's own cause of an open or exchange failure
};

// Serial number request; answers shorter than this are refused as "no serial number".
inline constexpr std::size_t kSerialAnswerMinimum = 36;
// Area that receives the answer's data. A longer answer is refused by the exchange
// (kErrAnswerTooLarge), which here also means "no serial number".
inline constexpr std::size_t kSerialReceiveArea = 256;

// "US" for region code 3, "EU" for 4, "JP" for every other code (top four bits).
std::u16string RegionText(std::uint32_t serial_number);

// True for a region text that some unit can report ("US", "EU" or "JP"): a control file
// that names any other region can never match a unit.
bool IsUnitRegion(std::u16string_view region);

// Records `port` as the unit port, opens it into state.port_handle, reads the serial number
// and compares its region with the descriptor's; closes the port on every path it opened.
// Any open result of 0 or more counts as opened here. Shows no message: the caller maps
// the outcome to one.
IdentifyResult IdentifyUnit(PortLibrary& ports, Clock& clock, SharedUpdateState& state,
                            const PortCandidate& port);

}  // namespace vlx
