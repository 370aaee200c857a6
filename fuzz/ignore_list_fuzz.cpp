// SPDX-License-Identifier: MIT
// Fuzz target: git-reformats' reading of a list such as
// .git-blame-ignore-revs, line by line as --check takes it. Whatever the
// bytes, nothing crashes or hangs, and, for each line:
//  - it says nothing exactly when only white space stands before its
//    first #;
//  - otherwise the name is what stands there, white space trimmed: a part
//    of the line with no # and no white space at either end, which is a
//    hash exactly when it is 4 to 64 hexadecimal digits;
//  - the name, quoted for the output, is one line of printable ASCII that
//    reads back, by C's escapes, as the name.
#include "ignore_list_fuzz.h"

#include "git/ignore_revs.h"
#include "git/quoting.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace git;

[[noreturn]] void Broken(const char *promise, std::string_view line) {
    std::fprintf(stderr, "ignore_list_fuzz: %s, in a line of %zu bytes\n", promise, line.size());
    std::abort();
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsHex(std::string_view s) {
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// C's escapes undone: the quoted form read back.
std::string Unquoted(std::string_view quoted, std::string_view line) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        return std::string(quoted);
    std::string name;
    for (std::size_t i = 1; i + 1 < quoted.size(); i++) {
        if (quoted[i] != '\\') {
            name += quoted[i];
            continue;
        }
        const char e = quoted[++i];
        const std::string_view simple = "a\ab\bt\tn\nv\vf\fr\r\"\"\\\\";
        const std::size_t at = simple.find(e);
        if (at != std::string_view::npos && at % 2 == 0) {
            name += simple[at + 1];
        } else if (e >= '0' && e <= '3' && i + 2 < quoted.size()) {
            name += static_cast<char>((e - '0') * 64 + (quoted[i + 1] - '0') * 8 + (quoted[i + 2] - '0'));
            i += 2;
        } else {
            Broken("an escape that C does not have", line);
        }
    }
    return name;
}

void CheckLine(std::string_view line) {
    const git::ListLine read = git::ReadListLine(line);
    std::string_view before = line.substr(0, line.find('#'));
    while (!before.empty() && IsSpace(before.front()))
        before.remove_prefix(1);
    while (!before.empty() && IsSpace(before.back()))
        before.remove_suffix(1);
    if ((read.kind == git::ListLineKind::Empty) != before.empty())
        Broken("a line read as empty that is not, or the other way round", line);
    if (read.kind == git::ListLineKind::Empty)
        return;
    if (read.name != before)
        Broken("a name that is not what stands before the comment, trimmed", line);
    const bool hash = read.name.size() >= git::kShortestHash && read.name.size() <= git::kLongestHash && IsHex(read.name);
    if ((read.kind == git::ListLineKind::Hash) != hash)
        Broken("a hash read as none, or the other way round", line);
    const std::string quoted = git::QuotePath(read.name);
    for (const char c : quoted)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            Broken("a quoted name with a byte that a terminal would act on", line);
    if (Unquoted(quoted, line) != read.name)
        Broken("a quoted name that does not read back", line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string_view list(reinterpret_cast<const char *>(data), size);
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        CheckLine(list.substr(0, end));
        if (end == std::string_view::npos)
            break;
        list.remove_prefix(end + 1);
    }
    return 0;
}
