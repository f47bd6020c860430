// From a resource library's bytes to a window, as the desktop program's start-up goes: the
// resource reader, the main dialog's template and the program's icon, then the dialog built
// from the template, laid out and painted, and the icon made into pixmaps. Whatever the
// parsers let through must be something the window layer builds in bounded time, stack and
// memory. Runs on Qt's offscreen platform.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "resources/resource_reader.h"
#include "platform/qt/dialog_base.h"
#include "platform/qt/resource_icon.h"

namespace {

constexpr std::uint32_t kMainDialog = 102;
constexpr std::uint32_t kAboutDialog = 100;
constexpr std::uint32_t kProgramIcon = 128;

void BuildEverything(const vlx::ResourceModule& module) {
  const QIcon icon = vlx::LoadResourceIcon(module, kProgramIcon);
  for (const int size : {16, 32, 48}) (void)icon.pixmap(size, size);
  for (const std::uint32_t id : {kMainDialog, kAboutDialog}) {
    vlx::DialogBase dialog(module, id);
    if (!dialog.Create()) continue;
    // Painting walks every control: the step that an absurd template breaks.
    QImage canvas(dialog.size(), QImage::Format_ARGB32_Premultiplied);
    if (!canvas.isNull()) dialog.render(&canvas);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication application(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (const auto library = vlx::ParseResourceLibrary(bytes)) BuildEverything(*library);
  if (const auto res = vlx::ParseResFile(bytes)) BuildEverything(*res);
  return 0;
}
