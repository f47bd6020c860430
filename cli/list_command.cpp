#include "cli/list_command.h"

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_session.h"
#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/json_report.h"
#include "cli/open_remedy.h"
#include "cli/native_platform.h"
#include "cli/port_fault_text.h"
#include "history/record_fields.h"
#include "update/control_file.h"
#include "update/string_ids.h"
#include "update/unit_discovery.h"
#include "update/update_state.h"

namespace vlx::cli {
namespace {

struct Listed {
  PortTrial trial;
  UsbDetails usb;
  std::vector<native::PortHolder> holders;
  std::optional<IdentifyResult> identity;  // with --identify, for a candidate that opened plainly
};

// Text from the device or a resource, safe for a terminal.
std::string Safe(std::string_view utf8) { return Console::TerminalText(utf8); }

class ListCommand {
 public:
  ListCommand(const CliOptions& options, CommandEnvironment& env)
      : session_(options, env), options_(options), env_(env), state_(std::make_unique<SharedUpdateState>()) {}

  int Run() { return session_.Finish(ListAndReport()); }

 private:
  int ListAndReport() {
    // --identify compares each unit's region with the control file's: without it there is
    // nothing to compare with, and that (not "no unit") is what the operator is told.
    if (options_.identify && !session_.ReadControlFile(state_->descriptor)) {
      if (options_.json) env_.out << JsonLine(Json(ExitStatus::kBadControlFile, {})) << '\n';
      return ToInt(ExitStatus::kBadControlFile);
    }
    PortLibrary& ports = env_.ports();
    const FindResult found = session_.FindCandidates(ports);
    if (found.search_fault) session_.Say(PortFaultMessage(*found.search_fault, session_.messages()));

    std::vector<Listed> listed;
    for (const PortTrial& trial : found.tried) {
      Listed entry{trial, {}, {}, std::nullopt};
      if (env_.usb_details) entry.usb = env_.usb_details(trial.port.device);
      if (trial.open.failure() == PortFailure::kBusy && env_.port_holders) {
        entry.holders = env_.port_holders(trial.port.device);
      }
      if (options_.identify && trial.open.ok() && trial.open.value() == 0) {
        entry.identity = IdentifyUnit(ports, env_.clock, *state_, trial.port);
      }
      listed.push_back(std::move(entry));
    }
    return Report(StatusOf(listed), listed);
  }

  ExitStatus StatusOf(const std::vector<Listed>& listed) const {
    if (listed.empty()) return ExitStatus::kNoUnit;
    if (!options_.identify) return ExitStatus::kSuccess;
    bool wrong_region = false;
    bool not_opened = false;
    bool no_serial = false;
    for (const Listed& entry : listed) {
      if (!entry.identity) {
        not_opened = true;
        continue;
      }
      switch (entry.identity->outcome) {
        case IdentifyOutcome::kRegionMismatch: wrong_region = true; break;
        case IdentifyOutcome::kOpenFailed: not_opened = true; break;
        case IdentifyOutcome::kNoSerialNumber: no_serial = true; break;
        case IdentifyOutcome::kIdentified: break;
      }
    }
    if (wrong_region) return ExitStatus::kWrongRegion;
    if (not_opened) return ExitStatus::kOpenFailed;
    if (no_serial) return ExitStatus::kNoSerialNumber;
    return ExitStatus::kSuccess;
  }

  std::string Remedy(const PortResult& open) const {
    return native::Utf16ToUtf8(session_.messages().LoadResString(OpenRemedy(open)));
  }

  int Report(ExitStatus status, const std::vector<Listed>& listed) {
    if (options_.json) {
      env_.out << JsonLine(Json(status, listed)) << '\n';
    } else {
      WriteText(listed);
    }
    return ToInt(status);
  }

  void WriteText(const std::vector<Listed>& listed) {
    if (listed.empty()) env_.out << session_.Text(kStrListNoUnit) << '\n';
    for (const Listed& entry : listed) {
      env_.out << Safe(entry.trial.port.device);
      if (entry.trial.port.number) env_.out << "  port " << *entry.trial.port.number;
      env_.out << "  USB serial " << (entry.usb.serial.empty() ? "-" : Safe(entry.usb.serial)) << "  bus "
               << (entry.usb.bus_path.empty() ? "-" : Safe(entry.usb.bus_path)) << "  ";
      const PortResult& open = entry.trial.open;
      if (open.ok()) {
        env_.out << session_.Text(open.value() == 0 ? kStrListOpenable : kStrListReserved) << '\n';
      } else {
        env_.out << session_.Text(kStrListNotOpenable, {PortResultMessage(open, session_.messages())}) << '\n'
                 << "  " << Safe(Remedy(open)) << '\n';
        if (!entry.holders.empty()) env_.out << "  " << HoldersText(entry.holders) << '\n';
      }
      if (!entry.identity) continue;
      const IdentifyResult& id = *entry.identity;
      const std::string expected = native::Utf16ToUtf8(state_->descriptor.region);
      switch (id.outcome) {
        case IdentifyOutcome::kIdentified:
        case IdentifyOutcome::kRegionMismatch:
          env_.out << "  "
                   << session_.Text(
                          id.outcome == IdentifyOutcome::kIdentified ? kStrListRegionFits : kStrListRegionDoesNotFit,
                          {SerialNumberText(id.serial_number), Safe(native::Utf16ToUtf8(id.region)), Safe(expected)})
                   << '\n';
          break;
        case IdentifyOutcome::kOpenFailed:
          env_.out << "  " << session_.Text(kStrListNotOpenedForSerial)
                   << (id.fault ? ": " + PortResultMessage(id.fault->result, session_.messages()) : std::string())
                   << '\n';
          break;
        case IdentifyOutcome::kNoSerialNumber:
          env_.out << "  " << session_.Text(kStrListNoSerial)
                   << (id.fault ? ": " + PortFaultMessage(*id.fault, session_.messages()) : std::string()) << '\n';
          break;
      }
    }
  }

  nlohmann::json Json(ExitStatus status, const std::vector<Listed>& listed) const {
    using nlohmann::json;
    json units = json::array();
    for (const Listed& entry : listed) {
      const PortResult& open = entry.trial.open;
      json unit = {{"device", entry.trial.port.device},
                   {"port", entry.trial.port.number ? json(*entry.trial.port.number) : json()},
                   {"usb_serial", entry.usb.serial.empty() ? json() : json(entry.usb.serial)},
                   {"bus_path", entry.usb.bus_path.empty() ? json() : json(entry.usb.bus_path)},
                   {"opened", open.ok()},
                   {"reservation", open.ok() && open.value() != 0}};
      if (!open.ok()) {
        unit["error"] = PortFaultJson({PortOperation::kOpen, open, entry.trial.port.device});
        unit["remedy"] = Remedy(open);
        unit["held_by"] = HoldersJson(entry.holders);
      }
      if (options_.identify) {
        const IdentifyResult* id = entry.identity ? &*entry.identity : nullptr;
        const bool read = id != nullptr && (id->outcome == IdentifyOutcome::kIdentified ||
                                            id->outcome == IdentifyOutcome::kRegionMismatch);
        unit["serial_number"] = read ? json(id->serial_number) : json();
        unit["region"] = read ? json(native::Utf16ToUtf8(id->region)) : json();
        unit["region_fits"] = read ? json(id->outcome == IdentifyOutcome::kIdentified) : json();
        unit["identify_error"] =
            id != nullptr && id->fault && !read ? PortFaultJson(*id->fault) : json();
      }
      units.push_back(std::move(unit));
    }
    json report = {{"outcome", options_.identify ? "identified" : "listed"},
                   {"exit_status", ToInt(status)},
                   {"units", std::move(units)}};
    if (options_.identify) report["expected_region"] = native::Utf16ToUtf8(state_->descriptor.region);
    return report;
  }

  CommandSession session_;
  const CliOptions& options_;
  CommandEnvironment& env_;
  std::unique_ptr<SharedUpdateState> state_;
};

}  // namespace

int RunListCommand(const CliOptions& options, CommandEnvironment& env) {
  ListCommand command(options, env);
  return command.Run();
}

}  // namespace vlx::cli
