// VLX880GW_Ostrevin: the operator's desktop program that rewrites the RF module's firmware.
#include "desktop/ostrevin_app.h"

int main(int argc, char** argv) {
  vlx::CVLX880GWOstrevinApp app(argc, argv);
  return app.Run();
}
