#include "resources/dialog_template_parser.h"

#include <string>
#include <utility>

#include "resources/byte_reader.h"

namespace vlx {
namespace {

constexpr std::uint16_t kExtendedVersion = 1;
constexpr std::uint16_t kExtendedSignature = 0xFFFF;
// A classic template gives no character set; the window system then uses its default one.
constexpr std::uint8_t kDefaultCharset = 1;

std::u16string ClassNameOf(const NameOrOrdinal& name) {
  if (!name.ordinal) return name.text;
  switch (*name.ordinal) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    default: break;
  }
  std::u16string text = u"#";
  for (char c : std::to_string(*name.ordinal)) text.push_back(static_cast<char16_t>(c));
  return text;
}

// Class, text and creation data: the tail that both item forms share.
void ReadItemTail(ByteReader& reader, DialogControl& control) {
  control.class_name = ClassNameOf(reader.NameOrOrd());
  control.text = reader.NameOrOrd();
  // The count gives the bytes of creation data that follow it.
  const std::uint16_t extra = reader.U16();
  const auto data = reader.Bytes(extra);
  control.creation_data.assign(data.begin(), data.end());
}

void ReadHeaderTail(ByteReader& reader, DialogTemplate& dialog) {
  dialog.x = reader.I16();
  dialog.y = reader.I16();
  dialog.cx = reader.I16();
  dialog.cy = reader.I16();
  dialog.menu = reader.NameOrOrd();
  dialog.window_class = reader.NameOrOrd();
  dialog.caption = reader.String16();
}

bool ReadExtended(ByteReader& reader, DialogTemplate& dialog) {
  reader.Skip(4);  // version and signature, already checked
  dialog.extended = true;
  dialog.help_id = reader.U32();
  dialog.ex_style = reader.U32();
  dialog.style = reader.U32();
  const std::uint16_t count = reader.U16();
  ReadHeaderTail(reader, dialog);
  if (dialog.style & DS_SETFONT) {
    dialog.point_size = reader.U16();
    dialog.weight = reader.U16();
    dialog.italic = reader.U8() != 0;
    dialog.charset = reader.U8();
    dialog.typeface = reader.String16();
  }
  for (std::uint16_t i = 0; i < count && reader.ok(); ++i) {
    reader.AlignTo4();
    DialogControl control;
    control.help_id = reader.U32();
    control.ex_style = reader.U32();
    control.style = reader.U32();
    control.x = reader.I16();
    control.y = reader.I16();
    control.cx = reader.I16();
    control.cy = reader.I16();
    control.id = reader.U32();
    ReadItemTail(reader, control);
    if (reader.ok()) dialog.controls.push_back(std::move(control));
  }
  return reader.ok();
}

bool ReadClassic(ByteReader& reader, DialogTemplate& dialog) {
  dialog.style = reader.U32();
  dialog.ex_style = reader.U32();
  const std::uint16_t count = reader.U16();
  ReadHeaderTail(reader, dialog);
  if (dialog.style & DS_SETFONT) {
    dialog.point_size = reader.U16();
    dialog.charset = kDefaultCharset;
    dialog.typeface = reader.String16();
  }
  for (std::uint16_t i = 0; i < count && reader.ok(); ++i) {
    reader.AlignTo4();
    DialogControl control;
    control.style = reader.U32();
    control.ex_style = reader.U32();
    control.x = reader.I16();
    control.y = reader.I16();
    control.cx = reader.I16();
    control.cy = reader.I16();
    control.id = reader.U16();
    ReadItemTail(reader, control);
    if (reader.ok()) dialog.controls.push_back(std::move(control));
  }
  return reader.ok();
}

bool WithinExtent(std::int16_t value) { return value >= 0 && value <= kMaxDialogExtent; }
bool WithinPosition(std::int16_t value) { return value >= -kMaxDialogExtent && value <= kMaxDialogExtent; }

// The template read, or why not.
struct Parsed {
  std::optional<DialogTemplate> dialog;
  std::string problem;
};

Parsed Parse(std::span<const std::uint8_t> bytes) {
  ByteReader probe(bytes);
  const std::uint16_t version = probe.U16();
  const std::uint16_t signature = probe.U16();
  if (bytes.empty()) return {std::nullopt, "it is empty"};
  if (!probe.ok()) return {std::nullopt, "it ends within its header"};
  // The count follows the version, signature, help id and both styles (16 bytes) in the
  // extended form, and both styles (8 bytes) in the classic one.
  const bool extended = version == kExtendedVersion && signature == kExtendedSignature;
  ByteReader count_reader(bytes);
  count_reader.Skip(extended ? 16 : 8);
  const std::uint16_t count = count_reader.U16();
  if (!count_reader.ok()) return {std::nullopt, "it ends within its header"};
  if (count > kMaxDialogControls) {
    return {std::nullopt, "it lists " + std::to_string(count) + " controls; at most " +
                              std::to_string(kMaxDialogControls) + " are accepted"};
  }

  ByteReader reader(bytes);
  DialogTemplate dialog;
  const bool read = extended ? ReadExtended(reader, dialog) : ReadClassic(reader, dialog);
  if (!read) {
    return {std::nullopt, "it is cut short: it lists " + std::to_string(count) + " controls and holds " +
                              std::to_string(dialog.controls.size())};
  }
  const std::string screen = " dialog units lie beyond what a screen shows (at most " +
                             std::to_string(kMaxDialogExtent) + ")";
  if (!WithinExtent(dialog.cx) || !WithinExtent(dialog.cy)) {
    return {std::nullopt, "its size " + std::to_string(dialog.cx) + " x " + std::to_string(dialog.cy) + screen};
  }
  for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
    const DialogControl& c = dialog.controls[i];
    // A control's own negative size only hides it; its magnitude is what is bounded.
    if (!WithinPosition(c.x) || !WithinPosition(c.y) || !WithinPosition(c.cx) || !WithinPosition(c.cy)) {
      return {std::nullopt, "its control " + std::to_string(i + 1) + " at " + std::to_string(c.x) + ", " +
                                std::to_string(c.y) + " sized " + std::to_string(c.cx) + " x " +
                                std::to_string(c.cy) + screen};
    }
  }
  return {std::move(dialog), {}};
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const std::uint8_t> bytes) {
  return Parse(bytes).dialog;
}

std::string DialogTemplateProblem(std::span<const std::uint8_t> bytes) { return Parse(bytes).problem; }

}  // namespace vlx
