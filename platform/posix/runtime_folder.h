// The user's runtime folder (XDG_RUNTIME_DIR) for a program that starts Qt. A login session
// sets it; over ssh without a session, under su or in a service it is often missing, or is
// another user's (su keeps the caller's), and Qt then warns on standard error at every start
// and makes one of its own in /tmp. A program that starts Qt holds one of these first: where
// the variable names no folder of this user's alone, a private folder is made for the run
// and named there, and removed again at the end.
#pragma once

#include <string>

namespace vlx::posix {

class RuntimeFolder {
 public:
  RuntimeFolder();
  ~RuntimeFolder();
  RuntimeFolder(const RuntimeFolder&) = delete;
  RuntimeFolder& operator=(const RuntimeFolder&) = delete;

  // The private folder made for this run; empty when the session's own is used (or none
  // could be made: then Qt makes its own, as it would have).
  const std::string& made() const { return made_; }

 private:
  std::string made_;
  bool had_value_ = false;
  std::string old_value_;  // what the variable said before, given back at the end
};

// True when `path` is a folder that belongs to this user alone (owner, mode 0700), as Qt
// wants its runtime folder.
bool IsPrivateFolder(const std::string& path);

}  // namespace vlx::posix
