// The directory browser: the ordinary files that match a pattern, or the
// sub-directories of a directory, in columns inside a framed box; the user
// picks one with the cursor keys.
//
// Layout: the list area is (x1, y1)-(x2, y2) in screen coordinates; the box
// lies around it from (x1 - 2, y1 - 2) to (x2 + 1, y2 + 1). A page holds
// (x2 - x1) div 18 columns of (y2 - y1) names (at most 84); names stand 18
// columns apart from column x1 + 2 and are shown with at most 17 characters.
// The row above the list carries the hints, the list's last row the free
// space. Entries come in a fixed order: "." and "..", then by name ignoring
// case. Hidden entries (names beginning with ".") are listed only when the
// pattern begins with "."; "." and ".." are always listed as directories.
#pragma once
#include <string>

#include "platform/keys.h"

namespace zk {

enum class BrowseKind { Files, Directories };

// Lists `pattern` (a name pattern such as *.ZKS or *.*, optionally behind a
// directory: data/*.ZKS) and runs the selection. On return, when `cancelled`
// is false, `pattern` holds the picked name (bare, without a directory).
// The box is cleared afterwards and the whole screen is the window again.
void browseDirectory(int x1, int y1, int x2, int y2, std::string& pattern, bool& cancelled,
                     BrowseKind kind);

// The selection move of one key: the name (1..count) that becomes current
// when `key` is pressed on `current`, with `rows` names per column. Keys that
// do not move give `current`. Pure.
//   Down/Up      next/previous, wrapping at the ends
//   Right        same row of the next column; past the last name the same
//                row of the first column
//   Left         same row of the previous column; from the first column the
//                rightmost column that holds a name in that row
//   Home/End     first/last name
//   PgUp/PgDn    first/last name of the current column
[[nodiscard]] int browserMove(int current, platform::Key key, int rows, int count);

}  // namespace zk
