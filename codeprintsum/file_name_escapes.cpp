// SPDX-License-Identifier: MIT
#include "codeprintsum/file_name_escapes.h"

namespace codeprintsum {

// Names are escaped and read back one byte at a time, by the same three pairs; whether to escape
// is settled once for a whole name, by the caller's flag.
bool NeedsEscape(std::string_view name) { return name.find_first_of("\\\n\r") != std::string_view::npos; }

void AppendFileName(std::string &out, std::string_view name, bool escape) {
    if (!escape) {
        out.append(name);
        return;
    }
    for (char c : name) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
}

// On false, `name` keeps what was decoded before the bad byte.
bool UnescapeFileName(std::string_view escaped, std::string &name) {
    name.clear();
    for (std::size_t i = 0; i < escaped.size(); i++) {
        const char c = escaped[i];
        if (c == '\0')
            return false;
        if (c != '\\') {
            name += c;
            continue;
        }
        // Steps onto the byte after the backslash: the three bytes a, \, n give two, a and a line
        // feed.
        if (++i == escaped.size())
            return false;
        switch (escaped[i]) {
        case '\\': name += '\\'; break;
        case 'n': name += '\n'; break;
        case 'r': name += '\r'; break;
        default: return false;
        }
    }
    return true;
}

} // namespace codeprintsum
