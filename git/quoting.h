// SPDX-License-Identifier: MIT
// Names and subjects as they are printed: one line each, and nothing in
// them that a terminal would act on.
#ifndef GIT_QUOTING_H
#define GIT_QUOTING_H

#include <string>
#include <string_view>

namespace git {

// A path as git shows it (quote_c_style): as it is, or, where it holds a
// control character, DEL, a quote or a backslash, in double quotes with
// C's escapes; bytes above 0x7F are octal escapes too where
// `quoteHighBytes`, as core.quotePath says by default, and left as they
// are otherwise.
std::string QuotePath(std::string_view path, bool quoteHighBytes);

// Reads core.quotePath as git's own commands read it: from the
// repository's configuration, the user's, the system's and `git -c`
// (which reaches this process through the environment); true where it is
// not set. False, after git said why, where it is no boolean.
bool ReadQuotePath(bool &quoteHighBytes);

// A subject fit for one line of a terminal: its control characters and
// DEL made '?', so that none can move the cursor or end the line.
std::string PrintableSubject(std::string_view subject);

} // namespace git

#endif
