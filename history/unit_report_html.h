// The one-page report of one unit's update, from its history record: the unit, the firmware
// it was given, how far the run got, its outcome with what the code means and what to do,
// and when, where and by what it was made. The page's words are the string table's, in the
// language of the resource module given; every text of the record is escaped, since a
// control file's title or a device's name comes from outside.
#pragma once

#include <string>

#include "history/history_record.h"
#include "resources/resource_module.h"

namespace vlx {

// A complete HTML document in UTF-8, self-contained (no scripts, no outside resources), that
// fits one A4 page.
std::string UnitReportHtml(const HistoryRecord& record, const ResourceModule& texts);

// `text` with & < > " ' written as character references.
std::string HtmlEscape(std::string_view text);

}  // namespace vlx
