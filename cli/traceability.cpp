#include "cli/traceability.h"

#include "cli/native_platform.h"
#include "update/control_file.h"
#include "update/hashing_program_files.h"

namespace vlx::cli {

std::string Sha256Text(std::span<const std::uint8_t> bytes) {
  return ::vlx::Sha256Text(bytes, native::Sha256);
}

void AddTraceability(nlohmann::json& report, std::optional<std::uint32_t> serial_number,
                     const UpdateDescriptor* control, std::u16string_view caption_suffix,
                     const std::optional<std::string>& image_sha256) {
  using nlohmann::json;
  const std::u16string_view title = control != nullptr ? ControlFileTitle(control->title, caption_suffix) : u"";
  report["serial_number"] = serial_number ? json(*serial_number) : json();
  report["title"] = control != nullptr ? json(native::Utf16ToUtf8(title)) : json();
  report["version"] = control != nullptr ? json(native::Utf16ToUtf8(control->version)) : json();
  report["image_sha256"] = image_sha256 ? json(*image_sha256) : json();
}

}  // namespace vlx::cli
