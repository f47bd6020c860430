#include "tests/history/support/postgres_server.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "tests/common/child_process.h"

namespace vlx::test {
namespace {

constexpr std::chrono::seconds kToolLimit(60);
// The cluster's superuser, whoever runs the server.
constexpr const char* kUser = "vlx";

// Runs a PostgreSQL tool to its end; false with its error output in `why`.
bool RunTool(const std::vector<std::string>& argv, const std::filesystem::path& logs, std::string& why) {
  ChildProcess child;
  const std::filesystem::path out = logs / "tool.out";
  const std::filesystem::path err = logs / "tool.err";
  if (!child.Start(argv, out, err)) {
    why = "cannot start " + argv.front();
    return false;
  }
  const std::optional<int> status = child.Wait(kToolLimit);
  if (status == 0) return true;
  why = argv.front() + " failed (" + (status ? "status " + std::to_string(*status) : std::string("timed out")) +
        "): " + ReadWholeFile(out) + ReadWholeFile(err);
  if (!status) child.Stop();
  return false;
}

// initdb and the server refuse to run as root: there they run as `nobody`.
struct ServerAccount {
  bool switch_user = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

ServerAccount Account() {
  ServerAccount account;
  if (geteuid() != 0) return account;
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) return account;
  account.switch_user = true;
  account.uid = nobody->pw_uid;
  account.gid = nobody->pw_gid;
  return account;
}

std::vector<std::string> AsServer(std::vector<std::string> argv) {
  const ServerAccount account = Account();
  if (!account.switch_user) return argv;
  std::vector<std::string> wrapped = {"/usr/bin/setpriv", "--reuid=" + std::to_string(account.uid),
                                      "--regid=" + std::to_string(account.gid), "--clear-groups", "--"};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

std::string Tool(const char* name) { return (PostgresBinaries() / name).string(); }

// Stops the server when the test program ends.
std::unique_ptr<PostgresServer>& Holder() {
  static std::unique_ptr<PostgresServer> server;
  return server;
}

// A fresh cluster, made once for every test program of this account and this PostgreSQL: each
// program copies it (a fraction of a second) rather than running initdb (seconds). It is made
// aside and renamed into place, so that a program never sees half of one, and used only when
// it is a real folder of the server's account.
std::filesystem::path TemplateCluster(std::string& why) {
  const ServerAccount account = Account();
  const uid_t owner = account.switch_user ? account.uid : geteuid();
  const std::filesystem::path cluster =
      std::filesystem::temp_directory_path() /
      ("vlx-test-postgres-" + PostgresBinaries().parent_path().filename().string() + "-" + std::to_string(geteuid()));
  auto usable = [&] {
    struct stat about {};
    return lstat(cluster.c_str(), &about) == 0 && S_ISDIR(about.st_mode) && about.st_uid == owner &&
           std::filesystem::exists(cluster / "PG_VERSION");
  };
  if (usable()) return cluster;
  std::string staging = cluster.string() + "-XXXXXX";
  if (mkdtemp(staging.data()) == nullptr) {
    why = "no folder for the template cluster";
    return {};
  }
  if (account.switch_user && chown(staging.c_str(), account.uid, account.gid) != 0) {
    why = "cannot hand the template cluster's folder to nobody";
    std::error_code ignored;
    std::filesystem::remove_all(staging, ignored);
    return {};
  }
  const std::filesystem::path made = std::filesystem::path(staging) / "data";
  const bool initialised =
      RunTool(AsServer({Tool("initdb"), "--pgdata=" + made.string(), "--username=" + std::string(kUser), "--auth=trust",
                        "--encoding=UTF8", "--locale=C", "--no-sync"}),
              staging, why);
  // Another program may have put its own in place meanwhile: then ours is not needed.
  if (initialised) std::rename(made.c_str(), cluster.c_str());
  std::error_code ignored;
  std::filesystem::remove_all(staging, ignored);
  if (usable()) return cluster;
  if (initialised) why = cluster.string() + " is not a cluster of the server's account";
  return {};
}

}  // namespace

std::filesystem::path PostgresBinaries() {
  for (const char* version : {"17", "16", "15"}) {
    const std::filesystem::path bin = std::filesystem::path("/usr/lib/postgresql") / version / "bin";
    if (std::filesystem::exists(bin / "initdb") && std::filesystem::exists(bin / "pg_ctl")) return bin;
  }
  return {};
}

PostgresServer* PostgresServer::Shared(std::string& why, bool& binaries_missing) {
  binaries_missing = false;
  std::unique_ptr<PostgresServer>& server = Holder();
  if (server) return server.get();
  if (PostgresBinaries().empty()) {
    binaries_missing = true;
    why = "PostgreSQL is not installed (no initdb and pg_ctl under /usr/lib/postgresql/*/bin); "
          "scripts/install-deps.sh installs it";
    return nullptr;
  }
  std::unique_ptr<PostgresServer> made(new PostgresServer());
  if (!made->Make(why)) return nullptr;
  server = std::move(made);
  return server.get();
}

bool PostgresServer::Make(std::string& why) {
  if (folder_.path().empty()) {
    why = "no temporary folder";
    return false;
  }
  const ServerAccount account = Account();
  if (account.switch_user && chown(folder_.path().c_str(), account.uid, account.gid) != 0) {
    why = "cannot hand the temporary folder to nobody";
    return false;
  }
  data_ = folder_.path() / "data";
  url_ = std::string("postgresql://") + kUser + "@/postgres?host=" + folder_.path().string();
  const std::filesystem::path cluster = TemplateCluster(why);
  if (cluster.empty()) return false;
  // cp -a keeps the cluster's owner and its private modes, which the server insists on.
  if (!RunTool(AsServer({"/bin/cp", "-a", cluster.string(), data_.string()}), folder_.path(), why)) return false;
  return Start(why);
}

bool PostgresServer::Start(std::string& why) {
  if (running_) return true;
  // No TCP at all: the socket in the test's own folder is the only way in.
  const std::string options = "-c listen_addresses='' -k " + folder_.path().string() + " -c fsync=off";
  running_ = RunTool(AsServer({Tool("pg_ctl"), "--pgdata=" + data_.string(), "--log=" + (folder_.path() / "server.log").string(),
                               "--wait", "--options=" + options, "start"}),
                     folder_.path(), why);
  return running_;
}

bool PostgresServer::Stop(std::string& why) {
  if (!running_) return true;
  running_ = !RunTool(AsServer({Tool("pg_ctl"), "--pgdata=" + data_.string(), "--mode=fast", "--wait", "stop"}),
                      folder_.path(), why);
  return !running_;
}

std::string PostgresServer::FreshDatabaseUrl(const std::string& name, std::string& why) {
  if (!RunTool({Tool("createdb"), "--host=" + folder_.path().string(), "--username=" + std::string(kUser), name},
               folder_.path(), why)) {
    return "";
  }
  return std::string("postgresql://") + kUser + "@/" + name + "?host=" + folder_.path().string();
}

std::string PostgresServer::PasswordRoleUrl(const std::string& role, const std::string& password, std::string& why) {
  if (!RunTool({Tool("psql"), "--host=" + folder_.path().string(), "--username=" + std::string(kUser),
                "--dbname=postgres", "--quiet", "--set=ON_ERROR_STOP=1",
                "--command=CREATE ROLE " + role + " LOGIN PASSWORD '" + password + "'",
                "--command=CREATE DATABASE " + role + " OWNER " + role},
               folder_.path(), why)) {
    return "";
  }
  // The first matching line decides: this role's goes before the cluster's "trust everyone".
  const std::filesystem::path hba = data_ / "pg_hba.conf";
  const std::string rules = "local all " + role + " scram-sha-256\n" + ReadWholeFile(hba);
  {
    std::ofstream out(hba, std::ios::trunc);
    out << rules;
    if (!out) {
      why = "cannot write " + hba.string();
      return "";
    }
  }
  if (!RunTool(AsServer({Tool("pg_ctl"), "--pgdata=" + data_.string(), "reload"}), folder_.path(), why)) return "";
  // The server reads the rules again soon after the signal, not at once: wait until a login
  // without the password is turned away.
  const std::string url = "postgresql://" + role + "@/" + role + "?host=" + folder_.path().string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string refused;
    if (!RunTool({Tool("psql"), "--no-password", "--quiet", "--command=SELECT 1", url + "&passfile=/dev/null"},
                 folder_.path(), refused)) {
      return url;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  why = "the server still lets " + role + " in without a password after the reload";
  return "";
}

PostgresServer::~PostgresServer() {
  std::string ignored;
  Stop(ignored);
}

}  // namespace vlx::test
