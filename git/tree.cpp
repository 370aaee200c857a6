// SPDX-License-Identifier: MIT
#include "git/tree.h"

namespace git {

// Cuts entries off the front of the bytes until none are left, so an empty tree gives true and no
// entries. Modes and names are views into the caller's bytes, which must outlive them.
bool ReadTreeEntries(std::string_view bytes, std::size_t idBytes, std::vector<TreeEntry> &entries) {
    static const char kHex[] = "0123456789abcdef";
    entries.clear();
    while (!bytes.empty()) {
        const std::size_t blank = bytes.find(' ');
        const std::size_t nul = bytes.find('\0');
        if (blank == std::string_view::npos || nul == std::string_view::npos || blank > nul ||
            bytes.size() - nul - 1 < idBytes)
            return false;
        TreeEntry entry;
        entry.mode = bytes.substr(0, blank);
        entry.name = bytes.substr(blank + 1, nul - blank - 1);
        for (const char c : bytes.substr(nul + 1, idBytes)) {
            const unsigned char byte = static_cast<unsigned char>(c);
            // The high four bits come first: the byte 0xa3 becomes "a3", and 20 bytes become 40
            // digits.
            entry.id += kHex[byte >> 4];
            entry.id += kHex[byte & 15];
        }
        entries.push_back(std::move(entry));
        bytes.remove_prefix(nul + 1 + idBytes);
    }
    return true;
}

} // namespace git
