// What a dialog program's application object gives its start-up besides dialogs: the folder
// chooser and the program's settings store. The application object of each window layer
// (DialogApplication) implements it over its system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vlx {

class ProgramServices {
 public:
  virtual ~ProgramServices() = default;
  // The system's folder chooser with `title`, opening in `start`; none when it was cancelled.
  virtual std::optional<std::u16string> ChooseFolder(std::u16string_view title, std::u16string_view start) = 0;
  // A text setting of the program by section and entry; empty when it was never written or
  // cannot be read.
  virtual std::u16string ReadSetting(std::u16string_view section, std::u16string_view entry) = 0;
  // Stores a text setting; false when the settings cannot be written (the program goes on
  // without it).
  virtual bool WriteSetting(std::u16string_view section, std::u16string_view entry, std::u16string_view value) = 0;
};

}  // namespace vlx
