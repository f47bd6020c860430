// vlx880gw-update: one update run of the RF module from a terminal or a script.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/command_session.h"
#include "cli/native_platform.h"
#include "cli/update_command.h"
#include "resources/resource_choice.h"
#include "history/factory_settings.h"
#include "link/clock.h"

#if defined(VLX_TEST_PAUSE_DIVISOR)
#include "tests/common/quick_clock.h"
#endif
#if defined(_WIN32)
#include "platform/win32/command_line.h"
#include "platform/win32/setupapi_port_scan.h"
#else
#include "build_settings.h"
#include "platform/posix/device_identity.h"
#include "platform/posix/udev_tty_scan.h"
#include "platform/posix/usb_port_map.h"
#endif

int main(int argc, char** argv) {
  using namespace vlx;
#if defined(_WIN32)
  // The ANSI argv cannot hold every file name: the wide command line, in UTF-8, instead.
  std::vector<std::string> arguments = win32::Utf8Arguments();
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  if (!arguments.empty()) {
    argc = static_cast<int>(arguments.size());
    argv = pointers.data();
  }
  // The texts are written in UTF-8; the console shows them as such.
  win32::UseUtf8Console();
#endif
  const cli::ParsedCommandLine parsed = cli::ParseCommandLine(argc, argv);
  if (!parsed.run) {
    std::cout << parsed.out;
    if (parsed.error) {
      // In the user's language, from the resources the commands would have used.
      cli::NativeProgramFiles files;
      std::cerr << cli::UsageErrorText(*ChooseResourceModule(files, cli::native::UserLanguage()).module, *parsed.error);
    } else {
      std::cerr << parsed.err;
    }
    return parsed.exit_status;
  }

  cli::NativeProgramFiles files;
#if defined(VLX_TEST_PAUSE_DIVISOR)
  // The test build of the program only (tests/e2e): shorter pauses between requests.
  test::QuickClock clock(VLX_TEST_PAUSE_DIVISOR);
#else
  RealClock clock;
#endif
  std::unique_ptr<PortLibrary> ports;
  cli::CommandEnvironment env{
      files,
      clock,
      std::cout,
      std::cerr,
      cli::ProgressModeFor(cli::native::IsTerminal(cli::native::StandardStream::kError), std::getenv("TERM")),
      [&ports]() -> PortLibrary& {
        if (!ports) ports = MakePortLibrary();
        return *ports;
      },
  };
  env.user_language = cli::native::UserLanguage();

  // Whoever reads the output may stop reading, and an operator may press Ctrl-C: the update
  // must still run to its end and report, as the desktop program lets a run finish before it
  // closes. Cutting a run short would leave the RF module in flash-write mode. The notice is
  // in the operator's language; the handler writes it as it stands, so it lives to the end.
  static const std::string stop_notice = cli::StopNotice(files, env.user_language);
  cli::native::IgnoreBrokenPipes();
#if defined(_WIN32)
  cli::native::InstallStopSignals(stop_notice.c_str());
#else
  // Only a run's sequence holds a stop off: reading files, --check and the search end at once.
  posix::InstallStopSignals(stop_notice.c_str(), posix::StopSignalMode::kEndUnlessRunUnderWay);
#endif
  env.history_path = cli::native::DefaultHistoryPath();
#if defined(VLX_FACTORY_DATABASE)
  const posix::ConfigPlaces places = posix::UserConfigPlaces();
  env.factory_settings_paths = FactorySettingsPaths(places.xdg_config_dirs, places.xdg_config_home, places.home);
#endif
  env.history_origin.host = cli::native::HostName();
  env.history_origin.user = cli::native::UserName();
  env.port_holders = cli::native::FindPortHolders;
#if !defined(_WIN32)
  // The unit's USB serial number and bus path, as udev keeps them.
  env.usb_details = [](std::string_view device) {
    cli::UsbDetails details;
    if (const std::optional<posix::TtyUsbDetails> usb = posix::DescribeTtyWithUdev(device)) {
      details.serial = usb->serial;
      details.bus_path = usb->path;
    }
    return details;
  };
  env.device_identity = posix::DeviceIdentity;
  // Units whose device the port table cannot number (ttyACM128 and above) are still units.
  env.devices_beyond_search = [] {
    std::vector<posix::TtyDevice> devices;
    posix::ScanTtyDevicesWithUdev(devices);
    std::vector<std::string> paths;
    for (const std::string& name :
         posix::UnnumberedMatchingDevices(devices, {settings::kUsbVendorId, settings::kUsbProductId})) {
      paths.push_back("/dev/" + name);
    }
    return paths;
  };
  env.terminal_rows = posix::TerminalRows(posix::StandardStream::kError);
  env.terminal_columns = posix::TerminalColumns(posix::StandardStream::kError);
#else
  // The unit's USB serial number and bus path, as the device list keeps them.
  env.usb_details = [](std::string_view device) {
    cli::UsbDetails details;
    if (const std::optional<win32::UsbPortDetails> usb = win32::DescribeUsbComPort(device)) {
      details.serial = usb->serial;
      details.bus_path = usb->bus_path;
    }
    return details;
  };
#endif
  return cli::RunCommand(parsed.options, env);
}
