#include "platform/qt/folder_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/qt/qt_text.h"

namespace vlx {

std::optional<std::u16string> BrowseForFolder(std::u16string_view title, std::u16string_view start) {
  QString start_folder = ToQString(start);
  if (start_folder.isEmpty() || !QFileInfo(start_folder).isDir()) start_folder = QDir::homePath();
  // The platform's own chooser where the desktop offers one (a portal, the desktop's dialog);
  // Qt's otherwise.
  const QString chosen = QFileDialog::getExistingDirectory(nullptr, ToQString(title), start_folder,
                                                           QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return std::nullopt;
  return ToU16String(QDir::toNativeSeparators(chosen));
}

}  // namespace vlx
