// A stored schema's ladder: numbered steps of SQL, each applied once, in order, inside the
// transaction that also records the new version. The local history (history_schema.h) keeps its
// version in SQLite's user_version; the factory database keeps its own ladder of the same shape.
//
// How to add a migration:
//   1. Append a step with the next number. Its SQL brings a store of the previous version to
//      this one (ALTER TABLE ... ADD COLUMN with a DEFAULT that old rows take, CREATE INDEX ...).
//   2. Never edit, reorder or remove a step once it is released: files and servers made by
//      that release have run it as it stood, and every later step builds on exactly that.
//   3. Add a test that starts from a store of the previous version holding records (a fixture
//      made by the release before, where one exists) and checks every record reads back as it was.
// A step's SQL is run as it stands: it holds no value from outside.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace vlx {

struct SchemaStep {
  int version;           // the store's version once this step has run: 1, 2, 3, ...
  std::string_view sql;  // one or more statements
};

// The version a store is at once every step has run: the last step's number (0 for none).
constexpr int LatestVersion(std::span<const SchemaStep> steps) { return steps.empty() ? 0 : steps.back().version; }

// The steps a store at `version` still needs, in order (none for a store at or past the last).
constexpr std::span<const SchemaStep> StepsAfter(std::span<const SchemaStep> steps, int version) {
  std::size_t first = 0;
  while (first < steps.size() && steps[first].version <= version) ++first;
  return steps.subspan(first);
}

}  // namespace vlx
