/*
 * Builds the main dialog's surroundings in process, seeds the in-memory folder with a control file
 * and a firmware image, and creates the dialog only when Create is called.
 */
#include "support/main_dialog_harness.h"

#include "resources/resource_reader.h"
#include "update/control_file.h"
#include "update/firmware_image.h"

namespace vlx::gui_test {

MainDialogHarness::MainDialogHarness() : MainDialogHarness(LoadBuiltInResources()) {}

MainDialogHarness::MainDialogHarness(std::unique_ptr<ResourceModule> module)
    : resources(std::move(module)),
      messages(*resources, switchable_sink),
      ports(unit, clock),
      services{ports, clock, messages, files} {
  files.Put(kControlFileName, std::string_view(kModelAControlFile));
  files.Put(kFirmwareFileName, PatternImage());
  about_box = [this] { ++about_boxes; };
}

void MainDialogHarness::UseQtMessageBoxes() {
  switchable_sink.SwitchTo(qt_sink);
  qt_sink.SetOwner(dialog_.get());
}

MainDialogHarness::~MainDialogHarness() {
  ports.ReleaseWrite();
  dialog_.reset();
}

bool MainDialogHarness::Create() {
  // The lambda calls about_box when invoked, so replacing about_box after Create still takes
  // effect.
  dialog_ = std::make_unique<TestMainDialog>(*resources, services, [this] { about_box(); });
  return dialog_->Create();
}

}  // namespace vlx::gui_test
