#include "tests/history/support/server_session.h"

#include <libpq-fe.h>

namespace vlx::test {

ServerSession::ServerSession(const std::string& url) {
  connection_ = PQconnectdb(url.c_str());
  if (PQstatus(connection_) != CONNECTION_OK) problem_ = PQerrorMessage(connection_);
}

ServerSession::~ServerSession() { PQfinish(connection_); }

std::string ServerSession::Run(const std::string& sql) {
  PGresult* result = PQexec(connection_, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  std::string error;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) error = PQresultErrorMessage(result);
  PQclear(result);
  return error;
}

std::string ServerSession::Value(const std::string& sql) {
  PGresult* result = PQexec(connection_, sql.c_str());
  std::string value;
  if (PQresultStatus(result) != PGRES_TUPLES_OK) {
    value = std::string("ERROR: ") + PQresultErrorMessage(result);
  } else if (PQntuples(result) < 1 || PQgetisnull(result, 0, 0)) {
    value = "NULL";
  } else {
    value = PQgetvalue(result, 0, 0);
  }
  PQclear(result);
  return value;
}

std::string AsRole(const std::string& url, const std::string& role) {
  const std::size_t at = url.find('@');
  return "postgresql://" + role + url.substr(at);
}

}  // namespace vlx::test
