/*
 * Shows the shell's file-open dialog in folder-picking mode, optionally starting in a given
 * folder, and returns the file-system path the user chose. Each COM object lives in a Releaser, so
 * every early return releases what was created. When the dialog cannot be created, for example
 * because COM is not initialised on the thread, nothing is returned.
 */
#include "platform/win32/folder_chooser.h"

#include "platform/win32/utf.h"

#include <windows.h>
#include <shobjidl.h>

namespace vlx {
namespace {

// Holds one COM pointer and calls Release on it when the scope ends, unless it is still null.
template <typename T>
struct Releaser {
  T* pointer = nullptr;
  ~Releaser() {
    if (pointer != nullptr) pointer->Release();
  }
};

}  // namespace

std::optional<std::u16string> BrowseForFolder(std::u16string_view title, std::u16string_view start) {
  Releaser<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog.pointer)))) {
    return std::nullopt;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog.pointer->GetOptions(&options);
  // Keeps the dialog's default options and adds folder picking, real file-system paths only, and
  // existing paths only.
  dialog.pointer->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  const std::wstring wide_title = win32::ToWide(title);
  dialog.pointer->SetTitle(wide_title.c_str());
  // A start folder that cannot be parsed is skipped, so the dialog opens where the system chooses.
  if (!start.empty()) {
    const std::wstring wide_start = win32::ToWide(start);
    Releaser<IShellItem> folder;
    if (SUCCEEDED(SHCreateItemFromParsingName(wide_start.c_str(), nullptr, IID_PPV_ARGS(&folder.pointer)))) {
      dialog.pointer->SetFolder(folder.pointer);
    }
  }
  // The dialog is owned by the thread's active window, if there is one.
  if (FAILED(dialog.pointer->Show(GetActiveWindow()))) return std::nullopt;  // cancelled
  Releaser<IShellItem> chosen;
  if (FAILED(dialog.pointer->GetResult(&chosen.pointer))) return std::nullopt;
  PWSTR path = nullptr;
  if (FAILED(chosen.pointer->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) return std::nullopt;
  // The path was allocated by the shell; it is copied first and then freed with the matching
  // allocator.
  std::u16string result = win32::FromWide(path);
  CoTaskMemFree(path);
  return result;
}

}  // namespace vlx
