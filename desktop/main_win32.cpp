// VLX880GW_Ostrevin for Windows: the operator's desktop program that rewrites the RF module's
// firmware. A program of the Windows subsystem: no console of its own; it speaks in the
// console it was started from, into the file or pipe it was given, or in a message box.
#include "desktop/ostrevin_app_win32.h"

int main() {
  vlx::CVLX880GWOstrevinApp app;
  return app.Run();
}
