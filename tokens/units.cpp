// SPDX-License-Identifier: MIT
#include "tokens/units.h"

#include "tokens/comment_words.h"
#include "tokens/lexer_steps.h"
#include "tokens/renderer_steps.h"
#include "tokens/token_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// How far apart ReadUnitsNoting looks for clean points: each costs a
// copy of the lexer and the renderer, and a read from one costs at most
// so many bytes more than what the texts do not share.
constexpr std::size_t kCleanPointSpacing = 4096;

// The line start at or after `at`, or the text's end.
std::size_t LineStartFrom(std::string_view source, std::size_t at) {
    if (at >= source.size())
        return source.size();
    if (at == 0 || source[at - 1] == '\n')
        return at;
    const std::size_t end = source.find('\n', at);
    return end == std::string_view::npos ? source.size() : end + 1;
}

// Notes a clean point at `offset`, where the reading has got to, if it
// stands clean there; whether it did. The last token's last line is
// settled first, as the next unit would settle it: nothing is read between.
bool NoteCleanPoint(Reading &r, const Lexer &lexer, std::size_t offset) {
    if (offset >= r.source.size() || !StoppedClean(lexer, r))
        return false;
    EndTokenUnit(r);
    CleanPoint p;
    p.offset = offset;
    p.line = LineAt(r.lines, offset);
    p.units = r.out.units.size();
    p.tokenText = static_cast<std::size_t>(r.at - r.base);
    p.wordText = r.out.wordText.size();
    p.lexer = lexer;
    p.renderer = r.renderer;
    p.words = r.words.words;
    p.directive = r.directive;
    p.commentStarts = r.commentStarts;
    p.lastKept = r.lastKept;
    r.out.cleanPoints.push_back(p);
    return true;
}

// Whether the reading stands at a clean point as `p` says another stood:
// all but where in the text.
bool StandsAs(const Lexer &lexer, const Reading &r, const CleanPoint &p) {
    const Lexer &l = p.lexer;
    const Renderer &a = r.renderer, &b = p.renderer;
    return StoppedClean(lexer, r) && lexer.dialect == l.dialect && lexer.keepComments == l.keepComments &&
           lexer.mode == l.mode && lexer.place == l.place && lexer.directive == l.directive &&
           lexer.lookedForMark == l.lookedForMark && lexer.kind == l.kind && lexer.escape == l.escape &&
           lexer.bodyEmpty == l.bodyEmpty && lexer.numberLast == l.numberLast &&
           lexer.numberHexadecimal == l.numberHexadecimal && lexer.rawClosing == l.rawClosing &&
           lexer.rawMatched == l.rawMatched && lexer.delimiterLength == l.delimiterLength &&
           std::equal(lexer.delimiter, lexer.delimiter + kLongestDelimiter, l.delimiter) &&
           lexer.carriedLength == l.carriedLength && lexer.holding == l.holding && a.separatorDue == b.separatorDue &&
           a.inDirective == b.inDirective && a.defining == b.defining && a.directiveTokens == b.directiveTokens &&
           a.lastWasIdentifier == b.lastWasIdentifier && a.runOpen == b.runOpen && a.runPrefix == b.runPrefix &&
           a.runEscape == b.runEscape && a.kind == b.kind && a.prefix == b.prefix && a.joining == b.joining &&
           a.checkJoin == b.checkJoin && a.closed == b.closed && a.closingEscape == b.closingEscape &&
           a.suffixed == b.suffixed && a.twoTokens == b.twoTokens && a.joinedBytes == b.joinedBytes &&
           r.words.words.block == p.words.block && r.words.words.bodyStart == p.words.bodyStart &&
           r.words.words.inWord == p.words.inWord && r.directive == p.directive &&
           r.commentStarts == p.commentStarts && r.lastKept == p.lastKept;
}

// Whether a token unit of the text written stands after a separator, as
// Marks::Unit found when it was written.
bool SeparatedInText(const Reading &r, const Unit &u) {
    return u.kind == UnitKind::Token && !(u.flags & kGlued) && u.start > 0 &&
           (r.base[u.start - 1] == '\n' || r.base[u.start - 1] == ' ');
}

// Takes `like`'s units, texts and clean points from its clean point `from`
// on, moved to where the reading stands, which is as like's stood there.
void TakeTheRest(Reading &r, const Units &like, const CleanPoint &from, std::size_t offset) {
    const std::int64_t lines = static_cast<std::int64_t>(r.lines.line) - from.line;
    const std::int64_t units = static_cast<std::int64_t>(r.out.units.size()) - static_cast<std::int64_t>(from.units);
    const std::size_t tokenAt = static_cast<std::size_t>(r.at - r.base), wordAt = r.out.wordText.size();
    for (std::size_t i = from.units; i < like.units.size(); i++) {
        Unit u = like.units[i];
        u.line = static_cast<std::uint32_t>(u.line + lines);
        u.lastLine = static_cast<std::uint32_t>(u.lastLine + lines);
        u.start = static_cast<std::uint32_t>(u.start - (u.kind == UnitKind::Token ? from.tokenText : from.wordText) +
                                             (u.kind == UnitKind::Token ? tokenAt : wordAt));
        r.out.units.push_back(u);
    }
    const std::size_t rest = like.tokenText.size() - from.tokenText;
    std::memcpy(r.at, like.tokenText.data() + from.tokenText, rest);
    r.at += rest;
    r.out.wordText.append(like.wordText, from.wordText, std::string::npos);
    for (std::size_t i = r.separated.size(); i < r.out.units.size(); i++)
        r.separated.push_back(SeparatedInText(r, r.out.units[i]));
    for (const CleanPoint &q : like.cleanPoints) {
        if (q.offset <= from.offset)
            continue;
        CleanPoint p = q;
        p.offset = q.offset - from.offset + offset;
        p.lexer.offset = p.offset;
        p.line = static_cast<std::uint32_t>(q.line + lines);
        p.units = static_cast<std::size_t>(static_cast<std::int64_t>(q.units) + units);
        p.tokenText = q.tokenText - from.tokenText + tokenAt;
        p.wordText = q.wordText - from.wordText + wordAt;
        r.out.cleanPoints.push_back(p);
    }
    r.out.lastLine = static_cast<std::uint32_t>(like.lastLine + lines);
}

// What every reading of a whole text ends with.
void FinishReading(Reading &r, Lexer &lexer, UnitSink &sink) {
    steps::FinishLexingInto(lexer, sink);
    r.at = FinishRendering(r.renderer, r.at);
    EndTokenUnit(r);
    r.out.lastLine = LineAt(r.lines, r.source.size());
}

void KeepTokenText(Reading &r) {
    const std::size_t end = static_cast<std::size_t>(r.at - r.base);
    MeasureTokens(r, end > 0 && r.base[end - 1] == '\n' ? end - 1 : end);
    r.out.tokenText.assign(reinterpret_cast<const char *>(r.base), end);
}

void StartReading(Units &out, Dialect dialect) {
    out.wordText.clear();
    out.units.clear();
    out.cleanPoints.clear();
    out.dialect = dialect;
    out.stoppedClean = false;
}

} // namespace

void ReadUnits(std::string_view source, Dialect dialect, bool words, Units &out, const UnitWindow &window) {
    StartReading(out, dialect);
    Reading r(source, out, window);
    // Room for the window's text and a token's, written over where let go,
    // taken from the system only where written.
    const std::unique_ptr<unsigned char[]> text(new unsigned char[TokenTextCapacity(source.size())]);
    r.base = r.at = text.get();
    Lexer lexer = StartLexing(dialect, words);
    UnitSink sink{r};
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(source.data());
    const bool stops = window.keepTo < source.size();
    if (!stops) {
        steps::LexPieceInto(lexer, bytes, source.size(), sink);
        FinishReading(r, lexer, sink);
        KeepTokenText(r);
        return;
    }
    steps::LexPieceInto(lexer, bytes, window.keepTo, sink);
    out.stoppedClean = StoppedClean(lexer, r);
    EndTokenUnit(r);
    const std::size_t end = static_cast<std::size_t>(r.at - r.base);
    MeasureTokens(r, end);
    out.tokenText.assign(reinterpret_cast<const char *>(r.base), end);
    out.lastLine = LineAt(r.lines, window.keepTo);
}

void ReadUnitsNoting(std::string_view source, Dialect dialect, bool words, Units &out) {
    ReadUnitsLike(source, dialect, words, std::string_view(), Units{}, out);
}

void ReadUnitsLike(std::string_view source, Dialect dialect, bool words, std::string_view likeSource,
                   const Units &like, Units &out) {
    StartReading(out, dialect);
    Reading r(source, out, UnitWindow{});
    const std::unique_ptr<unsigned char[]> text(new unsigned char[TokenTextCapacity(source.size())]);
    r.base = r.at = text.get();
    Lexer lexer = StartLexing(dialect, words);
    UnitSink sink{r};
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(source.data());
    // The bytes that both texts begin with, and those that they end with
    // after those.
    const std::size_t shorter = std::min(source.size(), likeSource.size());
    const std::size_t head = static_cast<std::size_t>(
        std::mismatch(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(shorter), likeSource.begin()).first -
        source.begin());
    std::size_t tail = 0;
    while (tail < shorter - head && source[source.size() - 1 - tail] == likeSource[likeSource.size() - 1 - tail])
        tail++;
    // Read again from like's last clean point among the bytes shared.
    std::size_t at = 0;
    const CleanPoint *resume = nullptr;
    for (const CleanPoint &p : like.cleanPoints)
        if (p.offset <= head && p.lexer.dialect == dialect && p.lexer.keepComments == words)
            resume = &p;
    if (resume != nullptr) {
        out.units.assign(like.units.begin(), like.units.begin() + static_cast<std::ptrdiff_t>(resume->units));
        std::memcpy(r.base, like.tokenText.data(), resume->tokenText);
        r.at = r.base + resume->tokenText;
        out.wordText.assign(like.wordText, 0, resume->wordText);
        for (const Unit &u : out.units)
            r.separated.push_back(SeparatedInText(r, u));
        out.cleanPoints.assign(like.cleanPoints.begin(), like.cleanPoints.begin() + (resume - like.cleanPoints.data()) + 1);
        lexer = resume->lexer;
        r.renderer = resume->renderer;
        r.words.words = resume->words;
        r.directive = resume->directive;
        r.commentStarts = resume->commentStarts;
        r.lastKept = resume->lastKept;
        r.lines.counted = resume->offset;
        r.lines.line = resume->line;
        at = resume->offset;
    }
    // Like's clean points among the bytes that both end with, where the
    // reading may come to stand as like's did.
    const std::size_t shared = likeSource.size() - tail;
    auto meet = std::lower_bound(like.cleanPoints.begin(), like.cleanPoints.end(), shared,
                                 [](const CleanPoint &p, std::size_t offset) { return p.offset < offset; });
    const auto here = [&](const CleanPoint &p) { return p.offset - likeSource.size() + source.size(); };
    // Where the reading stood unclean, the next line start is tried.
    bool noted = true;
    while (at < source.size()) {
        while (meet != like.cleanPoints.end() && here(*meet) <= at)
            ++meet;
        std::size_t cut = LineStartFrom(source, at + (noted ? kCleanPointSpacing : 1));
        const bool meeting = meet != like.cleanPoints.end() && here(*meet) <= cut;
        if (meeting)
            cut = here(*meet);
        steps::LexPieceInto(lexer, bytes + at, cut - at, sink);
        at = cut;
        if (meeting && StandsAs(lexer, r, *meet)) {
            NoteCleanPoint(r, lexer, at);
            TakeTheRest(r, like, *meet, at);
            KeepTokenText(r);
            return;
        }
        noted = NoteCleanPoint(r, lexer, at);
    }
    FinishReading(r, lexer, sink);
    KeepTokenText(r);
}

} // namespace tokens
