// The address of the factory database, as the operator gives it (--history-url, or the url=
// line of the settings file): a postgresql:// URL, read by libpq's own parser.
//
// A password is a secret and is never taken from a URL: a command line is seen by every user
// of the machine (ps) and kept in shell histories, and a settings file is read in the clear.
// libpq reads the password by itself from ~/.pgpass, or from the file PGPASSFILE names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "resources/resource_module.h"

namespace vlx {

// Empty when `url` may be used; otherwise a sentence of `texts` that says what is wrong with
// it and what to do. Refused: anything but a postgresql:// (or postgres://) URL, a URL libpq cannot parse,
// and a URL that carries a password (user:password@host, or ?password=). The sentence never
// repeats the password.
std::string FactoryUrlProblem(std::string_view url, const ResourceModule& texts);

// The server a URL names, for messages: "host:port/database", with the parts the URL gives
// ("db.example:5432/factory", "/run/postgresql/factory"); never the user's password.
std::string FactoryServerName(std::string_view url);

// One server of a URL that names several (postgresql://a:5432,b:5433/db, or host=a,b): the
// settings that make libpq try only it. An empty value leaves the URL's own in force.
struct FactoryHost {
  std::string host;
  std::string hostaddr;
  std::string port;
};

// The servers the URL names, in libpq's order (one port for all when it gives one); a single
// entry, empty, when it names one (the URL's settings are then used as they stand) or cannot
// be read. The programs try them one by one so that a single time limit covers them all.
std::vector<FactoryHost> FactoryHosts(std::string_view url);

}  // namespace vlx
