// Drives VLX880GW_Ostrevin.exe as an operator would, from another program in the same Wine
// prefix (or on Windows): finds its dialog, presses its buttons, reads its controls and its
// message boxes, and checks what it saw.
//
//   dialog_driver update PROGRAM DIR COMn EXPECTED_BOX
//     Starts PROGRAM --dir DIR --port COMn, checks the idle dialog, clicks the version link and
//     checks the version message, presses the update button,
//     checks that the buttons are disabled during the run, waits for the result box and checks
//     its text, presses OK, checks the status line and the full progress bar, closes the
//     dialog and expects exit status 0.
//   dialog_driver missing-control-file PROGRAM EMPTY_DIR EXPECTED_BOX
//     Starts PROGRAM --dir EMPTY_DIR, expects the box without the main dialog ever showing,
//     presses OK and expects exit status 0.
//
// Texts are written and taken in UTF-8. Exit status 0 when everything was as expected.
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kUpdateButton = 1000;
constexpr int kProgressBar = 1001;
constexpr int kStatusLine = 1003;

std::string Utf8(const std::wstring& text) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr, nullptr);
  return narrow;
}

std::wstring TextOf(HWND window) {
  wchar_t buffer[1024] = {};
  // WM_GETTEXT reaches another process's window with the text copied across.
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, nullptr);
  return buffer;
}

std::wstring ClassOf(HWND window) {
  wchar_t buffer[64] = {};
  GetClassNameW(window, buffer, 64);
  return buffer;
}

struct Search {
  DWORD process;
  bool want_main;  // the main dialog (it has the update button), or a message box
  HWND found = nullptr;
};

BOOL CALLBACK VisitTopLevel(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != search->process || !IsWindowVisible(window) || ClassOf(window) != L"#32770") return TRUE;
  const bool is_main = GetDlgItem(window, kUpdateButton) != nullptr;
  if (is_main != search->want_main) return TRUE;
  search->found = window;
  return FALSE;
}

HWND FindWindowOf(DWORD process, bool want_main) {
  Search search{process, want_main};
  EnumWindows(VisitTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The text of a message box: its static controls that hold text (not its icon).
BOOL CALLBACK VisitBoxChild(HWND child, LPARAM context) {
  auto* text = reinterpret_cast<std::wstring*>(context);
  if (lstrcmpiW(ClassOf(child).c_str(), L"Static") != 0) return TRUE;
  const std::wstring piece = TextOf(child);
  if (!piece.empty()) {
    if (!text->empty()) *text += L"\n";
    *text += piece;
  }
  return TRUE;
}

std::wstring BoxText(HWND box) {
  std::wstring text;
  EnumChildWindows(box, VisitBoxChild, reinterpret_cast<LPARAM>(&text));
  return text;
}

void Click(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

template <typename Condition>
bool WaitFor(Condition condition, int seconds) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < limit) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return condition();
}

class Run {
 public:
  bool Start(const std::wstring& program, const std::wstring& arguments) {
    std::wstring command = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info_)) {
      Fail("the program could not be started (error " + std::to_string(GetLastError()) + ")");
      return false;
    }
    started_ = true;
    return true;
  }
  ~Run() {
    if (!started_) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 99);
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
  }
  DWORD Process() const { return info_.dwProcessId; }
  bool Exited(int seconds, DWORD* status) {
    if (WaitForSingleObject(info_.hProcess, static_cast<DWORD>(seconds) * 1000) != WAIT_OBJECT_0) return false;
    GetExitCodeProcess(info_.hProcess, status);
    return true;
  }
  void Say(const std::string& line) { std::cout << line << std::endl; }
  void Fail(const std::string& line) {
    std::cout << "FAILED: " << line << std::endl;
    failed_ = true;
  }
  void Check(bool ok, const std::string& what) { ok ? Say("ok: " + what) : Fail(what); }
  bool Failed() const { return failed_; }

 private:
  PROCESS_INFORMATION info_{};
  bool started_ = false;
  bool failed_ = false;
};

// Presses OK on the box and checks its text.
bool AnswerBox(Run& run, HWND box, const std::wstring& expected) {
  const std::wstring text = BoxText(box);
  run.Say("box caption: " + Utf8(TextOf(box)));
  run.Say("box text: " + Utf8(text));
  run.Check(text == expected, "the box says \"" + Utf8(expected) + "\"");
  Click(box, IDOK);
  return WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 10);
}

int DriveUpdate(const std::wstring& program, const std::wstring& dir, const std::wstring& port,
                const std::wstring& expected_box) {
  Run run;
  if (!run.Start(program, L"--dir \"" + dir + L"\" --port " + port)) return 1;
  HWND dialog = nullptr;
  if (!WaitFor([&] { return (dialog = FindWindowOf(run.Process(), true)) != nullptr; }, 60)) {
    run.Fail("no main dialog appeared");
    return 1;
  }
  run.Say("title: " + Utf8(TextOf(dialog)));
  run.Say("status: " + Utf8(TextOf(GetDlgItem(dialog, kStatusLine))));
  HWND update = GetDlgItem(dialog, kUpdateButton);
  HWND close = GetDlgItem(dialog, IDOK);
  HWND progress = GetDlgItem(dialog, kProgressBar);
  run.Check(lstrcmpiW(ClassOf(progress).c_str(), PROGRESS_CLASSW) == 0, "control 1001 is a progress bar");
  run.Check(lstrcmpiW(ClassOf(GetDlgItem(dialog, 1002)).c_str(), WC_LINK) == 0, "control 1002 is a link control");
  run.Check(IsWindowEnabled(update) && IsWindowEnabled(close), "both buttons enabled before the run");

  // The version link, clicked as a mouse would: the version message.
  HWND link = GetDlgItem(dialog, 1002);
  PostMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  PostMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  HWND version_box = nullptr;
  if (WaitFor([&] { return (version_box = FindWindowOf(run.Process(), false)) != nullptr; }, 30)) {
    const std::wstring text = BoxText(version_box);
    run.Say("version box: " + Utf8(text));
    run.Check(text.find(TextOf(dialog)) == 0 &&
                  text.find(L"Copyright (C) 2021-2026 Kessmor Corporation") != std::wstring::npos,
              "the version link shows the title and the maker's notice");
    Click(version_box, IDOK);
    WaitFor([&] { return !IsWindow(version_box) || !IsWindowVisible(version_box); }, 10);
  } else {
    run.Fail("the version link showed no box");
  }

  Click(dialog, kUpdateButton);
  run.Check(WaitFor([&] { return !IsWindowEnabled(update) && !IsWindowEnabled(close); }, 30),
            "both buttons disabled during the run");
  HWND box = nullptr;
  int highest = 0;
  const bool boxed = WaitFor(
      [&] {
        const int position = static_cast<int>(SendMessageW(progress, PBM_GETPOS, 0, 0));
        if (position > highest) {
          highest = position;
        }
        return (box = FindWindowOf(run.Process(), false)) != nullptr;
      },
      300);
  if (!boxed) {
    run.Fail("no result box within 300 s");
    return 1;
  }
  run.Say("status during the box: " + Utf8(TextOf(GetDlgItem(dialog, kStatusLine))));
  run.Check(AnswerBox(run, box, expected_box), "the box closed on OK");
  run.Check(TextOf(GetDlgItem(dialog, kStatusLine)) == expected_box, "the status line shows the result");
  const int final_position = static_cast<int>(SendMessageW(progress, PBM_GETPOS, 0, 0));
  run.Say("progress: highest during the run " + std::to_string(highest) + ", at the end " +
          std::to_string(final_position));
  run.Check(final_position == 100, "the progress bar is full at the end");
  run.Check(IsWindowEnabled(update) && IsWindowEnabled(close), "both buttons enabled after the run");

  Click(dialog, IDOK);
  DWORD status = 0;
  run.Check(run.Exited(30, &status), "the program ended on the close button");
  run.Check(status == 0, "exit status 0 (got " + std::to_string(status) + ")");
  return run.Failed() ? 1 : 0;
}

int DriveMissingControlFile(const std::wstring& program, const std::wstring& dir, const std::wstring& expected_box) {
  Run run;
  if (!run.Start(program, L"--dir \"" + dir + L"\"")) return 1;
  HWND box = nullptr;
  bool main_seen = false;
  const bool boxed = WaitFor(
      [&] {
        main_seen = main_seen || FindWindowOf(run.Process(), true) != nullptr;
        return (box = FindWindowOf(run.Process(), false)) != nullptr;
      },
      60);
  if (!boxed) {
    run.Fail("no box appeared");
    return 1;
  }
  run.Check(AnswerBox(run, box, expected_box), "the box closed on OK");
  DWORD status = 0;
  run.Check(run.Exited(30, &status), "the program ended after the box");
  main_seen = main_seen || FindWindowOf(run.Process(), true) != nullptr;
  run.Check(!main_seen, "the main dialog never showed");
  run.Check(status == 0, "exit status 0 (got " + std::to_string(status) + ")");
  return run.Failed() ? 1 : 0;
}

}  // namespace

int main() {
  SetConsoleOutputCP(CP_UTF8);
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> args(wide, wide + count);
  LocalFree(wide);
  if (args.size() == 6 && args[1] == L"update") return DriveUpdate(args[2], args[3], args[4], args[5]);
  if (args.size() == 5 && args[1] == L"missing-control-file") return DriveMissingControlFile(args[2], args[3], args[4]);
  std::cerr << "usage: dialog_driver update PROGRAM DIR COMn EXPECTED_BOX\n"
               "       dialog_driver missing-control-file PROGRAM EMPTY_DIR EXPECTED_BOX\n";
  return 2;
}
