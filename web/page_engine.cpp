// The page's engine: what the browser updater runs in its worker. The page hands it the
// update files and asks for the checks and the run; the engine shows the programs' boxes and
// texts through the page, drives the unit through the page's port and leaves the run's report
// with the page (page_report.js). Every entry is called from JavaScript, one at a time; the
// ones that wait (boxes, the port, pauses) are called asynchronously and suspend meanwhile.
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/app_messages.h"
#include "resources/resource_choice.h"
#include "resources/resource.h"
#include "resources/resource_language.h"
#include "build_settings.h"
#include "link/hex_format.h"
#include "update/code_explanations.h"
#include "update/outcome_names.h"
#include "platform/web/page_controller_host.h"
#include "platform/web/page_files.h"
#include "platform/web/page_message_box_sink.h"
#include "platform/web/web_clock.h"
#include "platform/web/web_port_library.h"
#include "update/control_file.h"
#include "update/firmware_image.h"
#include "update/message_box_types.h"
#include "update/program_files.h"
#include "update/run_findings.h"
#include "update/string_ids.h"
#include "update/text_format.h"
#include "update/update_controller.h"

namespace vlx::web {

// page_report.js: the report's fields as the engine fills them in.
extern "C" {
void vlx_web_report_begin(void);
void vlx_web_report_text(const char* key, const char16_t* text, int length);
void vlx_web_report_ascii(const char* key, const char* text);
void vlx_web_report_number(const char* key, double value);
void vlx_web_report_null(const char* key);
void vlx_web_report_warning(const char* kind, const char* request, int block, int status, const char* text);
void vlx_web_report_end(void);
}

namespace {

// Outcomes that are no run outcome: the control file could not be read (as the command-line
// updater names it).
constexpr char kBadControlFileOutcome[] = "bad_control_file";
constexpr std::uint32_t kMainDialogId = IDD_VLX880GW_OSTREVIN_DIALOG;

std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::u16string UsbId() {
  return Ascii(FormatHex(settings::kUsbVendorId, 4, HexCase::kLower) + "-" +
               FormatHex(settings::kUsbProductId, 4, HexCase::kLower));
}

// The controller writes "updating" on the status line once its worker has started. There are
// no threads here, so the worker runs inside that start and the line would stay empty for the
// whole run: the page writes it when the run's progress timer starts, just before.
class RunningStatusHost final : public ControllerHost {
 public:
  RunningStatusHost(ControllerHost& page, const OperatorMessages& messages) : page_(page), messages_(messages) {}

  void SetProgressPos(int position) override { page_.SetProgressPos(position); }
  void SetStatusText(std::u16string_view text) override { page_.SetStatusText(text); }
  void EnableControl(int control_id, bool enable) override { page_.EnableControl(control_id, enable); }
  void StartTimer(std::uint32_t timer_id, std::uint32_t period_ms) override {
    if (timer_id == kProgressTimerId) page_.SetStatusText(messages_.LoadResString(kStrUpdating));
    page_.StartTimer(timer_id, period_ms);
  }
  void StopTimer(std::uint32_t timer_id) override { page_.StopTimer(timer_id); }
  void DispatchPendingMessages() override { page_.DispatchPendingMessages(); }

 private:
  ControllerHost& page_;
  const OperatorMessages& messages_;
};

class PageEngine {
 public:
  PageEngine() : ports_(UsbId()), resources_(ChooseResourceModule(files_, "ja")), messages_(*resources_.module, sink_) {}

  // The language of the browser, as a locale name ("en_US"): the English library is used for
  // every language but Japanese, when the page supplied it.
  void UseLanguage(std::string_view language) {
    ResourceChoice choice = ChooseResourceModule(files_, language);
    messages_.UseResourceModule(*choice.module);
    resources_ = std::move(choice);  // the module just set in use lives on in resources_
  }

  PageFiles& Files() { return files_; }
  AppMessages& Messages() { return messages_; }

  std::u16string ControlText(std::uint32_t control_id) const {
    const std::optional<DialogTemplate> dialog = resources_.module->FindDialog(kMainDialogId);
    if (!dialog) return {};
    for (const DialogControl& control : dialog->controls) {
      if (control.id == control_id) return control.text.text;
    }
    return {};
  }

  // The window title for the files given, or the caption when the control file cannot be read.
  std::u16string Title() {
    UpdateDescriptor descriptor;
    if (ReadUpdateControlFile(files_, kPageFolder, messages_, descriptor) < 0) {
      return messages_.LoadResString(kStrCaption);
    }
    return FormatWindowTitle(descriptor.title, descriptor.version, descriptor.region);
  }

  // The programs' checks of the files, before any port is opened: control file, block range,
  // image. True when a run may start; otherwise the box was shown and the report made.
  bool Check() {
    state_ = std::make_unique<SharedUpdateState>();
    control_read_ = false;
    if (ReadUpdateControlFile(files_, kPageFolder, messages_, state_->descriptor) < 0) {
      messages_.MessageBox(messages_.LoadResString(kStrBadControlFile), MB_ICONINFORMATION);
      Report(kBadControlFileOutcome, nullptr);
      return false;
    }
    control_read_ = true;
    state_->step_total = StepTotal(state_->descriptor);
    if (CheckBlockRange(state_->descriptor) != BlockRangeProblem::kOk) {
      messages_.MessageBox(messages_.LoadResString(kStrBadControlFile), MB_OK);
      Report(OutcomeName(RunOutcome::kBadBlockRange), nullptr);
      return false;
    }
    if (!LoadFirmwareImage(files_, kPageFolder, messages_, *state_)) {
      Report(OutcomeName(RunOutcome::kImageNotLoaded), nullptr);
      return false;
    }
    FreeFirmwareImage(*state_);
    return true;
  }

  // One update run on the page's port, after a Check that passed.
  void Run() {
    // The report's image hash is of the bytes the run itself read, as the command-line
    // updater's: a run that ends before it reads the image has none.
    state_->image_read = {};
    UpdateServices services{ports_, clock_, messages_, files_};
    RunningStatusHost host(host_, messages_);
    UpdateController controller(host, services, *state_, kPageFolder);
    controller_ = &controller;
    controller.StartUpdate();
    controller_ = nullptr;
    const RunReport& report = controller.LastReport();
    Report(OutcomeName(report.outcome), &report);
  }

  void OnTimer(std::uint32_t timer_id) {
    if (controller_ != nullptr) controller_->OnTimer(timer_id);
  }

 private:
  // Hands the page the report of the checks or the run, with the --json report's field names.
  void Report(std::string_view outcome, const RunReport* run) {
    vlx_web_report_begin();
    vlx_web_report_ascii("outcome", std::string(outcome).c_str());
    const bool worker_ran =
        run != nullptr && (run->outcome == RunOutcome::kSucceeded || run->outcome == RunOutcome::kUpdateFailed);
    if (worker_ran) {
      vlx_web_report_number("code", run->sequence_result);
    } else {
      vlx_web_report_null("code");
    }
    if (run != nullptr && run->outcome == RunOutcome::kUpdateFailed) {
      const CodeExplanation explanation = ExplainCode(run->sequence_result);
      Text("code_meaning", messages_.LoadResString(explanation.meaning));
      Text("code_advice", messages_.LoadResString(explanation.advice));
    } else {
      vlx_web_report_null("code_meaning");
      vlx_web_report_null("code_advice");
    }
    if (run != nullptr && run->unit_serial_number) {
      vlx_web_report_number("serial_number", *run->unit_serial_number);
    } else {
      vlx_web_report_null("serial_number");
    }
    if (run != nullptr && !run->unit_region.empty()) {
      Text("region", run->unit_region);
    } else {
      vlx_web_report_null("region");
    }
    const UpdateDescriptor& d = state_->descriptor;
    if (control_read_) {
      // The title as the file writes it: without the caption the reading appended.
      std::u16string title = d.title;
      const std::u16string appended = u" " + messages_.LoadResString(kStrCaption);
      if (title.size() >= appended.size() && title.ends_with(appended)) title.resize(title.size() - appended.size());
      Text("title", title);
      Text("version", d.version);
      Text("expected_region", d.region);
    } else {
      vlx_web_report_null("title");
      vlx_web_report_null("version");
      vlx_web_report_null("expected_region");
    }
    const std::string device = run != nullptr ? run->unit_port.device : std::string();
    if (device.empty()) {
      vlx_web_report_null("device");
    } else {
      vlx_web_report_ascii("device", device.c_str());
    }
    vlx_web_report_number("blocks_sent", run != nullptr ? run->blocks_sent : 0);
    vlx_web_report_number("blocks_verified", run != nullptr ? run->blocks_verified : 0);
    vlx_web_report_number("steps", run != nullptr ? run->steps : 0);
    vlx_web_report_number("step_total", state_->step_total);
    vlx_web_report_number("duration_ms", run != nullptr ? static_cast<double>(run->duration_ms) : 0.0);
    vlx_web_report_number("image_read", state_->image_read.status == FileReadStatus::kOk ? 1 : 0);
    if (run != nullptr && run->port_fault) {
      const PortFault& fault = *run->port_fault;
      vlx_web_report_ascii("port_operation", std::string(PortOperationText(fault.operation)).c_str());
      vlx_web_report_ascii("port_failure", std::string(PortFailureText(fault.result.failure())).c_str());
    } else {
      vlx_web_report_null("port_operation");
    }
    if (run != nullptr) {
      for (const RunFinding& f : run->findings) {
        vlx_web_report_warning(FindingKindName(f.kind).c_str(), f.request.c_str(), f.block,
                               f.kind == FindingKind::kInnerRefusal ? f.status : -1, FindingText(f).c_str());
      }
      if (run->outcome == RunOutcome::kSucceeded && !run->findings.empty()) {
        vlx_web_report_warning("may_run_old_firmware", "", -1, -1, kMayRunOldFirmware);
      }
    }
    vlx_web_report_end();
  }

  void Text(const char* key, std::u16string_view text) {
    vlx_web_report_text(key, text.data(), static_cast<int>(text.size()));
  }

  WebPortLibrary ports_;
  WebClock clock_;
  PageFiles files_;
  PageMessageBoxSink sink_;
  ResourceChoice resources_;
  AppMessages messages_;
  PageControllerHost host_{[this](std::uint32_t id) { OnTimer(id); }};
  std::unique_ptr<SharedUpdateState> state_ = std::make_unique<SharedUpdateState>();
  bool control_read_ = false;
  UpdateController* controller_ = nullptr;
};

PageEngine& Engine() {
  static PageEngine engine;
  return engine;
}

// The last text an entry answered with; the page reads it before its next call.
std::u16string answer;

const char16_t* Answer(std::u16string text) {
  answer = std::move(text);
  return answer.c_str();
}

// The path the page's file named `name` lies at, or empty for a name that is no update file.
std::u16string UpdateFilePath(std::string_view name) {
  const std::u16string wide = Ascii(name);
  if (wide == kControlFileName || wide == kFirmwareFileName) return ProgramFilePath(kPageFolder, wide);
  return {};
}

std::vector<std::uint8_t> Bytes(const std::uint8_t* bytes, int count) {
  return count > 0 ? std::vector<std::uint8_t>(bytes, bytes + count) : std::vector<std::uint8_t>();
}

}  // namespace
}  // namespace vlx::web

using vlx::web::Engine;

extern "C" {

EMSCRIPTEN_KEEPALIVE int vlx_page_usb_vendor(void) { return vlx::settings::kUsbVendorId; }
EMSCRIPTEN_KEEPALIVE int vlx_page_usb_product(void) { return vlx::settings::kUsbProductId; }

// Bytes worth taking of an update file: more than the largest file the engine accepts, so
// that it still sees, and refuses, one that is too large, and never more.
EMSCRIPTEN_KEEPALIVE double vlx_page_file_take_limit(void) {
  return static_cast<double>(vlx::kMaxImageFileSize + 1);
}

// The English resource library, read as data only; before vlx_page_use_language.
EMSCRIPTEN_KEEPALIVE void vlx_page_put_english_library(const std::uint8_t* bytes, int count) {
  Engine().Files().Put(vlx::EnglishLibraryPath(vlx::web::kPageFolder), vlx::web::Bytes(bytes, count));
}

EMSCRIPTEN_KEEPALIVE void vlx_page_use_language(const char* language) { Engine().UseLanguage(language); }

// Places an update file the user gave; 1 when `name` is one of the two update files, else 0
// (and nothing is kept).
EMSCRIPTEN_KEEPALIVE int vlx_page_put_file(const char* name, const std::uint8_t* bytes, int count) {
  const std::u16string path = vlx::web::UpdateFilePath(name);
  if (path.empty()) return 0;
  Engine().Files().Put(path, vlx::web::Bytes(bytes, count));
  return 1;
}

EMSCRIPTEN_KEEPALIVE void vlx_page_clear_files(void) {
  Engine().Files().Remove(vlx::ProgramFilePath(vlx::web::kPageFolder, vlx::kControlFileName));
  Engine().Files().Remove(vlx::ProgramFilePath(vlx::web::kPageFolder, vlx::kFirmwareFileName));
}

// Texts, as UTF-16 that stays valid until the next call: string `id` of the string table, the
// text of control `id` of the main dialog, the window title for the files given.
EMSCRIPTEN_KEEPALIVE const char16_t* vlx_page_string(int id) {
  return vlx::web::Answer(Engine().Messages().LoadResString(static_cast<std::uint32_t>(id)));
}
EMSCRIPTEN_KEEPALIVE const char16_t* vlx_page_control_text(int id) {
  return vlx::web::Answer(Engine().ControlText(static_cast<std::uint32_t>(id)));
}
EMSCRIPTEN_KEEPALIVE const char16_t* vlx_page_title(void) { return vlx::web::Answer(Engine().Title()); }
EMSCRIPTEN_KEEPALIVE int vlx_page_answer_length(void) { return static_cast<int>(vlx::web::answer.size()); }

// Asynchronous: may show a box. 1 when a run may start; 0 when the report was made.
EMSCRIPTEN_KEEPALIVE int vlx_page_check(void) { return Engine().Check() ? 1 : 0; }

// Asynchronous: the run, its boxes and its report.
EMSCRIPTEN_KEEPALIVE void vlx_page_run(void) { Engine().Run(); }

}  // extern "C"
