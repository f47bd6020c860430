// VLX880GW_Ostrevin: the operator's desktop program that rewrites the RF module's firmware.
#include <iostream>
#include <string>
#include <vector>

#include "desktop/desktop_arguments.h"
#include "desktop/ostrevin_app.h"
#include "platform/posix/runtime_folder.h"

int main(int argc, char** argv) {
  // --help and --version need no window system: they are answered before one is asked for,
  // so that they work over ssh or on a machine without a display.
  const vlx::DesktopArguments early = vlx::ParseDesktopArguments(std::vector<std::string>(argv, argv + argc));
  if (!early.error && (early.help || early.version)) {
    std::cout << (early.help ? vlx::DesktopArgumentsHelp() : vlx::DesktopArgumentsVersion());
    return 0;
  }
  // Over ssh or su there is often no runtime folder of this user's for Qt, which would warn.
  const vlx::posix::RuntimeFolder runtime;
  vlx::CVLX880GWOstrevinApp app(argc, argv);
  return app.Run();
}
