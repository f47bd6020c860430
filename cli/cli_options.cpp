#include "cli/cli_options.h"

#include <CLI/CLI.hpp>

#include <sstream>

#include "cli/exit_status.h"

#ifndef VLX_VERSION
#error "VLX_VERSION must be defined by the build"
#endif

namespace vlx::cli {

bool IsBatch(const CliOptions& options) { return !options.check && (options.all || options.ports.size() > 1); }

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  ParsedCommandLine parsed;
  CliOptions& options = parsed.options;

  CLI::App app(
      "Rewrites the firmware of the RF module in one connected VLX880GW base unit, exactly as\n"
      "the desktop program does: finds the unit, checks its region, sends and verifies the\n"
      "blocks, switches the boot bank. The system's messages are printed on standard output,\n"
      "the final report last; a progress bar goes to standard error. With --all or several\n"
      "--port, every unit is updated at once: one result line per unit, then a summary.",
      "vlx880gw-update");
  app.set_version_flag("--version", std::string("vlx880gw-update ") + VLX_VERSION);
  app.add_option("--dir", options.dir,
                 "Folder of UpDateMng.txt and VLX880GW_RF_Firm.bin (default: the program's folder)")
      ->type_name("DIR");
  app.add_option("--port", options.ports,
                 "Use this serial device as the only candidate instead of searching by USB id;\n"
                 "given several times, update those units at once")
      ->type_name("PATH")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_flag("--all", options.all,
               "Update every unit that the USB search finds, all at once, each on its own port");
  app.add_flag("--json", options.json,
               "Print one JSON object at the end instead of the text lines");
  app.add_flag("--check", options.check,
               "Check the control file and the image, print the block plan and the expected\n"
               "duration; no port is touched");
  CLI::Option* list = app.add_flag(
      "--list", options.list,
      "List the units found (device, USB serial number and bus path, whether each opens and why\n"
      "not) without sending anything");
  CLI::Option* identify = app.add_flag(
      "--identify", options.identify,
      "As --list, and read each unit's serial number and region (that exchange only) and say\n"
      "whether the region fits the update folder's control file");
  list->excludes("--check");
  identify->excludes("--check");
  list->excludes(identify);
  app.add_option("--trace", options.trace,
                 "Write every frame sent and received, with its time, as hex to FILE")
      ->type_name("FILE");
  app.footer("Exit status:\n" + ExitStatusTable());

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = app.exit(e, out, err);
    parsed.out = out.str();
    parsed.err = err.str();
    parsed.exit_status = code == 0 ? ToInt(ExitStatus::kSuccess) : ToInt(ExitStatus::kUsage);
    return parsed;
  }
  if (options.dir && options.dir->empty()) {
    // An empty folder would otherwise name the root's files ("/UpDateMng.txt").
    parsed.err = "--dir: the folder name is empty\n";
    parsed.exit_status = ToInt(ExitStatus::kUsage);
    return parsed;
  }
  if (options.trace && options.trace->empty()) {
    parsed.err = "--trace: the file name is empty\n";
    parsed.exit_status = ToInt(ExitStatus::kUsage);
    return parsed;
  }
  for (const std::string& port : options.ports) {
    if (port.empty()) {
      parsed.err = "--port: the device name is empty\n";
      parsed.exit_status = ToInt(ExitStatus::kUsage);
      return parsed;
    }
  }
  if (options.all && !options.ports.empty()) {
    parsed.err = "--all searches for the units itself; name them with --port or use --all, not both\n";
    parsed.exit_status = ToInt(ExitStatus::kUsage);
    return parsed;
  }
  if (IsBatch(options) && options.trace) {
    // One file cannot keep several units' frames apart.
    parsed.err = "--trace records one unit's run; it cannot be used with --all or several --port\n";
    parsed.exit_status = ToInt(ExitStatus::kUsage);
    return parsed;
  }
  parsed.run = true;
  return parsed;
}

}  // namespace vlx::cli
