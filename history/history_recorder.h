// Where a finished run's record goes. Every program holds one and appends to it once per unit;
// the production station's workers may append from several threads at once.
//
// An update never fails because its record could not be kept: Append reports what went wrong
// as a sentence for the operator (which file, what to do), and the program says it and goes on.
#pragma once

#include <string>

#include "history/history_record.h"

namespace vlx {

struct HistoryAppendResult {
  bool stored = false;
  std::int64_t id = 0;    // the record's id in the local store, when stored
  std::string problem;    // when not stored, or stored with a remark (a damaged file moved aside)
};

class HistoryRecorder {
 public:
  virtual ~HistoryRecorder() = default;
  // Keeps one record. Safe to call from any thread; never waits on a network.
  virtual HistoryAppendResult Append(const HistoryRecord& record) = 0;
};

// The recorder of --no-history: keeps nothing and says nothing.
class NoHistory final : public HistoryRecorder {
 public:
  HistoryAppendResult Append(const HistoryRecord&) override { return {}; }
};

}  // namespace vlx
