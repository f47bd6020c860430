// VLX880GW_Ostrevin for Windows: the operator's desktop program that rewrites the RF module's
// firmware. A program of the Windows subsystem: no console of its own; what it writes to
// standard error reaches a file or pipe it was started with.
#include "desktop/ostrevin_app_win32.h"

int main() {
  vlx::CVLX880GWOstrevinApp app;
  return app.Run();
}
