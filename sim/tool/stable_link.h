// The --link option: a symbolic link at a path of the user's choosing that points to the
// current slave device, so that scripts need not parse the tool's output.
//
// Safe form: the link is only ever created where nothing is, or where a symbolic link already
// is (it is replaced). A regular file, a directory or any other thing at the path is never
// touched: the option then fails. On exit the link is removed, but only while it still points
// to the device this tool made.
#pragma once

#include <string>

namespace vlx::sim {

class StableLink {
 public:
  explicit StableLink(std::string path) : path_(std::move(path)) {}
  ~StableLink() { Remove(); }
  StableLink(const StableLink&) = delete;
  StableLink& operator=(const StableLink&) = delete;

  // Points the link to `target`. False (with `error` set) when the path holds something
  // other than a symbolic link, or the link cannot be made.
  bool PointTo(const std::string& target, std::string& error);
  // Removes the link if it still points to the last target set.
  void Remove();

 private:
  std::string path_;
  std::string target_;
};

}  // namespace vlx::sim
