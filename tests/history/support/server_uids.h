// What a factory database holds, as the tests compare it: the uids of its records, oldest
// first; each appears as often as the server keeps it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/factory_database.h"
#include "tests/history/support/english_texts.h"

namespace vlx::test {

inline std::vector<std::string> ServerUids(const std::string& url) {
  std::string problem;
  std::vector<std::string> uids;
  for (const HistoryRecord& r : ReadFactoryHistory(url, {}, EnglishTexts(), problem)) uids.push_back(r.uid);
  EXPECT_EQ(problem, "");
  return uids;
}

}  // namespace vlx::test
