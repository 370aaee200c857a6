// SPDX-License-Identifier: MIT
// A line of a list of commits such as .git-blame-ignore-revs, read as
// `git blame --ignore-revs-file` reads it (oidset_parse_file_carefully in
// git's oidset.c): what follows the first # is a comment, unless a NUL
// comes before it; space, tab, CR and LF around the rest are trimmed (git's
// own isspace(), which leaves \v and \f alone); a line left empty says
// nothing. What is left must begin with the repository's full object name,
// 40 hex digits for SHA-1 or 64 for SHA-256, in either case, followed by
// nothing or by a NUL, after which git reads nothing: any other line makes
// git blame die.
//
// A line is read in pieces as they come, so that one of any length is
// taken in bounded memory: past its first few bytes, an entry is counted,
// not kept.
#ifndef GIT_IGNORE_REVS_H
#define GIT_IGNORE_REVS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace git {

constexpr std::size_t kSha1Digits = 40;
constexpr std::size_t kSha256Digits = 64;

enum class ListLineKind {
    Empty,       // blank, or a comment alone
    FullName,    // a full object name, which git takes
    Abbreviated, // hex digits, fewer than a full name's: git refuses them
    OtherHash,   // a full name of the other hash (SHA-1 in SHA-256, or back)
    NotAName,    // anything else that git refuses
};

// The entry's first bytes, enough to show any name and what stands after it.
constexpr std::size_t kShownBytes = 80;

struct ListLine {
    ListLineKind kind = ListLineKind::Empty;
    std::string text; // the entry, trimmed, up to kShownBytes; a full name
                      // is its first digits
    bool cut = false; // the entry is longer than `text`
};

// Where the reading of a line stands.
enum class ListLinePhase {
    Before,   // blanks before the entry
    Entry,    // the entry, no NUL in it yet
    AfterNul, // past a NUL, where git reads no more of the name
    Comment,  // past the #
};

struct ListLineReader {
    std::size_t digits = kSha1Digits; // the repository's full name's
    ListLinePhase phase = ListLinePhase::Before;
    ListLine line;
    std::uint64_t seen = 0;   // bytes of the entry so far, blanks included
    std::uint64_t length = 0; // bytes of it through its last non-blank
    std::uint64_t named = 0;  // bytes before its NUL, where there is one
    bool hex = true;          // the bytes that git reads as the name are hex digits
};

// Starts on a line, in a repository whose full names have `digits` digits.
void StartListLine(ListLineReader &reader, std::size_t digits);

// Takes the line's next piece, which holds no line feed.
void TakeListBytes(ListLineReader &reader, std::string_view piece);

// What the line says, once all its pieces are taken.
ListLine EndListLine(ListLineReader &reader);

// A whole line, read at once.
ListLine ReadListLine(std::string_view line, std::size_t digits);

} // namespace git

#endif
