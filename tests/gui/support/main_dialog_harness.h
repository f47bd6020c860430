// The main dialog on real widgets with everything around it in process: a resource module,
// the message routine over a recording sink (so no box blocks), the simulated unit behind a
// gated port library, the fake clock and the program's folder in memory.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/app_messages.h"
#include "app/recording_message_sink.h"
#include "app/resource_module.h"
#include "link/clock.h"
#include "sim/sim_port_library.h"
#include "sim/simulated_unit.h"
#include "support/gated_port_library.h"
#include "support/memory_program_files.h"
#include "ui/main_dialog.h"
#include "update/update_services.h"

namespace vlx::gui_test {

// The main dialog with its protected handlers reachable.
class TestMainDialog final : public CVLX880GWOstrevinDlg {
 public:
  using CVLX880GWOstrevinDlg::CVLX880GWOstrevinDlg;
  using CVLX880GWOstrevinDlg::OnTimer;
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

  std::unique_ptr<ResourceModule> resources;
  RecordingMessageSink sink;
  AppMessages messages;
  MemoryProgramFiles files;
  FakeClock clock;
  sim::SimulatedUnit unit;
  sim::SimPortLibrary sim_ports;
  GatedPortLibrary ports;
  UpdateServices services;
  int about_boxes = 0;  // how often the About box was asked for

 private:
  std::unique_ptr<TestMainDialog> dialog_;
};

}  // namespace vlx::gui_test
