#include "platform/posix/runtime_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace vlx::posix {
namespace {

constexpr char kVariable[] = "XDG_RUNTIME_DIR";

// Removes what the run left in `folder` (sockets, lock files; no folders are made there by
// the toolkit), then the folder itself. Only entries of the folder are touched, never a
// link's target.
void RemoveFolder(const std::string& folder) {
  if (DIR* dir = ::opendir(folder.c_str())) {
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) ::unlink((folder + "/" + name).c_str());
  }
  ::rmdir(folder.c_str());
}

}  // namespace

bool IsPrivateFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 07777) == 0700;
}

RuntimeFolder::RuntimeFolder() {
  const char* named = std::getenv(kVariable);
  if (named != nullptr && IsPrivateFolder(named)) return;
  had_value_ = named != nullptr;
  if (had_value_) old_value_ = named;
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern = (temporary != nullptr && *temporary == '/' ? std::string(temporary) : std::string("/tmp")) +
                        "/vlx880gw-runtime-XXXXXX";
  // mkdtemp makes it with mode 0700, under a name nobody could have planted.
  if (::mkdtemp(pattern.data()) == nullptr) return;
  if (::setenv(kVariable, pattern.c_str(), 1) != 0) {
    ::rmdir(pattern.c_str());
    return;
  }
  made_ = pattern;
}

RuntimeFolder::~RuntimeFolder() {
  if (made_.empty()) return;
  RemoveFolder(made_);
  if (had_value_) {
    ::setenv(kVariable, old_value_.c_str(), 1);
  } else {
    ::unsetenv(kVariable);
  }
}

}  // namespace vlx::posix
