// Turning the console's stop events (Ctrl-C, Ctrl-Break, the console window closed, logoff,
// shutdown) into a request to stop, for programs that must finish what they started before
// they stop (an update run of the command-line updater), and holding the system off while
// they finish. The Windows form of platform/posix/stop_signals.h.
//
// From InstallStopSignals until the program ends (or ReleaseStopHold) the program is holding
// on, the documented ways:
// - Ctrl-C and Ctrl-Break only raise the flag; the program goes on.
// - Closing the console window raises the flag and keeps the handler from returning, since
//   the system ends the process as soon as it returns: the program's own end (or the
//   system's limit, about 5 s) ends it instead.
// - A program that loads user32, as this one does, gets no console event at logoff or
//   shutdown. A hidden top-level window of its own thread answers the session instead:
//   WM_QUERYENDSESSION raises the flag and answers "not yet", with a shutdown-block reason
//   (string IDS_SESSION_END_HOLD in the user's language) for the system to show; once the
//   session ends all the same (WM_ENDSESSION), the answer waits for the program's end.
//
// Under Wine the program makes no such window (SessionEndWindow below): the first window of a
// prefix's desktop makes Wine start its desktop process, which keeps the standard error of the
// process that started it open (Wine hands every process it starts its own standard error)
// for as long as any program of the prefix has a window, and one second more. A script that
// reads the program's output to its end, while other programs of the prefix run, would wait
// that long after the program has ended: a minute and more with several updates at once.
// Nothing is lost by it: Wine asks only programs with windows to end with the session and
// leaves the others running; its forced end stops every program, as it does on Windows,
// where a forced end asks no window either.
#pragma once

namespace vlx::win32 {

// The window class of the hidden window that answers the session's end.
inline constexpr wchar_t kSessionEndWindowClass[] = L"VLX880GW.SessionEnd";

// Where the hidden window that answers the session's end is made.
enum class SessionEndWindow {
  kExceptUnderWine,  // the programs: on Windows, not under Wine (above)
  kAlways,           // also under Wine, for the tests of the window itself
};

// Installs the console control handler and the session-end window. When `notice` is given,
// the first event also writes it to standard error, so that the operator learns at once why
// the program goes on. The text must outlive the program's run (a literal). False when the
// console handler could not be installed (a session-end window that cannot be made leaves
// only the session's end unanswered). A further call adds only what the first one left out.
bool InstallStopSignals(const char* notice = nullptr,
                        SessionEndWindow window = SessionEndWindow::kExceptUnderWine);

// True once a stop event has arrived.
bool StopRequested();

// Ends the hold early: the shutdown-block reason goes, the session may end, and a console
// close or session end that waits goes on. For a program that has finished what must not be
// cut and still has other things to do; the program's end releases everything anyway.
void ReleaseStopHold();

}  // namespace vlx::win32
