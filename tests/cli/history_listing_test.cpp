// --history's listing: each record written as it is read, the first lines at once, and every
// form fed by the history's own writers.
#include "cli/history_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "history/record_csv.h"
#include "history/record_json.h"
#include "resources/resource_reader.h"
#include "tests/history/support/sample_record.h"

namespace vlx::cli {
namespace {

// A stream that remembers what had reached its end the last time it was flushed.
class FlushRecorder : public std::stringbuf {
 public:
  std::string flushed;

 protected:
  int sync() override {
    flushed = str();
    return 0;
  }
};

TEST(HistoryListing, WritesEachRecordAsItComesAndTheFirstAtOnce) {
  const std::unique_ptr<ResourceModule> texts = LoadBuiltInResources();
  HistoryRecord first = test::SampleRecord(1);
  first.id = 1;
  first.device = "/dev/tty\x1b[2J";
  const HistoryRecord second = test::SampleRecord(2);
  for (const HistoryListing::Form form : {HistoryListing::Form::kTable, HistoryListing::Form::kJson,
                                          HistoryListing::Form::kCsv}) {
    FlushRecorder buffer;
    std::ostream out(&buffer);
    HistoryListing listing(out, form, *texts);
    listing.Add(first);
    const std::string after_first = buffer.flushed;
    EXPECT_FALSE(after_first.empty()) << "the first record reaches the reader before the next is read";
    listing.Add(second);
    listing.Finish();
    const std::string all = buffer.str();
    if (form != HistoryListing::Form::kCsv) {
      // The CSV is data for a program and keeps the text as stored; the JSON escapes it.
      EXPECT_EQ(all.find('\x1b'), std::string::npos) << "no escape sequence reaches the terminal";
    }
    if (form == HistoryListing::Form::kJson) {
      EXPECT_EQ(all, RecordJsonLine(first) + "\n" + RecordJsonLine(second) + "\n");
    }
    if (form == HistoryListing::Form::kCsv) {
      EXPECT_EQ(all, RecordCsvHeading() + RecordCsvLine(first) + RecordCsvLine(second));
    }
    if (form == HistoryListing::Form::kTable) {
      EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 3) << all;
    }
  }
}

TEST(HistoryListing, AnEmptyListingHasItsHeadingOnly) {
  const std::unique_ptr<ResourceModule> texts = LoadBuiltInResources();
  std::ostringstream csv;
  HistoryListing(csv, HistoryListing::Form::kCsv, *texts).Finish();
  EXPECT_EQ(csv.str(), RecordCsvHeading());
  std::ostringstream json;
  HistoryListing(json, HistoryListing::Form::kJson, *texts).Finish();
  EXPECT_EQ(json.str(), "");
}

}  // namespace
}  // namespace vlx::cli
