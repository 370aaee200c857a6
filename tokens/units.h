// SPDX-License-Identifier: MIT
// A text read into units, in the order in which they stand: its tokens, as
// the text of --tokens writes them (token_text.h: a token a line, a run of
// string literals joined, >> as two), each token of a directive a unit of
// its own; and, where asked, the words of its comments (comment_words.h).
// Each unit knows the lines of the text that it stands on: what
// git-reformats compares two sides of a file by, where their fingerprints
// differ, to say what changed and where.
#ifndef TOKENS_UNITS_H
#define TOKENS_UNITS_H

#include "tokens/comment_words.h"
#include "tokens/dialect.h"
#include "tokens/lexer.h"
#include "tokens/renderer.h"
#include "tokens/token_part.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tokens {

enum class UnitKind : std::uint8_t { Token, Word };

// Unit::flags
constexpr std::uint8_t kInDirective = 1;     // a token of a directive
constexpr std::uint8_t kStartsDirective = 2; // the # that starts it
constexpr std::uint8_t kStartsComment = 4;   // the first word of a comment
constexpr std::uint8_t kGlued = 8;           // written with no blank after the token before: the parenthesis of
                                             // a function-like macro

struct Unit {
    std::uint32_t start = 0, length = 0; // its text, in Units::tokenText or Units::wordText
    std::uint32_t line = 0;              // the line of its first byte, from 1 (LF ends a line)
    std::uint32_t lastLine = 0;          // and of its last byte
    UnitKind kind = UnitKind::Token;
    std::uint8_t flags = 0;
    DirectiveName directive = DirectiveName::None; // for a directive's tokens, its name's kind
};

// A line start at which a reading stood clean (Units::stoppedClean), with
// what it had read by then and how it stood: another text with the same
// bytes before it reads the same up to there, and another that reads up
// to a place where it stands the same, with the same bytes after, reads
// the same from there on.
struct CleanPoint {
    std::size_t offset = 0;  // in the text
    std::uint32_t line = 1;  // the line that starts there
    std::size_t units = 0, tokenText = 0, wordText = 0;  // what was read before it
    Lexer lexer;
    Renderer renderer;
    CommentWords words;
    DirectiveName directive = DirectiveName::None;
    bool commentStarts = false, lastKept = false;
};

struct Units {
    std::string tokenText; // the --tokens text, whose lines the tokens are
    std::string wordText;  // the words, one after the other
    std::vector<Unit> units;
    std::uint32_t lastLine = 1; // where the units read end: where a side that ends first ends
    // What the text was read as, which says what its words are: namespace
    // is a keyword of C++ alone.
    Dialect dialect = Dialect::Cxx;
    // The reading stopped short of the text's end (UnitWindow::keepTo) at
    // a place where nothing before decides what comes after: between
    // tokens, at a line start, no comment, literal or run of literals
    // open. Two texts whose bytes from there on are the same, both read so
    // far, give the same units from there on.
    bool stoppedClean = false;
    // Where ReadUnitsNoting and ReadUnitsLike found the reading clean, a
    // few kilobytes apart, in order.
    std::vector<CleanPoint> cleanPoints;
};

// Which of a text's units to keep: those whose first byte lies in
// [keepFrom, keepTo). The text is read from its start, the units before
// keepFrom let go as they come, so that a window of a large text takes
// memory for the window alone; reading stops at keepTo, a line's start,
// where one is given.
struct UnitWindow {
    std::size_t keepFrom = 0;
    std::size_t keepTo = SIZE_MAX;
};

// The units of the text `source`, read in `dialect`; the words of its
// comments among them where `words`.
void ReadUnits(std::string_view source, Dialect dialect, bool words, Units &out, const UnitWindow &window = {});

// Reads the whole text as ReadUnits does, and notes where it stood clean.
void ReadUnitsNoting(std::string_view source, Dialect dialect, bool words, Units &out);

// Reads `source` as ReadUnitsNoting does, from `like`, the units that it
// read of `likeSource` in the same dialect and with the same words: the
// bytes that the two texts begin with are read again from like's last
// clean point among them, and, where the reading comes to stand as like's
// did at a clean point among the bytes that they end with, like's units
// from there on are taken. A version of a file read after the next is
// read at the cost of what the two do not share.
void ReadUnitsLike(std::string_view source, Dialect dialect, bool words, std::string_view likeSource,
                   const Units &like, Units &out);

// A unit's text.
inline std::string_view TextOf(const Units &units, const Unit &unit) {
    const std::string &text = unit.kind == UnitKind::Token ? units.tokenText : units.wordText;
    return std::string_view(text).substr(unit.start, unit.length);
}

} // namespace tokens

#endif
