// The report of one unit's run, saved where the operator chooses: a PDF, or HTML when the
// chosen name ends in .html or .htm.
#pragma once

#include <QString>
#include <QWidget>

#include "history/history_record.h"
#include "resources/resource_module.h"
#include "update/operator_messages.h"

namespace vlx {

// Writes the report of `record` to `path` (replaced whole, never half written), in the
// language of `texts`. False when it could not be made or written.
bool WriteUnitReport(const QString& path, const HistoryRecord& record, const ResourceModule& texts);

// Asks where to save the report of `record` and saves it there; a report that cannot be
// written is said in a box that names the file.
void SaveUnitReport(QWidget* parent, const HistoryRecord& record, const ResourceModule& texts,
                    OperatorMessages& messages);

}  // namespace vlx
