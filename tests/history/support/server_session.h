// A session of the tests' own on the factory database's server, as any role: to make roles and
// grants, to make a table the way an older release or an administrator did, and to hold a
// lock on the table while the program under test waits for it.
#pragma once

#include <string>

struct pg_conn;

namespace vlx::test {

class ServerSession {
 public:
  explicit ServerSession(const std::string& url);
  ~ServerSession();
  ServerSession(const ServerSession&) = delete;
  ServerSession& operator=(const ServerSession&) = delete;

  // Empty when connected; the server's reason otherwise.
  const std::string& problem() const { return problem_; }
  // Runs `sql` (several statements allowed); the server's error, or empty.
  std::string Run(const std::string& sql);
  // The first value of the first row `sql` gives; "NULL" for a null, "ERROR: ..." on failure.
  std::string Value(const std::string& sql);

 private:
  pg_conn* connection_ = nullptr;
  std::string problem_;
};

// `url` (as PostgresServer gives it) reaching the same database as `role`.
std::string AsRole(const std::string& url, const std::string& role);

}  // namespace vlx::test
