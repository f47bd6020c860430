// The main dialog on real widgets with everything around it in process: a resource module,
// the message routine over a recording sink (so no box blocks), the simulated unit behind its
// port library (which can hold the worker mid-run), the fake clock and the program's folder
// in memory.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "resources/app_messages.h"
#include "resources/recording_message_sink.h"
#include "resources/resource_module.h"
#include "platform/qt/qt_message_box_sink.h"
#include "link/clock.h"
#include "sim/sim_port_library.h"
#include "sim/simulated_unit.h"
#include "support/pattern_image.h"
#include "tests/common/memory_program_files.h"
#include "ui/main_dialog.h"
#include "update/update_services.h"

namespace vlx::gui_test {

using test::MemoryProgramFiles;

// The main dialog with its protected handlers reachable, counting how often it was shown.
class TestMainDialog final : public CVLX880GWOstrevinDlg {
 public:
  using CVLX880GWOstrevinDlg::CVLX880GWOstrevinDlg;
  using CVLX880GWOstrevinDlg::OnTimer;
  int shows = 0;

 protected:
  void showEvent(QShowEvent* event) override {
    ++shows;
    CVLX880GWOstrevinDlg::showEvent(event);
  }
};

// Sends every box to the recording sink, or to real message boxes once switched.
class SwitchableSink final : public MessageBoxSink {
 public:
  explicit SwitchableSink(MessageBoxSink& target) : target_(&target) {}
  void SwitchTo(MessageBoxSink& target) { target_ = &target; }
  std::int32_t ShowMessageBox(std::u16string_view caption, std::u16string_view text,
                              std::uint32_t type) override {
    return target_->ShowMessageBox(caption, text, type);
  }

 private:
  MessageBoxSink* target_;
};

inline constexpr char kModelAControlFile[] = "#T# Model A\n#V# 2.10\n#D# EU\n#S# 0\n#E# 32\n";

class MainDialogHarness {
 public:
  // With the program's own resources, or with `resources`.
  MainDialogHarness();
  explicit MainDialogHarness(std::unique_ptr<ResourceModule> resources);
  ~MainDialogHarness();

  // Creates the dialog (template, OnInitDialog) without showing it; false as Create gives it.
  bool Create();
  TestMainDialog& dialog() { return *dialog_; }

  // Texts of the module in use.
  std::u16string String(std::uint32_t id) const { return messages.LoadResString(id); }

  // After Create: message boxes are shown as windows owned by the dialog, not recorded.
  void UseQtMessageBoxes();

  std::unique_ptr<ResourceModule> resources;
  RecordingMessageSink sink;
  QtMessageBoxSink qt_sink;
  SwitchableSink switchable_sink{sink};
  AppMessages messages;
  MemoryProgramFiles files;
  FakeClock clock;
  sim::SimulatedUnit unit;
  sim::SimPortLibrary ports;
  UpdateServices services;
  // What the About command does; by default it counts.
  std::function<void()> about_box;
  int about_boxes = 0;

 private:
  std::unique_ptr<TestMainDialog> dialog_;
};

}  // namespace vlx::gui_test
