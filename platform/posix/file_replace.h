// Writing a small report file (the simulator's state and transcript) so that whatever was
// planted at its path is never written through: the new contents go to a temporary file
// made fresh beside it (an exclusive create, which no symbolic link can redirect) and then
// take the path's place by rename, which replaces a name and never follows it. A reader sees
// the old file or the new one, never half of one.
#pragma once

#include <string>
#include <string_view>

namespace vlx::posix {

// Puts `contents` at `path`: a new file, or one that replaces a regular file there. Anything
// else at `path` (a device, a FIFO, a folder, a symbolic link, wherever it points) is left
// alone and refused. The new file has the mode a created file gets (0666 less the umask).
// False with the reason in `error` ("is not a regular file", or the system's words) when the
// file was not written; the temporary file is then removed.
bool ReplaceFileContents(const std::string& path, std::string_view contents, std::string& error);

}  // namespace vlx::posix
