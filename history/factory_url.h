// The address of the factory database, as the operator gives it (--history-url, or the url=
// line of the settings file): a postgresql:// URL, read by libpq's own parser.
//
// A password is a secret and is never taken from a URL: a command line is seen by every user
// of the machine (ps) and kept in shell histories, and a settings file is read in the clear.
// libpq reads the password by itself from ~/.pgpass, or from the file PGPASSFILE names.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace vlx
