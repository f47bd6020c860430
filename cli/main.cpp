// vlx880gw-update: one update run of the RF module from a terminal or a script.
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli_options.h"
#include "cli/update_command.h"
#include "link/clock.h"
#include "platform/posix/port_holders.h"
#include "platform/posix/program_setup.h"
#include "platform/posix/posix_program_files.h"
#include "platform/posix/standard_streams.h"
#include "platform/posix/udev_tty_scan.h"
#include "platform/posix/stop_signals.h"
#include "platform/posix/user_language.h"

int main(int argc, char** argv) {
  using namespace vlx;
  const cli::ParsedCommandLine parsed = cli::ParseCommandLine(argc, argv);
  if (!parsed.run) {
    std::cout << parsed.out;
    std::cerr << parsed.err;
    return parsed.exit_status;
  }

  // Whoever reads the output may stop reading, and an operator may press Ctrl-C: the update
  // must still run to its end and report, as the desktop program lets a run finish before it
  // closes. Cutting a run short would leave the RF module in flash-write mode.
  posix::IgnoreBrokenPipes();
  posix::InstallStopSignals(
      "vlx880gw-update: an update run is never cut short; it ends after its report.\n");

  PosixProgramFiles files;
  RealClock clock;
  std::unique_ptr<PortLibrary> ports;
  cli::CommandEnvironment env{
      files,
      clock,
      std::cout,
      std::cerr,
      posix::IsTerminal(posix::StandardStream::kError) ? cli::ProgressRenderer::Mode::kTerminal
                                                       : cli::ProgressRenderer::Mode::kPlain,
      [&ports]() -> PortLibrary& {
        if (!ports) ports = MakePortLibrary();
        return *ports;
      },
  };
  env.user_language = posix::UserLanguage();
  env.port_holders = posix::FindPortHolders;
  env.usb_details = [](std::string_view device) {
    cli::UsbDetails details;
    if (const std::optional<posix::TtyUsbDetails> usb = posix::DescribeTtyWithUdev(device)) {
      details.serial = usb->serial;
      details.bus_path = usb->path;
    }
    return details;
  };
  return cli::RunCommand(parsed.options, env);
}
