// SPDX-License-Identifier: MIT
// Names and subjects as they are printed: one line each, and nothing in
// them that a terminal would act on.
#ifndef GIT_QUOTING_H
#define GIT_QUOTING_H

#include <string>
#include <string_view>

namespace git {

// A path as git shows it: as it is, or, where it holds a control
// character, a quote, a backslash or a byte above 0x7F, in double quotes
// with C's escapes, as core.quotePath does by default.
std::string QuotePath(std::string_view path);

// A subject fit for one line of a terminal: its control characters made
// '?', so that none can move the cursor or end the line.
std::string PrintableSubject(std::string_view subject);

} // namespace git

#endif
