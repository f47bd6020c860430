// The platform layer of the system the updater is built for, under one name (`native`), so
// that the command is written once for Linux and Windows. Both layers offer the same narrow
// interfaces: text conversion at the edges, the system's words for its errors, the program's
// files, the standard streams, stop requests, the user's language, the start-up
// (program_setup.h), SHA-256, who holds a port, and report files opened
// the safe way.
#pragma once

#if defined(_WIN32)
#include "platform/win32/history_place.h"
#include "platform/win32/port_holders.h"
#include "platform/win32/program_setup.h"
#include "platform/win32/report_file.h"
#include "platform/win32/sha256.h"
#include "platform/win32/standard_streams.h"
#include "platform/win32/stop_signals.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/user_language.h"
#include "platform/win32/utf.h"
#include "platform/win32/win32_program_files.h"

namespace vlx::cli {
namespace native = ::vlx::win32;
using NativeProgramFiles = ::vlx::Win32ProgramFiles;
}  // namespace vlx::cli
#else
#include "platform/posix/history_place.h"
#include "platform/posix/port_holders.h"
#include "platform/posix/posix_program_files.h"
#include "platform/posix/program_setup.h"
#include "platform/posix/report_file.h"
#include "platform/posix/sha256.h"
#include "platform/posix/standard_streams.h"
#include "platform/posix/stop_signals.h"
#include "platform/posix/system_error_text.h"
#include "platform/posix/user_language.h"
#include "platform/posix/utf.h"

namespace vlx::cli {
namespace native = ::vlx::posix;
using NativeProgramFiles = ::vlx::PosixProgramFiles;
}  // namespace vlx::cli
#endif
