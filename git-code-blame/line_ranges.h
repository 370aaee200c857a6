// SPDX-License-Identifier: MIT
// The lines that -L asks for, read as git blame reads its ranges: a start
// and an end, each a line number or a basic regular expression between
// slashes (searched for after the previous range, or from the top with
// ^/.../), the end also +N or -N lines from the start; a start alone runs
// to the end. The ranges are then sorted, and those that touch joined.
#ifndef CODE_BLAME_LINE_RANGES_H
#define CODE_BLAME_LINE_RANGES_H

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace codeblame {

using LineRanges = std::vector<std::pair<long, long>>;  // [from, to), from 0

// A -L that cannot be read as a range: a usage error, which git answers
// with its usage line alone and status 129.
struct BadLineRange {};

// Reads the -L's over the final version's `bytes`, in the file `path`
// (for messages). No -L: every line. Throws BadLineRange where a range
// cannot be read, and Trouble where it names lines that the file lacks or
// a regular expression that matches none.
LineRanges ReadLineRanges(const std::vector<std::string> &asked, std::string_view bytes, const std::string &path);

} // namespace codeblame

#endif
