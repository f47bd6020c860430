/*
 * Keeps a symbolic link pointing to the current device. PointTo replaces the link through a
 * temporary link renamed into place and remembers the target. Remove deletes the link only while
 * it still points to that target.
 */
#include "sim/tool/stable_link.h"

#include <filesystem>
#include <system_error>

namespace vlx::sim {

namespace fs = std::filesystem;

bool StableLink::PointTo(const std::string& target, std::string& error) {
  std::error_code ec;
  // Errors from symlink_status are ignored: a missing path gives a status that does not exist,
  // which counts as free.
  const fs::file_status status = fs::symlink_status(path_, ec);
  if (fs::exists(status) && !fs::is_symlink(status)) {
    error = "--link " + path_ + ": something other than a symbolic link is there; not touched";
    return false;
  }
  // Made beside the final path and renamed over it, so that the link never goes missing.
  const fs::path temporary = path_ + ".new";
  const fs::file_status temporary_status = fs::symlink_status(temporary, ec);
  if (fs::exists(temporary_status) && !fs::is_symlink(temporary_status)) {
    error = "--link " + path_ + ": " + temporary.string() + " is in the way; not touched";
    return false;
  }
  // A stale symbolic link at the .new path is removed before reuse; rename then swaps the new link
  // over the old one in a single step.
  fs::remove(temporary, ec);
  fs::create_symlink(target, temporary, ec);
  if (!ec) fs::rename(temporary, path_, ec);
  if (ec) {
    fs::remove(temporary, ec);
    error = "--link " + path_ + ": " + ec.message();
    return false;
  }
  target_ = target;
  return true;
}

void StableLink::Remove() {
  if (target_.empty()) return;
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(path_, ec)) && fs::read_symlink(path_, ec) == target_) {
    fs::remove(path_, ec);
  }
  target_.clear();
}

}  // namespace vlx::sim
