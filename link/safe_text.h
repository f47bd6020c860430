// Text from outside the program (file contents, device names, names of other processes) made
// safe to show on a terminal or write to a log: one filter for every program that prints such
// text, so that none of it can move the cursor, change the terminal's settings or reorder
// what a line shows.
#pragma once

#include <string>
#include <string_view>

namespace vlx {

// Replaces with U+FFFD: the C0 controls and DEL, the C1 controls (U+0080..U+009F), the
// bidirectional marks, embeddings, overrides and isolates, and unpaired surrogates (a
// conversion from bytes that are not UTF-8 leaves those for the bytes, 8-bit C1 controls
// among them). Line feeds are kept when `keep_line_feeds` is true.
std::u16string SafeText(std::u16string_view text, bool keep_line_feeds = false);

}  // namespace vlx
