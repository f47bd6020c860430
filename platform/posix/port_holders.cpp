#include "platform/posix/port_holders.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vlx::posix {
namespace {

namespace fs = std::filesystem;

bool AllDigits(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string CommandName(const fs::path& process) {
  std::ifstream comm(process / "comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace

std::vector<PortHolder> FindPortHolders(std::string_view device) {
  std::vector<PortHolder> holders;
  struct stat target {};
  if (stat(std::string(device).c_str(), &target) != 0 || !S_ISCHR(target.st_mode)) return holders;

  std::error_code error;
  for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
    const std::string pid = process.path().filename().string();
    if (!AllDigits(pid)) continue;
    std::error_code fd_error;  // a process that ended meanwhile, or one we may not look into
    for (const fs::directory_entry& fd : fs::directory_iterator(process.path() / "fd", fd_error)) {
      struct stat opened {};
      // stat follows the descriptor's link to the file it has open.
      if (stat(fd.path().c_str(), &opened) != 0) continue;
      if (!S_ISCHR(opened.st_mode) || opened.st_rdev != target.st_rdev) continue;
      holders.push_back({std::stoi(pid), CommandName(process.path())});
      break;
    }
  }
  std::sort(holders.begin(), holders.end(), [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
  return holders;
}

}  // namespace vlx::posix
