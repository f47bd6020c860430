// The station's core over a rack of simulated units (fake clock): the rack's update folder with
// its control file, a history set-up of the test's choosing (none by default), and the core
// opened on them. Users link vlx_station_core, vlx_sim and vlx_test_common.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "history/history_setup.h"
#include "resources/resource_reader.h"
#include "station/station_core.h"
#include "tests/common/numbered_strings.h"
#include "tests/common/rack_rig.h"
#include "update/control_file.h"

namespace vlx::test {

class StationRig : protected RackRig {
 protected:
  explicit StationRig(std::size_t units) : RackRig(units) {
    files.Put(kControlFileName, std::string_view("#T# RF firmware\r\n#V# 2.1\r\n#D# EU\r\n#S# 0\r\n#E# 32\r\n"));
  }

  // Opens the core (none when the folder was refused) with `history`, or none kept.
  std::unique_ptr<StationCore> Open(std::vector<std::string> named = {}, bool automatic = false,
                                    Sha256Function sha256 = nullptr, HistorySetup* history = nullptr) {
    StationServices services{rack.ports, clock, files, strings, sha256, [] { return std::int64_t{1'797'000'000'000}; }};
    StationOptions options{kFolder, std::move(named), automatic, HistoryOrigin{"line-3", "op", "VLX880GW_Ostrevin", "1.0", false}};
    return StationCore::Open(services, history != nullptr ? *history : no_history, options);
  }

  NumberedStrings strings;
  std::unique_ptr<ResourceModule> texts = LoadBuiltInResources();
  HistorySetup no_history{HistorySetupOptions{}, *texts, clock};
};

}  // namespace vlx::test
