#include "history/factory_url.h"

#include <gtest/gtest.h>

#include "tests/history/support/english_texts.h"

namespace vlx {
namespace {

using test::EnglishTexts;

TEST(FactoryUrl, AcceptsPostgresUrlsWithoutAPassword) {
  for (const char* url : {
           "postgresql://station@factory-db.example:5432/line3",
           "postgres://factory-db.example/line3",
           "postgresql://station@/line3?host=/run/postgresql",
           "postgresql://station@db.example/line3?sslmode=verify-full&passfile=/etc/vlx/pgpass",
       }) {
    EXPECT_EQ(FactoryUrlProblem(url, EnglishTexts()), "") << url;
  }
}

// A password on a command line is seen by every user of the machine; one in a settings file is
// kept in the clear. Both are refused, and the refusal must not spread the secret further.
TEST(FactoryUrl, RefusesAPasswordAndNeverRepeatsIt) {
  for (const char* url : {
           "postgresql://station:s3cr3t@factory-db.example/line3",
           "postgresql://station@factory-db.example/line3?password=s3cr3t",
           "postgres://station:s3cr3t@/line3?host=/run/postgresql",
       }) {
    const std::string problem = FactoryUrlProblem(url, EnglishTexts());
    EXPECT_NE(problem.find("password"), std::string::npos) << url;
    EXPECT_NE(problem.find("~/.pgpass"), std::string::npos) << problem;
    EXPECT_NE(problem.find("PGPASSFILE"), std::string::npos) << problem;
    EXPECT_EQ(problem.find("s3cr3t"), std::string::npos) << problem;
  }
}

TEST(FactoryUrl, RefusesWhatIsNotAPostgresUrl) {
  struct Case {
    const char* url;
    const char* says;
  };
  const Case cases[] = {
      {"", "not a postgresql:// URL"},
      {"host=factory-db.example dbname=line3", "not a postgresql:// URL"},
      {"mysql://factory-db.example/line3", "not a postgresql:// URL"},
      {"http://factory-db.example/", "not a postgresql:// URL"},
      {"postgresql://factory-db.example/line3?no_such_setting=1", "cannot be read"},
      {"postgresql://[::1/line3", "cannot be read"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(FactoryUrlProblem(c.url, EnglishTexts()).find(c.says), std::string::npos) << c.url << ": " << FactoryUrlProblem(c.url, EnglishTexts());
  }
}

TEST(FactoryUrl, NamesTheServerForMessages) {
  EXPECT_EQ(FactoryServerName("postgresql://station@factory-db.example:5433/line3"), "factory-db.example:5433/line3");
  EXPECT_EQ(FactoryServerName("postgresql://factory-db.example"), "factory-db.example");
  EXPECT_EQ(FactoryServerName("postgresql://station@/line3?host=/run/postgresql&port=5432"), "/run/postgresql/line3");
  EXPECT_EQ(FactoryServerName("postgresql:///line3"), "localhost/line3");
}

}  // namespace
}  // namespace vlx
