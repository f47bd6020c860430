// A record's fields as a person reads them: the --history table and the per-unit report show
// each field through FieldText, so that a serial number, a duration or an outcome with warnings
// reads the same wherever it is shown (record_fields.h, FieldShow).
#pragma once

#include <string>

#include "history/history_record.h"
#include "history/record_fields.h"
#include "resources/resource_module.h"

namespace vlx {

// `field` of `record` as its FieldShow says, in the language of `texts`; UTF-8, unfiltered (the
// table filters it for the terminal, the report escapes it). Empty for an absent value. A value
// the store held out of range is shown as stored ("(stored as 4294967296)").
std::string FieldText(const RecordField& field, const HistoryRecord& record, const ResourceModule& texts);

}  // namespace vlx
