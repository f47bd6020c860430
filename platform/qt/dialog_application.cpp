#include "platform/qt/dialog_application.h"

#include <QSettings>

#include "platform/qt/folder_chooser.h"
#include "platform/qt/qt_text.h"

namespace vlx {

DialogApplication::DialogApplication(int& argc, char** argv)
    : argc_(argc), argv_(argv), app_(argc, argv), sink_(std::make_unique<QtMessageBoxSink>()) {
  // The program ends when its dialog returns, never because a window closed: a message box
  // must not end the dialog's run.
  QApplication::setQuitOnLastWindowClosed(false);
}

DialogApplication::~DialogApplication() = default;

std::optional<std::u16string> DialogApplication::ChooseFolder(std::u16string_view title, std::u16string_view start) {
  return BrowseForFolder(title, start);
}

int DialogApplication::Run() {
  InitInstance();
  return exit_status_;
}

std::vector<std::string> DialogApplication::Arguments() const {
  // Qt removes the options it took from argv and lowers argc to match.
  std::vector<std::string> arguments;
  for (int i = 0; i < argc_; ++i) arguments.emplace_back(argv_[i] != nullptr ? argv_[i] : "");
  return arguments;
}

void DialogApplication::SetRegistryKey(const QString& organisation) {
  QCoreApplication::setOrganizationName(organisation);
}

namespace {

QString SettingKey(std::u16string_view section, std::u16string_view entry) {
  return ToQString(section) + QLatin1Char('/') + ToQString(entry);
}

}  // namespace

std::u16string DialogApplication::ReadSetting(std::u16string_view section, std::u16string_view entry) {
  const QSettings settings;
  const QVariant value = settings.value(SettingKey(section, entry));
  return value.isValid() ? ToU16String(value.toString()) : std::u16string();
}

bool DialogApplication::WriteSetting(std::u16string_view section, std::u16string_view entry,
                                     std::u16string_view value) {
  QSettings settings;
  settings.setValue(SettingKey(section, entry), ToQString(value));
  settings.sync();
  return settings.status() == QSettings::NoError;
}

}  // namespace vlx
