// The factory database: a PostgreSQL server that every station of a line sends its history
// records to, so that the factory can ask one place which firmware a unit got, when and where.
//
// One table, vlx880gw_history, made on first use: every field of a HistoryRecord, the record's
// `uid` unique, and the server's time of receipt. A record sent twice (sent, then the local
// mark of it lost) is kept once. Values travel only as query parameters, never inside the SQL.
//
// Not thread-safe: one connection, used by one thread at a time. Failures are sentences of the
// string table for the operator (which server, what happened, what to do), with libpq's own
// reason inside them as libpq gives it; nothing is thrown or printed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_record.h"
#include "resources/resource_module.h"

struct pg_conn;

namespace vlx {

// How long a connection attempt may take before the server counts as unreachable, and how long
// sent data may stay unacknowledged on a cut network before the connection counts as lost.
inline constexpr int kFactoryConnectTimeoutSeconds = 3;
inline constexpr int kFactoryNetworkTimeoutMs = 10000;

// The same choice as the local listing's: one unit's records, records from a time on.
struct FactoryHistoryFilter {
  std::optional<std::uint32_t> serial_number;
  // A UTC date or time in the records' own form ("2026-12-17", "2026-12-17T08:00"): records
  // whose time_utc is not before it. Empty: from the first.
  std::string since;
};

class FactoryDatabase {
 public:
  // Connects to `url` (checked by FactoryUrlProblem first) and makes the table when it is
  // missing. Null, with `problem`, when the URL is refused or the server cannot be used.
  // `texts` words every problem of the connection; it must outlive it and allow lookups from
  // the thread that uses the connection.
  static std::unique_ptr<FactoryDatabase> Connect(std::string_view url, const ResourceModule& texts,
                                                  std::string& problem);
  ~FactoryDatabase();
  FactoryDatabase(const FactoryDatabase&) = delete;
  FactoryDatabase& operator=(const FactoryDatabase&) = delete;

  // Stores `records` in one transaction: all of them are on the server when it returns true;
  // on false (with `problem`) none of this call counts, and sending them again is safe. A
  // record without a uid is refused: the server could not tell it from another one.
  bool Send(std::span<const HistoryRecord> records, std::string& problem);

  // The records the filter chooses, oldest first. A record's `id` is the server's own number
  // for it (the stations' local ids repeat across stations). Empty with `problem` on failure.
  std::vector<HistoryRecord> Read(const FactoryHistoryFilter& filter, std::string& problem);

  // False once the connection has been lost; connect again to go on.
  bool connected() const;
  // The server, for messages ("db.example:5432/factory").
  const std::string& server() const { return server_; }
  // The module the connection's problems are worded from.
  const ResourceModule& texts() const { return texts_; }

 private:
  FactoryDatabase(pg_conn* connection, std::string server, const ResourceModule& texts);

  pg_conn* connection_;
  std::string server_;
  const ResourceModule& texts_;
};

// Connects, reads and disconnects: --history with a factory database.
std::vector<HistoryRecord> ReadFactoryHistory(std::string_view url, const FactoryHistoryFilter& filter,
                                              const ResourceModule& texts, std::string& problem);

}  // namespace vlx
