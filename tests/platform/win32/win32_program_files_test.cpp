// The Win32 program files on the prefix's own file system: the path limit as the system
// counts it.
#include "platform/win32/win32_program_files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace vlx {
namespace {

std::u16string U16(const std::wstring& text) { return {text.begin(), text.end()}; }

// A relative path that is short itself but passes MAX_PATH behind a deep current folder is
// "path too long", not "missing".
TEST(Win32ProgramFiles, RelativePathCountsWithTheCurrentFolder) {
  wchar_t temp[MAX_PATH] = {};
  ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
  std::wstring deep = std::wstring(temp) + L"vlx-path-limit-" + std::to_wstring(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS);
  const std::wstring top = deep;
  while (deep.size() < MAX_PATH - 40) {
    deep += L"\\" + std::wstring(20, L'd');
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS);
  }
  wchar_t previous[MAX_PATH] = {};
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, previous), 0u);
  ASSERT_NE(SetCurrentDirectoryW(deep.c_str()), 0);

  Win32ProgramFiles files;
  const std::wstring relative =
      std::wstring(L"update-files-of-the-line\\") + std::wstring(30, L'u') + L"\\UpDateMng.txt";
  ASSERT_LT(relative.size(), static_cast<std::size_t>(MAX_PATH));
  EXPECT_EQ(files.ReadFileExclusive(U16(relative)).status, FileReadStatus::kPathTooLong);
  // A short one beside it is only missing.
  EXPECT_EQ(files.ReadFileExclusive(u"UpDateMng.txt").status, FileReadStatus::kCannotOpen);

  SetCurrentDirectoryW(previous);
  while (deep.size() > top.size()) {
    RemoveDirectoryW(deep.c_str());
    deep.resize(deep.find_last_of(L'\\'));
  }
  RemoveDirectoryW(top.c_str());
}

}  // namespace
}  // namespace vlx
