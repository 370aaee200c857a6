// SPDX-License-Identifier: MIT
// Fuzz target: the token lexer and the text of --tokens. Whatever the
// bytes, nothing crashes or hangs, and:
//  - the text for each piece fits TokenTextCapacity, in a buffer of
//    exactly that size, which the address sanitizer guards;
//  - the text is the same whether the input comes whole or cut into
//    pieces where its first byte says, down to a byte at a time;
//  - every token that the lexer hands out, lexed alone, is that one token
//    again, of the same kind: a token that took in a byte that is not its
//    own, or that lost one, lexes otherwise;
//  - keeping comments changes no token: the text of --tokens is the same
//    with the words of the comments beside it;
//  - the words, with their offsets, and the words text, which fits
//    WordTextCapacity, are the same whole and in pieces; each comment
//    part's bytes are the text's at its offset, and so is each word's
//    first byte.
// The first byte's low bit chooses the dialect, C++ or C.
#include "token_lexer_fuzz.h"

#include "tokens/comment_words.h"
#include "tokens/token_and_word_texts.h"
#include "tokens/token_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tokens;

[[noreturn]] void Broken(const char *promise, std::size_t size) {
    std::fprintf(stderr, "token_lexer_fuzz: %s, for a text of %zu bytes\n", promise, size);
    std::abort();
}

// Each piece copied into a buffer of its own size, so that a read past it
// is caught.
std::string Text(const std::uint8_t *data, std::size_t size, std::size_t piece, Dialect dialect) {
    TokenText lexer = StartTokenText(dialect);
    std::string text;
    for (std::size_t at = 0; at < size; at += piece) {
        const std::size_t n = size - at < piece ? size - at : piece;
        const std::vector<unsigned char> in(data + at, data + at + n);
        std::vector<unsigned char> out(TokenTextCapacity(n));
        const unsigned char *end = NormalizeTokens(lexer, in.data(), n, out.data());
        if (end < out.data() || static_cast<std::size_t>(end - out.data()) > out.size())
            Broken("more text than the capacity", size);
        text.append(reinterpret_cast<const char *>(out.data()), static_cast<std::size_t>(end - out.data()));
    }
    std::vector<unsigned char> out(TokenTextCapacity(0));
    const unsigned char *end = FinishTokens(lexer, out.data());
    if (static_cast<std::size_t>(end - out.data()) > out.size())
        Broken("more text at the end than the capacity", size);
    text.append(reinterpret_cast<const char *>(out.data()), static_cast<std::size_t>(end - out.data()));
    return text;
}

struct Texts {
    std::string tokens, words;
};

void Append(std::string &text, const unsigned char *from, const unsigned char *end, std::size_t capacity,
            std::size_t size) {
    if (end < from || static_cast<std::size_t>(end - from) > capacity)
        Broken("more text than the capacity", size);
    text.append(reinterpret_cast<const char *>(from), static_cast<std::size_t>(end - from));
}

// Both texts of the one pass, each piece's in buffers of exactly their
// capacities.
Texts BothTexts(const std::uint8_t *data, std::size_t size, std::size_t piece, Dialect dialect) {
    TokenAndWordTexts pass = StartTokenAndWordTexts(dialect);
    Texts texts;
    const auto write = [&](std::size_t n, const std::uint8_t *from) {
        std::vector<unsigned char> tokensOut(TokenTextCapacity(n)), wordsOut(WordTextCapacity(n));
        const TextsOut out{tokensOut.data(), wordsOut.data()};
        TextsOut end{};
        if (from != nullptr) {
            const std::vector<unsigned char> in(from, from + n);
            end = NormalizeTokensAndWords(pass, in.data(), n, out);
        } else {
            end = FinishTokensAndWords(pass, out);
        }
        Append(texts.tokens, tokensOut.data(), end.tokens, tokensOut.size(), size);
        Append(texts.words, wordsOut.data(), end.words, wordsOut.size(), size);
    };
    for (std::size_t at = 0; at < size; at += piece)
        write(size - at < piece ? size - at : piece, data + at);
    write(0, nullptr);
    return texts;
}

// The words of a lexer keeping comments, each with its offset, and the
// check of each comment part against the text.
struct Words {
    const std::uint8_t *text;
    std::size_t size;
    WordReading reading;
    std::vector<std::pair<std::string, std::uint64_t>> words;
};

void TakeWord(void *context, const unsigned char *word, std::size_t length, std::uint64_t offset) {
    auto &w = *static_cast<Words *>(context);
    if (length == 0 || offset >= w.size || w.text[offset] != word[0])
        Broken("a word whose first byte is not the text's at its offset", w.size);
    w.words.push_back({std::string(reinterpret_cast<const char *>(word), length), offset});
}

void TakeParts(void *context, const TokenPart *parts, std::size_t n) {
    auto &w = *static_cast<Words *>(context);
    for (const TokenPart *part = parts; part != parts + n; part++)
        if (part->kind == TokenKind::Comment &&
            (part->offset + part->length > w.size ||
             (part->length != 0 && std::memcmp(w.text + part->offset, part->bytes, part->length) != 0)))
            Broken("a comment part whose bytes are not the text's at its offset", w.size);
    ReadCommentWords(w.reading, parts, n, TakeWord, &w);
}

std::vector<std::pair<std::string, std::uint64_t>> WordsOf(const std::uint8_t *data, std::size_t size,
                                                           std::size_t piece, Dialect dialect) {
    Lexer lexer = StartLexing(dialect, true);
    Words w{data, size, {}, {}};
    for (std::size_t at = 0; at < size; at += piece) {
        const std::size_t n = size - at < piece ? size - at : piece;
        const std::vector<unsigned char> in(data + at, data + at + n);
        LexPiece(lexer, in.data(), n, TakeParts, &w);
    }
    FinishLexing(lexer, TakeParts, &w);
    return w.words;
}

struct Token {
    TokenKind kind;
    std::string spelling;
};

void Collect(void *context, const TokenPart *parts, std::size_t n) {
    auto &tokens = *static_cast<std::vector<Token> *>(context);
    for (const TokenPart *part = parts; part != parts + n; part++) {
        if ((part->flags & kBegins) != 0)
            tokens.push_back({part->kind, ""});
        tokens.back().spelling.append(reinterpret_cast<const char *>(part->bytes), part->length);
    }
}

std::vector<Token> TokensOf(const std::string &text, Dialect dialect) {
    Lexer lexer = StartLexing(dialect);
    std::vector<Token> tokens;
    LexPiece(lexer, reinterpret_cast<const unsigned char *>(text.data()), text.size(), Collect, &tokens);
    FinishLexing(lexer, Collect, &tokens);
    return tokens;
}

// Each token, lexed alone after a blank (which keeps a byte-order mark a
// word's, and a directive's # first on its line), is itself. A header name
// is one only after #include.
void ExpectEachTokenAlone(const std::string &text, Dialect dialect) {
    for (const Token &token : TokensOf(text, dialect)) {
        if (token.kind == TokenKind::HeaderName)
            continue;
        const std::vector<Token> alone = TokensOf(" " + token.spelling, dialect);
        if (alone.size() != 1 || alone[0].spelling != token.spelling || alone[0].kind != token.kind)
            Broken("a token that is another alone", text.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + (data[0] >> 1) % 17;
    const Dialect dialect = (data[0] & 1) != 0 ? Dialect::C : Dialect::Cxx;
    const std::string whole = Text(data + 1, size - 1, size, dialect);
    if (Text(data + 1, size - 1, piece, dialect) != whole)
        Broken("another text for the input in pieces", size);
    ExpectEachTokenAlone(std::string(reinterpret_cast<const char *>(data + 1), size - 1), dialect);
    const Texts both = BothTexts(data + 1, size - 1, size, dialect);
    if (both.tokens != whole)
        Broken("another text of --tokens with the words of the comments", size);
    const Texts bothCut = BothTexts(data + 1, size - 1, piece, dialect);
    if (bothCut.tokens != whole || bothCut.words != both.words)
        Broken("other texts for the input in pieces, with the words of the comments", size);
    const auto words = WordsOf(data + 1, size - 1, size, dialect);
    if (WordsOf(data + 1, size - 1, piece, dialect) != words)
        Broken("other words for the input in pieces", size);
    std::string lines;
    for (const auto &word : words)
        lines += word.first + "\n";
    if (lines != both.words)
        Broken("a words text that is not the words", size);
    return 0;
}
