// SPDX-License-Identifier: MIT
// Fuzz target: git-reformats' reading of a list such as
// .git-blame-ignore-revs, line by line as --check takes it, against the
// steps of git's own reading (oidset_parse_file_carefully: strchr() for
// the #, strbuf_trim() with git's isspace(), then parse_oid_hex() on what
// is left as a C string). Whatever the bytes, nothing crashes or hangs,
// and, for each line, in a SHA-1 and in a SHA-256 repository:
//  - it says nothing exactly when git's steps leave it empty;
//  - its text is what they leave, up to kShownBytes, and cut exactly
//    when they leave more;
//  - it is a full name exactly when git takes it: the repository's
//    number of hex digits, then the end or a NUL; and what git refuses is
//    an abbreviation, or the other hash's name, exactly when its hex
//    digits are fewer than a full name's, or as many as the other hash's;
//  - read in pieces, one byte at a time or in three, it reads the same;
//  - its text, quoted for the output, is one line with no control
//    character that reads back, by C's escapes, as the text: printable
//    ASCII, as core.quotePath says by default, or with the bytes above
//    0x7F as they are, as it says when false.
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

// git's isspace(), from its ctype.c.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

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

// What git's steps leave of a line, and the name that they read in it.
struct GitReading {
    std::string_view trimmed;
    std::string_view name;
};

GitReading AsGitReads(std::string_view line) {
    const std::size_t comment = line.find('#');
    if (comment < line.find('\0'))
        line = line.substr(0, comment);
    while (!line.empty() && IsSpace(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && IsSpace(line.back()))
        line.remove_suffix(1);
    return {line, line.substr(0, line.find('\0'))};
}

bool Same(const git::ListLine &a, const git::ListLine &b) {
    return a.kind == b.kind && a.text == b.text && a.cut == b.cut;
}

git::ListLine ReadInPieces(std::string_view line, std::size_t digits, std::size_t pieceSize) {
    git::ListLineReader reader;
    git::StartListLine(reader, digits);
    for (std::size_t at = 0; at < line.size(); at += pieceSize)
        git::TakeListBytes(reader, line.substr(at, pieceSize));
    return git::EndListLine(reader);
}

void CheckLine(std::string_view line, std::size_t digits) {
    const git::ListLine read = git::ReadListLine(line, digits);
    const GitReading expected = AsGitReads(line);
    if ((read.kind == ListLineKind::Empty) != expected.trimmed.empty())
        Broken("a line read as empty that is not, or the other way round", line);
    if (!Same(read, ReadInPieces(line, digits, 1)) || !Same(read, ReadInPieces(line, digits, line.size() / 3 + 1)))
        Broken("a line read otherwise in pieces", line);
    if (read.kind == ListLineKind::Empty)
        return;
    if (read.text != expected.trimmed.substr(0, kShownBytes) || read.cut != (expected.trimmed.size() > kShownBytes))
        Broken("a text that is not what git's steps leave", line);
    const std::size_t other = digits == kSha1Digits ? kSha256Digits : kSha1Digits;
    const bool hex = !expected.name.empty() && IsHex(expected.name);
    const std::size_t size = expected.name.size();
    if ((read.kind == ListLineKind::FullName) != (hex && size == digits))
        Broken("a full name that git refuses, or one that it takes read as none", line);
    if ((read.kind == ListLineKind::OtherHash) != (hex && size == other))
        Broken("the other hash's name read as none, or the other way round", line);
    if ((read.kind == ListLineKind::Abbreviated) != (hex && size < digits && size != other))
        Broken("an abbreviation read as none, or the other way round", line);
    for (const bool quoteHighBytes : {true, false}) {
        const std::string quoted = git::QuotePath(read.text, quoteHighBytes);
        for (const char c : quoted) {
            const unsigned char byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7f || (quoteHighBytes && byte > 0x7f))
                Broken("a quoted text with a byte that its setting escapes", line);
        }
        if (Unquoted(quoted, line) != read.text)
            Broken("a quoted text that does not read back", line);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string_view list(reinterpret_cast<const char *>(data), size);
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        CheckLine(list.substr(0, end), kSha1Digits);
        CheckLine(list.substr(0, end), kSha256Digits);
        if (end == std::string_view::npos)
            break;
        list.remove_prefix(end + 1);
    }
    return 0;
}
