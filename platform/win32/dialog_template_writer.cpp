/*
 * Writes an extended-form dialog template into a byte vector through a little-endian Writer. First
 * comes the header, then the font block when the written style asks for one, then each control
 * starting on a four-byte boundary. Controls of a class outside the kept set become text-less
 * left-aligned statics that keep their place, size, id and visibility. Buttons become push or
 * default push buttons, and picture statics become empty text statics. Button and Static are
 * written as class ordinals, and the other kept classes by name.
 */
#include "platform/win32/dialog_template_writer.h"

#include <string>
#include <string_view>

namespace vlx {
namespace {

// The system's predefined class ordinals for Button and Static, written after a 0xFFFF marker
// instead of a class name.
constexpr std::uint16_t kButtonClassOrdinal = 0x80;
constexpr std::uint16_t kStaticClassOrdinal = 0x82;
// The low four style bits of a button select its kind (push, default push, check box and so on).
constexpr std::uint32_t kButtonTypeMask = 0x0Fu;

// Folds only the ASCII letters A to Z, so "BUTTON" matches "Button" and any other character must
// match exactly.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameClass(const std::u16string& a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Appends values low byte first: Word(0x1234) appends 0x34 then 0x12, and Dword writes its low
// word before its high word.
class Writer {
 public:
  void Word(std::uint16_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  void Dword(std::uint32_t value) {
    Word(static_cast<std::uint16_t>(value & 0xFFFF));
    Word(static_cast<std::uint16_t>(value >> 16));
  }
  void Short(std::int16_t value) { Word(static_cast<std::uint16_t>(value)); }
  void Byte(std::uint8_t value) { bytes_.push_back(value); }
  // A text up to its first U+0000 (a template cannot hold more), then the terminator.
  void Text(std::u16string_view text) {
    // Stops at the first null, so u"OK\0x" is written as "OK" plus one terminator, and an empty
    // text is a single zero word.
    for (const char16_t c : text) {
      if (c == 0) break;
      Word(static_cast<std::uint16_t>(c));
    }
    Word(0);
  }
  // A 0xFFFF word followed by the value is how the template names something by number instead of
  // by text.
  void Ordinal(std::uint16_t value) {
    Word(0xFFFF);
    Word(value);
  }
  // Pads with zero bytes until the length is a multiple of four, counted from the vector's first
  // byte.
  void AlignDword() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

bool IsShownControlClass(const std::u16string& class_name) {
  return SameClass(class_name, u"Button") || SameClass(class_name, u"Static") ||
         SameClass(class_name, u"msctls_progress32") || SameClass(class_name, u"SysLink");
}

std::vector<std::uint8_t> WriteDialogTemplate(const DialogTemplate& dialog, std::uint32_t clear_style) {
  Writer out;
  // The requested bits are cleared, and WS_CHILD is swapped for WS_POPUP so the dialog is always a
  // top-level window; with WS_VISIBLE as `clear_style` it is created hidden.
  const std::uint32_t style = (dialog.style & ~clear_style & ~WS_CHILD) | WS_POPUP;
  out.Word(1);       // version of the extended form
  out.Word(0xFFFF);  // its signature
  out.Dword(dialog.help_id);
  out.Dword(dialog.ex_style);
  out.Dword(style);
  out.Word(static_cast<std::uint16_t>(dialog.controls.size()));
  out.Short(dialog.x);
  out.Short(dialog.y);
  out.Short(dialog.cx);
  out.Short(dialog.cy);
  out.Word(0);  // no menu
  out.Word(0);  // the system's dialog class
  out.Text(dialog.caption);
  // Tested on the style after clearing, so the font block appears exactly when the written style
  // says it does.
  if ((style & DS_SETFONT) != 0) {
    out.Word(dialog.point_size);
    out.Word(dialog.weight);
    out.Byte(dialog.italic ? 1 : 0);
    out.Byte(dialog.charset);
    out.Text(dialog.typeface);
  }

  for (const DialogControl& control : dialog.controls) {
    out.AlignDword();
    // The reverse of the dialog's own swap: every control is a child window and never a popup.
    std::uint32_t control_style = (control.style & ~WS_POPUP) | WS_CHILD;
    std::u16string class_name = control.class_name;
    // A text given as an ordinal is a resource number, not words, so it is written as empty.
    bool keep_text = !control.text.ordinal;
    // The replacement keeps only WS_VISIBLE of the original style; tab stops, borders and any
    // other bits are dropped.
    if (!IsShownControlClass(class_name)) {
      class_name = u"Static";
      control_style = WS_CHILD | (control.style & WS_VISIBLE) | SS_LEFT;
      keep_text = false;
    } else if (SameClass(class_name, u"Button")) {
      // Any kind other than BS_DEFPUSHBUTTON becomes BS_PUSHBUTTON with its other style bits kept;
      // a check box (kind 2) turns into a push button.
      const std::uint32_t type = control.style & kButtonTypeMask;
      control_style = (control_style & ~kButtonTypeMask) | (type == BS_DEFPUSHBUTTON ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    } else if (SameClass(class_name, u"Static")) {
      const std::uint32_t type = control.style & kStaticTypeMask;
      if (type == SS_ICON) {
        // The layer sets the image from the resource module itself.
        keep_text = false;
      } else if (type == kStaticBitmap || type == kStaticOwnerDraw || type == kStaticEnhancedMetafile) {
        control_style = (control_style & ~kStaticTypeMask) | SS_LEFT;
        keep_text = false;
      }
    }
    out.Dword(control.help_id);
    out.Dword(control.ex_style);
    out.Dword(control_style);
    out.Short(control.x);
    out.Short(control.y);
    out.Short(control.cx);
    out.Short(control.cy);
    out.Dword(control.id);
    // A class replaced by the fallback is "Static" by now, so it too is written as an ordinal.
    if (SameClass(class_name, u"Button")) {
      out.Ordinal(kButtonClassOrdinal);
    } else if (SameClass(class_name, u"Static")) {
      out.Ordinal(kStaticClassOrdinal);
    } else {
      out.Text(class_name);
    }
    out.Text(keep_text ? std::u16string_view(control.text.text) : std::u16string_view());
    out.Word(0);  // no creation data
  }
  return out.Take();
}

}  // namespace vlx
