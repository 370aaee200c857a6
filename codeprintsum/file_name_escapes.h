// SPDX-License-Identifier: MIT
// File names in checksum lines, as coreutils' md5sum writes them: a name
// that holds a backslash, a line feed or a carriage return is written with
// those escaped (\\, \n, \r) and its line starts with a backslash, so that
// every line of a list is one line and every name can be read back.
#ifndef CODEPRINTSUM_FILE_NAME_ESCAPES_H
#define CODEPRINTSUM_FILE_NAME_ESCAPES_H

#include <string>
#include <string_view>

namespace codeprintsum {

// Whether a name must be escaped in a line that ends with a line feed.
bool NeedsEscape(std::string_view name);

// Appends `name` to `out`, escaped when `escape` is set.
void AppendFileName(std::string &out, std::string_view name, bool escape);

// The name that an escaped name stands for; false where it is not one: a
// backslash before any byte but n, r or a backslash, one at the very end,
// or a NUL byte anywhere.
bool UnescapeFileName(std::string_view escaped, std::string &name);

} // namespace codeprintsum

#endif
