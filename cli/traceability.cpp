#include "cli/traceability.h"
#include "cli/native_platform.h"

#include "link/hex_format.h"
#include "update/firmware_image.h"

namespace vlx::cli {

std::optional<std::string> ImageFileSha256(ProgramFiles& files, std::u16string_view folder) {
  const FileContents contents =
      files.ReadFileStart(ProgramFilePath(folder, kFirmwareFileName), kMaxImageFileSize, kMaxImageFileSize);
  if (contents.status != FileReadStatus::kOk || contents.bytes.size() != contents.file_size) return std::nullopt;
  return FormatHexBytes(native::Sha256(contents.bytes), HexCase::kLower);
}

void AddTraceability(nlohmann::json& report, const RunReport* run, const UpdateDescriptor* control,
                     std::u16string_view caption_suffix, const std::optional<std::string>& image_sha256) {
  using nlohmann::json;
  std::u16string title = control != nullptr ? control->title : std::u16string();
  const std::u16string appended = u" " + std::u16string(caption_suffix);
  if (title.size() >= appended.size() && title.ends_with(appended)) title.resize(title.size() - appended.size());
  report["serial_number"] = run != nullptr && run->unit_serial_number ? json(*run->unit_serial_number) : json();
  report["title"] = control != nullptr ? json(native::Utf16ToUtf8(title)) : json();
  report["version"] = control != nullptr ? json(native::Utf16ToUtf8(control->version)) : json();
  report["image_sha256"] = image_sha256 ? json(*image_sha256) : json();
}

}  // namespace vlx::cli
