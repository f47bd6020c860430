#include "history/factory_url.h"

#include <libpq-fe.h>

#include <memory>

#include "history/table_text.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

struct ConninfoFree {
  void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};
using Conninfo = std::unique_ptr<PQconninfoOption, ConninfoFree>;

constexpr std::string_view kSchemes[] = {"postgresql://", "postgres://"};

bool HasPostgresScheme(std::string_view url) {
  for (std::string_view scheme : kSchemes) {
    if (url.substr(0, scheme.size()) == scheme) return true;
  }
  return false;
}

// libpq's reading of the URL; null with libpq's reason when it cannot read it.
Conninfo Parse(std::string_view url, std::string& reason) {
  char* error = nullptr;
  Conninfo options(PQconninfoParse(std::string(url).c_str(), &error));
  if (error != nullptr) {
    reason = error;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    PQfreemem(error);
  }
  return options;
}

std::string Value(const PQconninfoOption* options, std::string_view keyword) {
  for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
    if (keyword == o->keyword) return o->val != nullptr ? o->val : "";
  }
  return "";
}

}  // namespace

std::string FactoryUrlProblem(std::string_view url, const ResourceModule& texts) {
  if (!HasPostgresScheme(url)) return TableText(texts, kStrFactoryUrlNotPostgres);
  std::string reason;
  const Conninfo options = Parse(url, reason);
  if (!options) return TableText(texts, kStrFactoryUrlUnreadable, {reason});
  if (!Value(options.get(), "password").empty()) return TableText(texts, kStrFactoryUrlPassword, {FactoryServerName(url)});
  return "";
}

std::string FactoryServerName(std::string_view url) {
  std::string reason;
  const Conninfo options = Parse(url, reason);
  if (!options) return "(an unreadable address)";
  std::string name = Value(options.get(), "host");
  if (name.empty()) name = Value(options.get(), "hostaddr");
  if (name.empty()) name = "localhost";
  const std::string port = Value(options.get(), "port");
  if (!port.empty() && name.front() != '/') name += ":" + port;
  const std::string database = Value(options.get(), "dbname");
  if (!database.empty()) name += "/" + database;
  return name;
}

}  // namespace vlx
