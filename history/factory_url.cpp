#include "history/factory_url.h"

#include <libpq-fe.h>

#include <algorithm>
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

// libpq's comma-separated lists ("a,b", "5432"): the items as they stand, empty ones kept.
std::vector<std::string> Items(const std::string& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    items.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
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

std::vector<FactoryHost> FactoryHosts(std::string_view url) {
  std::string reason;
  const Conninfo options = Parse(url, reason);
  if (!options) return {FactoryHost{}};
  const std::vector<std::string> hosts = Items(Value(options.get(), "host"));
  const std::vector<std::string> addresses = Items(Value(options.get(), "hostaddr"));
  const std::vector<std::string> ports = Items(Value(options.get(), "port"));
  const std::size_t count = std::max(hosts.size(), addresses.size());
  if (count <= 1) return {FactoryHost{}};
  // Lists that do not fit together are libpq's to refuse: one attempt with the URL as it is.
  auto fits = [count](const std::vector<std::string>& list) { return list.size() == 1 || list.size() == count; };
  if (!fits(hosts) || !fits(addresses) || !fits(ports)) return {FactoryHost{}};
  auto at = [](const std::vector<std::string>& list, std::size_t i) { return list.size() == 1 ? list[0] : list[i]; };
  std::vector<FactoryHost> servers;
  for (std::size_t i = 0; i < count; ++i) servers.push_back({at(hosts, i), at(addresses, i), at(ports, i)});
  return servers;
}

}  // namespace vlx
