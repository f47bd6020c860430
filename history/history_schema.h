// The local history file's schema: its ladder of steps (schema_steps.h says how to add one).
// Version 1 is the file every release before the ladder wrote; its SQL stands here exactly as
// that release ran it, so that a file it made and one made now are the same.
//
// The columns the ladder makes are the record's fields (record_fields.h) with their local
// types, plus the store's own `sent_at`; a test holds the two together.
#pragma once

#include <span>

#include "history/schema_steps.h"

namespace vlx {

std::span<const SchemaStep> LocalSchemaSteps();

// The version this program writes and reads; a file of a later one is refused, never changed.
int LocalSchemaVersion();

}  // namespace vlx
