#include "cli/traceability.h"

#include "cli/native_platform.h"
#include "update/hashing_program_files.h"

namespace vlx::cli {

std::string Sha256Text(std::span<const std::uint8_t> bytes) {
  return ::vlx::Sha256Text(bytes, native::Sha256);
}

void AddTraceability(nlohmann::json& report, std::optional<std::uint32_t> serial_number,
                     const UpdateDescriptor* control, std::u16string_view caption_suffix,
                     const std::optional<std::string>& image_sha256) {
  using nlohmann::json;
  std::u16string title = control != nullptr ? control->title : std::u16string();
  const std::u16string appended = u" " + std::u16string(caption_suffix);
  if (title.size() >= appended.size() && title.ends_with(appended)) title.resize(title.size() - appended.size());
  report["serial_number"] = serial_number ? json(*serial_number) : json();
  report["title"] = control != nullptr ? json(native::Utf16ToUtf8(title)) : json();
  report["version"] = control != nullptr ? json(native::Utf16ToUtf8(control->version)) : json();
  report["image_sha256"] = image_sha256 ? json(*image_sha256) : json();
}

}  // namespace vlx::cli
