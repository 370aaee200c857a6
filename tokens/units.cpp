// SPDX-License-Identifier: MIT
#include "tokens/units.h"

#include "tokens/comment_words.h"
#include "tokens/lexer_steps.h"
#include "tokens/renderer_steps.h"
#include "tokens/token_text.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace tokens {
namespace {

// Counts line ends (LF, as git and editors number lines) up to an offset,
// the offsets asked for coming in order.
struct LineCounter {
    std::string_view bytes;
    std::size_t counted = 0; // offset up to which line ends are counted
    std::uint32_t line = 1;
};

std::uint32_t LineAt(LineCounter &c, std::uint64_t offset) {
    const std::size_t to = static_cast<std::size_t>(std::min<std::uint64_t>(offset, c.bytes.size()));
    if (to > c.counted)
        c.line += static_cast<std::uint32_t>(std::count(c.bytes.begin() + static_cast<std::ptrdiff_t>(c.counted),
                                                        c.bytes.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
    c.counted = std::max(c.counted, to);
    return c.line;
}

struct Reading {
    Reading(std::string_view text, Units &units, const UnitWindow &kept)
        : source(text), out(units), window(kept), lines{text} {}
    std::string_view source;
    Units &out;
    UnitWindow window;
    LineCounter lines;
    Renderer renderer;
    unsigned char *base = nullptr; // of the token text being written
    unsigned char *at = nullptr;
    std::vector<bool> separated; // by unit: a blank or line end before its text
    WordReading words;
    bool commentStarts = false;                    // the next word is its comment's first
    DirectiveName directive = DirectiveName::None; // of the directive being read
    std::size_t lastToken = SIZE_MAX;              // the kept token unit that the last part belonged to
    std::uint64_t lastTokenEnd = 0;                // the offset of its last byte read so far
    bool lastKept = false;                         // the last token began a kept unit
};

bool Kept(const Reading &r, std::uint64_t offset) { return offset >= r.window.keepFrom && offset < r.window.keepTo; }

bool InSource(const Reading &r, const TokenPart &part) {
    const unsigned char *begin = reinterpret_cast<const unsigned char *>(r.source.data());
    return part.bytes >= begin && part.bytes + part.length <= begin + r.source.size();
}

// The line of a token unit's last byte, once it is known to be read.
void EndTokenUnit(Reading &r) {
    if (r.lastToken == SIZE_MAX)
        return;
    Unit &u = r.out.units[r.lastToken];
    // Token offsets come in order, and a token's end is before the next's
    // start: the line ends between its first byte and its last.
    const std::size_t from = std::min<std::size_t>(r.lines.counted, r.source.size());
    const std::size_t to = static_cast<std::size_t>(std::min<std::uint64_t>(r.lastTokenEnd, r.source.size()));
    u.lastLine = u.line;
    if (to > from)
        u.lastLine += static_cast<std::uint32_t>(std::count(r.source.begin() + static_cast<std::ptrdiff_t>(from),
                                                            r.source.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
    r.lastToken = SIZE_MAX;
}

// Where the renderer says that a unit of the token text starts.
struct Marks {
    Reading &r;
    const TokenPart &part;
    void Unit(const unsigned char *at, bool glued) {
        EndTokenUnit(r);
        r.lastKept = Kept(r, part.offset);
        if (!r.lastKept)
            return;
        tokens::Unit u;
        u.start = static_cast<std::uint32_t>(at - r.base);
        u.line = LineAt(r.lines, part.offset);
        u.kind = UnitKind::Token;
        if (glued)
            u.flags |= kGlued;
        r.out.units.push_back(u);
        r.separated.push_back(!glued && at > r.base && (at[-1] == '\n' || at[-1] == ' '));
        r.lastToken = r.out.units.size() - 1;
        r.lastTokenEnd = part.offset;
    }
};

// What the renderer says of the token units that a part began: whether
// they stand in a directive, and which.
void NoteDirective(Reading &r, std::size_t firstNew, const TokenPart &part) {
    const bool inDirective = r.renderer.inDirective;
    if (part.place & kDirectiveStart)
        r.directive = DirectiveName::None;
    if (part.directive != DirectiveName::None && inDirective) {
        // The name says what the directive is: its # too.
        r.directive = part.directive;
        for (std::size_t i = firstNew; i-- > 0;) {
            Unit &u = r.out.units[i];
            if (u.kind != UnitKind::Token)
                continue;
            u.directive = r.directive;
            if (u.flags & kStartsDirective)
                break;
        }
    }
    for (std::size_t i = firstNew; i < r.out.units.size(); i++) {
        Unit &u = r.out.units[i];
        if (part.place & kDirectiveStart)
            u.flags |= kStartsDirective;
        if (inDirective) {
            u.flags |= kInDirective;
            u.directive = r.directive;
        }
    }
}

void TakeWord(void *context, const unsigned char *word, std::size_t length, std::uint64_t offset) {
    Reading &r = *static_cast<Reading *>(context);
    EndTokenUnit(r);
    const bool starts = r.commentStarts;
    r.commentStarts = false;
    if (!Kept(r, offset))
        return;
    Unit u;
    u.start = static_cast<std::uint32_t>(r.out.wordText.size());
    u.length = static_cast<std::uint32_t>(length);
    u.line = u.lastLine = LineAt(r.lines, offset);
    u.kind = UnitKind::Word;
    if (starts)
        u.flags |= kStartsComment;
    r.out.wordText.append(reinterpret_cast<const char *>(word), length);
    r.out.units.push_back(u);
    r.separated.push_back(false);
}

struct UnitSink {
    static constexpr bool kTakesComments = true;
    Reading &r;

    void Put(const TokenPart &part) {
        if (part.kind == TokenKind::Comment) {
            if (part.flags & kBegins)
                r.commentStarts = true;
            ReadCommentWords(r.words, &part, 1, TakeWord, &r);
            return;
        }
        // The text of a token let go is written over: only the window's
        // text is kept, and a token's while it is read.
        if ((part.flags & kBegins) != 0 && !r.lastKept)
            r.at = r.base;
        const std::size_t before = r.out.units.size();
        Marks marks{r, part};
        r.at = rendering::RenderPart(r.renderer, part, r.at, marks);
        if ((part.flags & kBegins) != 0)
            NoteDirective(r, before, part);
        if (part.length != 0 && r.lastToken != SIZE_MAX && InSource(r, part))
            r.lastTokenEnd = static_cast<std::uint64_t>(part.bytes + part.length - 1 -
                                                        reinterpret_cast<const unsigned char *>(r.source.data()));
    }
    void Flush() {}
};

// Each token unit's length: up to the separator before the next unit's
// text, or the end of the text written, less its last line end where the
// text is read to its end.
void MeasureTokens(Reading &r, std::size_t textEnd) {
    std::size_t next = textEnd;
    bool nextSeparated = false;
    for (std::size_t i = r.out.units.size(); i-- > 0;) {
        Unit &u = r.out.units[i];
        if (u.kind != UnitKind::Token)
            continue;
        const std::size_t end = next - (nextSeparated && next > u.start ? 1 : 0);
        u.length = static_cast<std::uint32_t>(end - u.start);
        next = u.start;
        nextSeparated = r.separated[i];
    }
}

// Whether what comes after the place where the reading stopped depends on
// nothing before it.
bool StoppedClean(const Lexer &lexer, const Reading &r) {
    return lexer.mode == LexMode::Between && !lexer.holding && lexer.carriedLength == 0 && (lexer.place & kLineStart) &&
           lexer.directive == DirectiveStep::None && !r.renderer.runOpen && !r.words.words.inWord;
}

} // namespace

void ReadUnits(std::string_view source, Dialect dialect, bool words, Units &out, const UnitWindow &window) {
    out.wordText.clear();
    out.units.clear();
    out.dialect = dialect;
    Reading r(source, out, window);
    // Room for the window's text and a token's, written over where let go,
    // taken from the system only where written.
    const std::unique_ptr<unsigned char[]> text(new unsigned char[TokenTextCapacity(source.size())]);
    r.base = r.at = text.get();
    Lexer lexer = StartLexing(dialect, words);
    UnitSink sink{r};
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(source.data());
    const bool stops = window.keepTo < source.size();
    steps::LexPieceInto(lexer, bytes, stops ? window.keepTo : source.size(), sink);
    out.stoppedClean = stops && StoppedClean(lexer, r);
    if (!stops) {
        steps::FinishLexingInto(lexer, sink);
        r.at = FinishRendering(r.renderer, r.at);
    }
    EndTokenUnit(r);
    std::size_t end = static_cast<std::size_t>(r.at - r.base);
    MeasureTokens(r, !stops && end > 0 && r.base[end - 1] == '\n' ? end - 1 : end);
    out.tokenText.assign(reinterpret_cast<const char *>(r.base), end);
    out.lastLine = LineAt(r.lines, stops ? window.keepTo : source.size());
}

} // namespace tokens
