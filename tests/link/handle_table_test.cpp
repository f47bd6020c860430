// The port handle table: handles are never 0, never reused while open, and an entry outlives
// its removal for whoever still holds it.
#include "link/handle_table.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace vlx {
namespace {

TEST(HandleTable, GivesHandlesInTurnAndForgetsClosedOnes) {
  HandleTable<std::string> table;
  const PortHandle a = table.Add(std::make_shared<std::string>("a"));
  const PortHandle b = table.Add(std::make_shared<std::string>("b"));
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  const std::shared_ptr<std::string> held = table.Find(a);
  ASSERT_TRUE(held);
  EXPECT_TRUE(table.Remove(a));
  EXPECT_FALSE(table.Find(a));
  EXPECT_FALSE(table.Remove(a)) << "a second close names nothing";
  EXPECT_EQ(*held, "a") << "a reader that found the entry keeps it";
  EXPECT_EQ(table.Add(std::make_shared<std::string>("c")), 3u) << "a closed handle is not given again";
}

TEST(HandleTable, SkipsZeroAndOpenHandlesAfterWrapAround) {
  HandleTable<int> table(std::numeric_limits<PortHandle>::max());
  const PortHandle last = table.Add(std::make_shared<int>(1));
  EXPECT_EQ(last, std::numeric_limits<PortHandle>::max());
  EXPECT_EQ(table.Add(std::make_shared<int>(2)), 1u) << "0 is never a handle";
}

TEST(HandleTable, AddUnlessRefusesWhenAnOpenEntryMatches) {
  HandleTable<std::string> table;
  ASSERT_NE(table.Add(std::make_shared<std::string>("COM5")), 0u);
  const auto same = [](const std::string& open) { return open == "COM5"; };
  EXPECT_EQ(table.AddUnless(std::make_shared<std::string>("COM5"), same), 0u);
  EXPECT_TRUE(table.Any(same));
  EXPECT_EQ(table.size(), 1u);
  const auto other = [](const std::string& open) { return open == "COM6"; };
  EXPECT_NE(table.AddUnless(std::make_shared<std::string>("COM6"), other), 0u);
  EXPECT_EQ(table.size(), 2u);
}

}  // namespace
}  // namespace vlx
