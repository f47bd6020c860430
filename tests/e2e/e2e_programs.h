// What every end-to-end test works with: the built programs, run as child processes in a
// folder of their own.
#pragma once

#include <chrono>
#include <filesystem>

#include "tests/common/child_process.h"
#include "tests/common/temp_folder.h"

namespace vlx::e2e {

using test::ChildProcess;
using test::FirstLine;
using test::Lines;
using test::ReadWholeFile;
using test::TempFolder;

using namespace std::chrono_literals;
namespace fs = std::filesystem;

inline constexpr char kUpdate[] = VLX_UPDATE_PROGRAM;
// The same updater with its pauses between requests a tenth as long: for tests whose point is
// not the protocol's timing.
inline constexpr char kQuickUpdate[] = VLX_QUICK_UPDATE_PROGRAM;
inline constexpr char kSim[] = VLX_SIM_PROGRAM;

}  // namespace vlx::e2e
