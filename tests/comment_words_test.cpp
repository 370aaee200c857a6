// SPDX-License-Identifier: MIT
// The words of comments (comment_words.h), and the comment parts of a
// lexer that keeps them: every marker and decoration, splices, line ends,
// comments in directives and what only looks like one, each case whole,
// cut into two pieces at every byte, and a byte at a time, with the same
// words at the same offsets; and, on the generated texts of the clang
// comparison, the same token parts and the same text of --tokens with
// comments kept as without, whole and in pieces.
#include "tokens/comment_words.h"
#include "tokens/lexer.h"
#include "tokens/renderer.h"
#include "tokens/token_and_word_texts.h"
#include "token_generator.h"
#include "token_text_of.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using tokens::Dialect;
using tokens::Segment;
using tokens::TokenKind;
using tokens::TokenPart;

struct Word {
    std::string text;
    std::uint64_t offset;
    bool operator==(const Word &other) const { return text == other.text && offset == other.offset; }
};

void PrintTo(const Word &w, std::ostream *out) { *out << testing::PrintToString(w.text) << "@" << w.offset; }

// Where a text is cut into pieces: the offsets where pieces begin, but
// the first.
using Cuts = std::vector<std::size_t>;

Cuts Bytewise(const std::string &text) {
    Cuts cuts;
    for (std::size_t at = 1; at < text.size(); at++)
        cuts.push_back(at);
    return cuts;
}

Cuts Every(std::size_t piece, const std::string &text) {
    Cuts cuts;
    for (std::size_t at = piece; at < text.size(); at += piece)
        cuts.push_back(at);
    return cuts;
}

// Passes the pieces of `text`, each in a buffer of its own, which parts may
// point into only until `lex` returns.
template <class Lex> void InPieces(const std::string &text, const Cuts &cuts, Lex lex) {
    std::size_t from = 0;
    for (std::size_t i = 0; i <= cuts.size(); i++) {
        const std::size_t to = i < cuts.size() ? cuts[i] : text.size();
        const std::vector<unsigned char> piece(text.begin() + static_cast<std::ptrdiff_t>(from),
                                               text.begin() + static_cast<std::ptrdiff_t>(to));
        lex(piece.data(), piece.size());
        from = to;
    }
}

// What a lexer keeping comments hands out, read as a blame would read it:
// the words, and what is wrong with the comment parts, each checked
// against the text: its bytes are the text's at its offset, openings come
// first, then bodies, then closings, kBegins on the first, kEnds on the
// last, the markers are // or /* and */, and no token comes between.
struct Reading {
    const std::string &text;
    tokens::WordReading reading;
    std::vector<Word> words;
    std::string tokenParts; // every token part's fields, for a comparison
    std::size_t commentParts = 0;
    bool inComment = false;
    Segment segment = Segment::Opening;
    std::string opening, closing;
    std::string problem;
};

void TakeWord(void *context, const unsigned char *word, std::size_t length, std::uint64_t offset) {
    static_cast<Reading *>(context)->words.push_back(
        {std::string(reinterpret_cast<const char *>(word), length), offset});
}

void CheckCommentPart(Reading &r, const TokenPart &p) {
    const std::string bytes(reinterpret_cast<const char *>(p.bytes), p.length);
    if ((p.flags & tokens::kBegins) != 0) {
        if (r.inComment)
            r.problem += "a comment began inside another; ";
        r.inComment = true;
        r.segment = Segment::Opening;
        r.opening.clear();
        r.closing.clear();
    } else if (!r.inComment) {
        r.problem += "a comment part outside a comment; ";
    }
    if (p.segment != Segment::Opening && p.segment != Segment::Body && p.segment != Segment::Closing)
        r.problem += "a comment part of a literal's segment; ";
    if (p.segment < r.segment)
        r.problem += "a comment's segments out of order; ";
    r.segment = p.segment;
    if (p.offset > r.text.size() || r.text.compare(p.offset, p.length, bytes) != 0)
        r.problem += "a comment part whose bytes are not the text's at its offset " + std::to_string(p.offset) + "; ";
    if (p.segment == Segment::Opening)
        r.opening += bytes;
    if (p.segment == Segment::Closing)
        r.closing += bytes;
    if ((p.flags & tokens::kEnds) != 0) {
        r.inComment = false;
        if (r.opening != "//" && r.opening != "/*")
            r.problem += "the opening " + r.opening + "; ";
        if (!r.closing.empty() && (r.closing != "*/" || r.opening != "/*"))
            r.problem += "the closing " + r.closing + "; ";
    }
}

void TakeParts(void *context, const TokenPart *parts, std::size_t n) {
    auto &r = *static_cast<Reading *>(context);
    for (const TokenPart *p = parts; p != parts + n; p++) {
        if (p->kind == TokenKind::Comment) {
            r.commentParts++;
            CheckCommentPart(r, *p);
            continue;
        }
        if (r.inComment)
            r.problem += "a token part inside a comment; ";
        r.tokenParts += std::to_string(static_cast<int>(p->kind)) + " " + std::to_string(static_cast<int>(p->segment)) +
                        " " + std::to_string(p->flags) + " " + std::to_string(p->place) + " " +
                        std::to_string(p->punctuator) + " " + std::to_string(static_cast<int>(p->directive)) + " " +
                        std::to_string(static_cast<int>(p->prefix)) + " " +
                        std::to_string(static_cast<int>(p->escape)) + " " +
                        ((p->flags & tokens::kBegins) != 0 ? std::to_string(p->offset) : "") + " [" +
                        std::string(reinterpret_cast<const char *>(p->bytes), p->length) + "]\n";
    }
    tokens::ReadCommentWords(r.reading, parts, n, TakeWord, &r);
}

struct Lexed {
    std::vector<Word> words;
    std::string tokenParts;
    std::size_t commentParts;
};

Lexed Lex(const std::string &text, const Cuts &cuts, Dialect dialect, bool keepComments) {
    Reading r{text, {}, {}, "", 0, false, Segment::Opening, "", "", ""};
    tokens::Lexer lexer = tokens::StartLexing(dialect, keepComments);
    InPieces(text, cuts,
             [&](const unsigned char *in, std::size_t n) { tokens::LexPiece(lexer, in, n, TakeParts, &r); });
    tokens::FinishLexing(lexer, TakeParts, &r);
    EXPECT_EQ(r.problem, "") << testing::PrintToString(text);
    EXPECT_FALSE(r.inComment) << "the last comment has no end: " << testing::PrintToString(text);
    return {r.words, r.tokenParts, r.commentParts};
}

// Both texts of the one pass, each piece's written into buffers of exactly
// their capacities.
struct Texts {
    std::string tokens, words;
};

Texts TextsOf(const std::string &text, const Cuts &cuts, Dialect dialect) {
    tokens::TokenAndWordTexts pass = tokens::StartTokenAndWordTexts(dialect);
    Texts texts;
    const auto write = [&](std::size_t n, const auto &run) {
        std::vector<unsigned char> tokensOut(tokens::TokenTextCapacity(n)), wordsOut(tokens::WordTextCapacity(n));
        const tokens::TextsOut end = run(tokens::TextsOut{tokensOut.data(), wordsOut.data()});
        EXPECT_LE(static_cast<std::size_t>(end.tokens - tokensOut.data()), tokensOut.size());
        EXPECT_LE(static_cast<std::size_t>(end.words - wordsOut.data()), wordsOut.size());
        texts.tokens.append(reinterpret_cast<const char *>(tokensOut.data()),
                            static_cast<std::size_t>(end.tokens - tokensOut.data()));
        texts.words.append(reinterpret_cast<const char *>(wordsOut.data()),
                           static_cast<std::size_t>(end.words - wordsOut.data()));
    };
    InPieces(text, cuts, [&](const unsigned char *in, std::size_t n) {
        write(n, [&](tokens::TextsOut out) { return tokens::NormalizeTokensAndWords(pass, in, n, out); });
    });
    write(0, [&](tokens::TextsOut out) { return tokens::FinishTokensAndWords(pass, out); });
    return texts;
}

// The text of --tokens from a lexer keeping comments, its parts rendered
// a batch at a time.
struct Rendering {
    tokens::Renderer renderer;
    std::string text;
};

void RenderBatch(void *context, const TokenPart *parts, std::size_t n) {
    auto &r = *static_cast<Rendering *>(context);
    std::size_t bytes = 0;
    for (const TokenPart *p = parts; p != parts + n; p++)
        bytes += p->length;
    std::vector<unsigned char> out(tokens::TokenTextCapacity(bytes));
    unsigned char *end = tokens::RenderParts(r.renderer, parts, n, out.data());
    r.text.append(reinterpret_cast<const char *>(out.data()), static_cast<std::size_t>(end - out.data()));
}

std::string RenderedKeepingComments(const std::string &text, const Cuts &cuts, Dialect dialect) {
    Rendering r;
    tokens::Lexer lexer = tokens::StartLexing(dialect, true);
    InPieces(text, cuts,
             [&](const unsigned char *in, std::size_t n) { tokens::LexPiece(lexer, in, n, RenderBatch, &r); });
    tokens::FinishLexing(lexer, RenderBatch, &r);
    std::vector<unsigned char> out(tokens::TokenTextCapacity(0));
    r.text.append(reinterpret_cast<const char *>(out.data()),
                  static_cast<std::size_t>(tokens::FinishRendering(r.renderer, out.data()) - out.data()));
    return r.text;
}

std::string WordLines(const std::vector<Word> &words) {
    std::string lines;
    for (const Word &w : words)
        lines += w.text + "\n";
    return lines;
}

enum class In { Both, Cxx, C };

struct Case {
    const char *what;
    std::string text;
    In dialects;
    std::vector<Word> words;
};

const std::string kLong(100, 'w');

// Each case's words, whole and however it is cut: by the callback, with
// their offsets, and as the text for digests; and its text of --tokens
// the same as without comments.
TEST(CommentWords, OfEachCase) {
    const Case cases[] = {
        {"line comment", "a // b c"s, In::Both, {{"b", 5}, {"c", 7}}},
        {"every line marker",
         "/// d\n//! e\n//// f\n//!! g\n//x"s,
         In::Both,
         {{"d", 4}, {"e", 10}, {"/", 15}, {"f", 17}, {"!", 22}, {"g", 24}, {"x", 28}}},
        {"every block marker",
         "/* a */ /** b */ /*! c */ /*** d */ /*/ e */"s,
         In::Both,
         {{"a", 3}, {"b", 12}, {"c", 21}, {"d", 31}, {"/", 38}, {"e", 40}}},
        {"empty comments", "/**/ /***/ /*!*/ /* */ // \n//\n///"s, In::Both, {}},
        {"decorated lines",
         "/* a\n * b\n *c\n  ** d\n\t*\te\n*/"s,
         In::Both,
         {{"a", 3}, {"b", 8}, {"c", 12}, {"d", 19}, {"e", 24}}},
        {"stars begin no word",
         "/* * a */ /** * b */ // **c *d* e"s,
         In::Both,
         {{"a", 5}, {"b", 16}, {"c", 26}, {"d*", 29}, {"e", 32}}},
        {"decoration and the closing", "/**\n * x\n **/ /*\n y\n */"s, In::Both, {{"x", 7}, {"y", 18}}},
        {"splice inside a word", "// ab\\\ncd\n/* e\\ \t\nf */"s, In::Both, {{"abcd", 3}, {"ef", 13}}},
        {"splices after //", "/\\\n/ x\n//\\\n/ y\n//\\\n\\\n! z"s, In::Both, {{"x", 5}, {"y", 13}, {"z", 23}}},
        {"splices in block markers", "/\\\n* a *\\\n/ b /\\\r\n*\\\r\n* c */"s, In::Both, {{"a", 5}, {"c", 24}}},
        {"splice before a decoration", "/* a\n \\\n* b */"s, In::Both, {{"a", 3}, {"b", 10}}},
        {"NUL",
         "// a\0"
         "b\n/*\0"
         "c*/"s,
         In::Both,
         {{"a", 3}, {"b", 5}, {"c", 10}}},
        {"CR and CRLF",
         "// a\rb /* c\r * d\r\n * e */ // f\r\ng"s,
         In::Both,
         {{"a", 3}, {"c", 10}, {"d", 15}, {"e", 21}, {"f", 29}}},
        {"blanks", "//a\tb\vc\fd  e"s, In::Both, {{"a", 2}, {"b", 4}, {"c", 6}, {"d", 8}, {"e", 11}}},
        {"unterminated block comment", "x /* a\n * b"s, In::Both, {{"a", 5}, {"b", 10}}},
        {"unterminated after a star", "x /* a *"s, In::Both, {{"a", 5}}},
        {"comments in directives",
         "#define A 1 /* a */ + 2 // b\n#if X // c\n# /* d */ endif\n"s,
         In::Both,
         {{"a", 15}, {"b", 27}, {"c", 38}, {"d", 45}}},
        {"comments after a header name",
         "#include <a//b> // c\n#include <d/*e> /* f */\n#include <g // h\n#include \"i//j\" // k\n"s,
         In::Both,
         {{"c", 19}, {"f", 40}, {"k", 81}}},
        {"markers in literals", "\"a // b\" 'c /* d' u8\"/* e */\" L'//' x"s, In::Both, {}},
        {"raw strings", "R\"(// a)\" R\"x(/* b)x\" c // d"s, In::Cxx, {{"d", 27}}},
        {"no raw strings in C", "R\"(x\" // y)\""s, In::C, {{"y)\"", 9}}},
        {"comments between tokens", "a/**/b//c\nd/*e*/f"s, In::Both, {{"c", 8}, {"e", 13}}},
        {"at the very end", "x // end"s, In::Both, {{"end", 5}}},
        {"block at the very end", "x /* end */"s, In::Both, {{"end", 5}}},
        {"a backslash that is no splice",
         "// a\\ b\n/* \\\t x \\*/"s,
         In::Both,
         {{"a\\", 3}, {"b", 6}, {"\\", 11}, {"x", 14}, {"\\", 16}}},
        {"splice at the end", "// a \\\n"s, In::Both, {{"a", 3}}},
        {"two in a row", "/*a*//*b*/"s, In::Both, {{"a", 2}, {"b", 7}}},
        {"end markers in a line comment",
         "// a */ b /* c"s,
         In::Both,
         {{"a", 3}, {"/", 6}, {"b", 8}, {"/*", 10}, {"c", 13}}},
        {"open markers in a block comment",
         "/* a /* b // c */"s,
         In::Both,
         {{"a", 3}, {"/*", 5}, {"b", 8}, {"//", 10}, {"c", 13}}},
        {"byte-order mark", "\xef\xbb\xbf// a"s, In::Both, {{"a", 6}}},
        {"UTF-8", "// caf\xc3\xa9 \xce\xbb"s, In::Both, {{"caf\xc3\xa9", 3}, {"\xce\xbb", 9}}},
        {"division is no comment", "a / b /= c"s, In::Both, {}},
        {"long words", "/* "s + kLong + " */ // " + kLong, In::Both, {{kLong, 3}, {kLong, 110}}},
        {"many blanks after a backslash, which is no splice",
         "/* a \\"s + std::string(70, ' ') + "b */",
         In::Both,
         {{"a", 3}, {"\\", 5}, {"b", 76}}},
        {"a star, a splice and a backslash that is none",
         "/* a *\\\n\\  b */"s,
         In::Both,
         {{"a", 3}, {"\\", 8}, {"b", 11}}},
        {"a splice of many blanks", "/* a\\"s + std::string(30, ' ') + "\nb */", In::Both, {{"ab", 3}}},
    };
    for (const Case &c : cases) {
        for (const Dialect dialect : {Dialect::Cxx, Dialect::C}) {
            if (c.dialects != In::Both && (c.dialects == In::C) != (dialect == Dialect::C))
                continue;
            const std::string what = std::string(c.what) + (dialect == Dialect::C ? ", as C" : ", as C++");
            std::vector<Cuts> cuts = {{}, Bytewise(c.text)};
            for (std::size_t at = 1; at < c.text.size(); at++)
                cuts.push_back({at});
            const std::string tokenText = TokenText(c.text, 65536, dialect);
            for (const Cuts &cut : cuts) {
                const std::string where = what + ", cut at " + testing::PrintToString(cut);
                EXPECT_EQ(Lex(c.text, cut, dialect, true).words, c.words) << where;
                const Texts texts = TextsOf(c.text, cut, dialect);
                EXPECT_EQ(texts.words, WordLines(c.words)) << where;
                EXPECT_EQ(texts.tokens, tokenText) << where;
            }
        }
    }
}

// A comment's parts: its opening, its body, cut where splices lie, and
// its closing, which a line comment has not, nor a block comment that the
// text ends in; the last part may be empty.
TEST(CommentWords, ComeAsPartsOfTheirOwn) {
    const std::pair<std::string, std::string> cases[] = {
        {"a // b", "^o[//] b[ b] b[]$"}, // only the end of the text, after the piece, ends it
        {"//\n", "^o[//] b[]$"},
        {"/* a */", "^o[/*] b[ a ] c[*/]$"},
        {"/**/", "^o[/*] c[*/]$"},
        {"x /* a", "^o[/*] b[ a] b[]$"},
        {"/\\\n* a *\\\n/", "^o[/] o[*] b[ a ] c[*] c[/]$"},
        {"// a\\\nb\n", "^o[//] b[ a] b[b]$"},
        {"/*a*//*b*/", "^o[/*] b[a] c[*/]$ ^o[/*] b[b] c[*/]$"},
    };
    for (const auto &[text, expected] : cases) {
        std::string shape;
        const auto take = [](void *context, const TokenPart *parts, std::size_t n) {
            std::string &s = *static_cast<std::string *>(context);
            for (const TokenPart *p = parts; p != parts + n; p++) {
                if (p->kind != TokenKind::Comment)
                    continue;
                if (!s.empty())
                    s += ' ';
                s += (p->flags & tokens::kBegins) != 0 ? "^" : "";
                s += "sobcx"[static_cast<int>(p->segment)];
                s += "[" + std::string(reinterpret_cast<const char *>(p->bytes), p->length) + "]";
                s += (p->flags & tokens::kEnds) != 0 ? "$" : "";
            }
        };
        tokens::Lexer lexer = tokens::StartLexing(Dialect::Cxx, true);
        tokens::LexPiece(lexer, reinterpret_cast<const unsigned char *>(text.data()), text.size(), take, &shape);
        tokens::FinishLexing(lexer, take, &shape);
        EXPECT_EQ(shape, expected) << testing::PrintToString(text);
    }
}

// On the generated texts, which have comments of every shape: a lexer
// keeping comments hands out the same token parts as one that does not,
// which hands out no comment part, and its text of --tokens, rendered a
// batch at a time or in the one pass with the words, is the same; the
// words are the same whole and in pieces.
TEST(CommentWords, LeaveTheTokensAsTheyAre) {
    std::mt19937 random(20270301);
    for (const Dialect dialect : {Dialect::Cxx, Dialect::C}) {
        for (int i = 0; i < 60 && !HasFailure(); i++) {
            const std::string text = GenerateTokenText(random, dialect, 8);
            const std::string what = testing::PrintToString(text) + (dialect == Dialect::C ? " as C" : " as C++");
            const std::string tokenText = TokenText(text, 65536, dialect);
            ASSERT_EQ(Lex(text, {}, dialect, false).commentParts, 0u) << what;
            const Lexed whole = Lex(text, {}, dialect, true);
            for (const std::size_t piece : {65536, 1, 2, 3, 7, 61}) {
                const Cuts cuts = Every(piece, text);
                const Lexed kept = Lex(text, cuts, dialect, true);
                ASSERT_EQ(kept.tokenParts, Lex(text, cuts, dialect, false).tokenParts)
                    << what << ", pieces of " << piece;
                ASSERT_EQ(kept.words, whole.words) << what << ", pieces of " << piece;
                ASSERT_EQ(RenderedKeepingComments(text, cuts, dialect), tokenText) << what << ", pieces of " << piece;
                const Texts texts = TextsOf(text, cuts, dialect);
                ASSERT_EQ(texts.tokens, tokenText) << what << ", pieces of " << piece;
                ASSERT_EQ(texts.words, WordLines(whole.words)) << what << ", pieces of " << piece;
            }
        }
    }
}

} // namespace
