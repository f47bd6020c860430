// A throwaway PostgreSQL server for the factory database's tests: a fresh cluster in a
// temporary folder, listening only on a Unix socket in that folder (no TCP port), started on
// first use and stopped and removed when the test program ends. Under root (CI) the server
// runs as the unprivileged `nobody`, since initdb refuses root. The cluster is copied from a
// template that the first program makes (in the system's temporary folder, one for each
// account and PostgreSQL version), so that each program start costs a copy, not an initdb.
#pragma once

#include <filesystem>
#include <string>

#include "tests/common/temp_folder.h"

namespace vlx::test {

class PostgresServer {
 public:
  // The program's one server, started on the first call. Null when it cannot be had, with the
  // reason in `why` (no PostgreSQL binaries: the test should skip; anything else: fail).
  static PostgresServer* Shared(std::string& why, bool& binaries_missing);

  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // Stops the server (fast shutdown: sessions are cut) and starts it again on the same data.
  bool Stop(std::string& why);
  bool Start(std::string& why);

  // postgresql://vlx@/postgres?host=FOLDER
  const std::string& url() const { return url_; }
  // A database of its own for one test, made on first use, so tests see only their own table.
  std::string FreshDatabaseUrl(const std::string& name, std::string& why);
  // A role that must log in with `password` (every other role gets in without one), with a
  // database of its own by its name; the URL reaches it as that role, with no password in it.
  std::string PasswordRoleUrl(const std::string& role, const std::string& password, std::string& why);

 private:
  PostgresServer() = default;
  bool Make(std::string& why);

  TempFolder folder_;
  std::filesystem::path data_;
  std::string url_;
  bool running_ = false;
};

// The server's binaries; empty when PostgreSQL is not installed.
std::filesystem::path PostgresBinaries();

}  // namespace vlx::test

// In a test: the shared server, or a skip when PostgreSQL is not installed (CI installs it, so
// there the test runs) and a failure for any other reason.
#define VLX_SHARED_POSTGRES(server)                                                       \
  std::string server##_why;                                                               \
  bool server##_missing = false;                                                          \
  ::vlx::test::PostgresServer* server =                                                   \
      ::vlx::test::PostgresServer::Shared(server##_why, server##_missing);                 \
  if (server == nullptr && server##_missing) GTEST_SKIP() << server##_why;                \
  ASSERT_NE(server, nullptr) << server##_why
