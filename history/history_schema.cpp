#include "history/history_schema.h"

namespace vlx {
namespace {

// Released steps: never edited.
constexpr SchemaStep kSteps[] = {
    {1,
     "CREATE TABLE IF NOT EXISTS records ("
     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
     " uid TEXT NOT NULL UNIQUE,"
     " time_utc TEXT NOT NULL,"
     " host TEXT NOT NULL,"
     " user TEXT NOT NULL,"
     " program TEXT NOT NULL,"
     " program_version TEXT NOT NULL,"
     " station INTEGER NOT NULL,"
     " device TEXT NOT NULL,"
     " usb_serial TEXT NOT NULL,"
     " serial_number INTEGER,"
     " region TEXT NOT NULL,"
     " title TEXT NOT NULL,"
     " version TEXT NOT NULL,"
     " image_sha256 TEXT,"
     " first_block INTEGER NOT NULL,"
     " end_block INTEGER NOT NULL,"
     " outcome TEXT NOT NULL,"
     " code INTEGER,"
     " warnings TEXT NOT NULL,"
     " blocks_sent INTEGER NOT NULL,"
     " blocks_verified INTEGER NOT NULL,"
     " steps INTEGER NOT NULL,"
     " step_total INTEGER NOT NULL,"
     " duration_ms INTEGER NOT NULL,"
     " sent_at TEXT);"
     "CREATE INDEX IF NOT EXISTS records_by_serial ON records(serial_number);"
     "CREATE INDEX IF NOT EXISTS records_by_time ON records(time_utc);"
     "CREATE INDEX IF NOT EXISTS records_unsent ON records(id) WHERE sent_at IS NULL;"},
};

}  // namespace

std::span<const SchemaStep> LocalSchemaSteps() { return kSteps; }

int LocalSchemaVersion() { return LatestVersion(kSteps); }

}  // namespace vlx
