// Another program run to its end as a helper: started directly (no shell, so no word of its
// arguments is ever read as a command), given bytes on its standard input, its standard output
// and error collected, and waited for. The caller's own streams and its other files stay out
// of the child (every descriptor the child does not need is closed at its start).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vlx::posix {

struct ChildProgramRun {
  int start_error = 0;      // errno when the program could not be started (ENOENT, EACCES...)
  bool exited = false;      // it ended by itself: exit_status holds its status
  int exit_status = -1;
  int signal = 0;           // the signal that ended it, when it did not exit by itself
  bool timed_out = false;   // it ran past the limit and was killed
  bool too_much_output = false;  // it wrote more than the limit on one stream and was killed
  std::string out;          // its standard output
  std::string err;          // its standard error
  bool succeeded() const { return start_error == 0 && exited && exit_status == 0 && !timed_out && !too_much_output; }
};

// Runs `program` (a path; argv[0] is the path itself) with `arguments`, writes `input` to its
// standard input and closes it, and waits until it ends, at most `limit` (then it is killed).
// Each of its output streams is kept up to `output_limit` bytes; more kills it. The child's
// environment is the caller's, with SIGPIPE back at its default. A reader that has gone away
// from its standard input never raises SIGPIPE in the caller.
ChildProgramRun RunChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                                std::string_view input, std::chrono::milliseconds limit, std::size_t output_limit);

}  // namespace vlx::posix
