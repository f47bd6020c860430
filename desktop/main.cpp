// VLX880GW_Ostrevin: the operator's desktop program that rewrites the RF module's firmware.
#include <QFile>
#include <QStringList>

#include <iostream>

#include "desktop/desktop_options.h"
#include "desktop/ostrevin_app.h"

int main(int argc, char** argv) {
  // --help and --version need no window system: they are answered before one is asked for,
  // so that they work over ssh or on a machine without a display.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QFile::decodeName(argv[i]);
  const vlx::DesktopOptions early = vlx::ParseDesktopOptions(arguments);
  if (early.error.isEmpty() && (early.help || early.version)) {
    std::cout << (early.help ? vlx::DesktopHelpText() : vlx::DesktopVersionText()).toStdString();
    return 0;
  }
  vlx::CVLX880GWOstrevinApp app(argc, argv);
  return app.Run();
}
