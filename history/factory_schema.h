// The factory table's schema: its numbered versions, the ladder of steps from one to the next,
// and the columns each version has. The same idea as the local store's ladder: a step is
// applied once, in a transaction of its own, by a program that writes, and only where the
// role may (it owns the table, or may create in the schema when there is none); a table of a
// newer version than the program knows is refused and left as it is.
//
// Where the version lives: in the comment on the table ("vlx880gw_history schema 2"). A
// comment travels with the table (a dump and restore keeps it), every role may read it from
// the catalog without a grant of its own, and only the table's owner may change it, who is
// also the only role that may alter the table; a version table beside it would need its own
// grants for every station and reader, and a CREATE that a station's role should not need.
// A table without such a comment is version 1: the first release made it and wrote none.
// A comment someone replaced reads as version 1 too, so every step is written to do nothing
// on a table that has it already.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/schema_steps.h"

namespace vlx {

// The table's name, as every statement writes it (unqualified: the role's search_path
// chooses the schema, as it did for the first release).
inline constexpr const char* kFactoryTable = "vlx880gw_history";

// Every step, oldest first (schema_steps.h says how to add one), each run inside its own
// transaction after the migration lock: step 1 makes the table as the first release did;
// step 2 numbers new records with an identity column, so that a role with INSERT alone may add
// records (the first release's serial needed a grant on its sequence as well).
std::span<const SchemaStep> FactorySchemaSteps();

// The newest version this program knows and makes.
inline constexpr int kFactorySchemaVersion = 2;

// The comment that marks a table of `version`, and the version a table's comment says (1 when
// there is none, or it is not one of ours; 0 when it is ours but unreadable).
std::string FactoryVersionComment(int version);
int FactoryVersionOfComment(std::string_view comment);

// A column as the catalog names it: its name and format_type()'s words for its type.
struct FactoryColumn {
  std::string name;
  std::string type;
  friend bool operator==(const FactoryColumn&, const FactoryColumn&) = default;
};

// The columns the program reads and writes: the server's own record number, and every field of
// the record (record_fields.h) by its server column, with its type.
std::vector<FactoryColumn> FactoryColumnsUsed();

// What a table of another shape lacks: columns it does not have, and columns of another type
// (as the table has them, beside the type the program needs). Both empty: the program can use
// the table.
struct FactoryShapeFaults {
  std::vector<std::string> missing;
  struct Mistyped {
    FactoryColumn found;
    std::string needed;
  };
  std::vector<Mistyped> mistyped;
};
FactoryShapeFaults FactoryShapeOf(std::span<const FactoryColumn> present);

}  // namespace vlx
