#include "cli/console.h"

#include "cli/native_platform.h"
#include "link/safe_text.h"

namespace vlx::cli {

ProgressRenderer::Mode ProgressModeFor(bool stream_is_terminal, const char* term) {
  const bool moves_cursor = term == nullptr || std::string_view(term) != "dumb";
  return stream_is_terminal && moves_cursor ? ProgressRenderer::Mode::kTerminal : ProgressRenderer::Mode::kPlain;
}

Console::Console(std::ostream& out, std::ostream& err, ProgressRenderer::Mode progress_mode,
                 bool human_lines)
    : out_(out), err_(err), progress_(progress_mode), human_lines_(human_lines) {}

std::string Console::TerminalText(std::u16string_view text) {
  return native::Utf16ToUtf8(SafeText(text, true));
}

std::string Console::TerminalText(std::string_view utf8) { return TerminalText(native::Utf8ToUtf16(utf8)); }

void Console::WriteLines(std::u16string_view first_prefix, std::u16string_view text) {
  if (!human_lines_) return;
  err_ << progress_.Suspend();
  err_.flush();
  std::u16string_view rest = text;
  bool first = true;
  for (;;) {
    const std::size_t lf = rest.find(u'\n');
    const std::u16string_view line = rest.substr(0, lf);
    out_ << TerminalText(first ? first_prefix : u"  ") << TerminalText(line) << '\n';
    first = false;
    if (lf == std::u16string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
  out_.flush();
  err_ << progress_.Resume();
  err_.flush();
}

void Console::PrintLine(std::u16string_view text) {
  std::lock_guard lock(mutex_);
  WriteLines(u"", text);
}

void Console::SetStatus(std::u16string_view text) {
  std::lock_guard lock(mutex_);
  status_.assign(text);
  if (text.empty() || text == printed_status_) return;
  printed_status_.assign(text);
  WriteLines(u"", text);
}

void Console::ShowBox(std::u16string_view caption, std::u16string_view text, std::uint32_t type) {
  std::lock_guard lock(mutex_);
  boxes_.push_back({type, std::u16string(caption), std::u16string(text)});
  if (!text.empty() && text == status_ && text == printed_status_) return;
  std::u16string prefix = u"[";
  prefix.append(caption).append(u"] ");
  WriteLines(prefix, text);
}

void Console::Progress(int percent, bool final) {
  std::lock_guard lock(mutex_);
  err_ << progress_.Update(percent, final);
  err_.flush();
}

void Console::EndProgress() {
  std::lock_guard lock(mutex_);
  err_ << progress_.Finish();
  err_.flush();
}

std::u16string Console::Status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

std::vector<ShownBox> Console::Boxes() const {
  std::lock_guard lock(mutex_);
  return boxes_;
}

}  // namespace vlx::cli
