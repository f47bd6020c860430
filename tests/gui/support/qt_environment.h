// Every GUI test program runs its tests inside one QApplication. Each test file includes this
// header, which registers the environment that creates it (once per program).
#pragma once

namespace vlx::gui_test {

// Registers the environment with GoogleTest; later calls do nothing. Returns true.
bool RegisterQtEnvironment();

[[maybe_unused]] inline const bool kQtEnvironmentRegistered = RegisterQtEnvironment();

}  // namespace vlx::gui_test
