// SPDX-License-Identifier: MIT
// The token lexer's throughput on one core: a file read into memory, then
// lexed in pieces of 64 KiB as codeprintsum reads them, again and again;
// for each dialect, the lexer alone (its parts counted, nothing written)
// and with the renderer (the text of --tokens, not digested), and the
// same keeping comments: the lexer alone, and with the renderer and the
// words of the comments. Prints the median and the best of the rounds, in
// GB/s.
// Usage: token-lexer-bench FILE [ROUNDS]
#include "tokens/token_and_word_texts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kPiece = 64 * 1024;

void CountParts(void *context, const tokens::TokenPart *, std::size_t n) { *static_cast<std::size_t *>(context) += n; }

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One pass over `text`: the lexer alone, or the whole text of --tokens,
// with the words of the comments where they are kept.
double Pass(const std::string &text, tokens::Dialect dialect, bool render, bool keepComments, std::size_t &out) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const auto start = std::chrono::steady_clock::now();
    if (render && keepComments) {
        static std::vector<unsigned char> tokensOut(tokens::TokenTextCapacity(kPiece)),
            wordsOut(tokens::WordTextCapacity(kPiece));
        const tokens::TextsOut buffers{tokensOut.data(), wordsOut.data()};
        const auto written = [&](tokens::TextsOut end) {
            return static_cast<std::size_t>((end.tokens - buffers.tokens) + (end.words - buffers.words));
        };
        tokens::TokenAndWordTexts t = tokens::StartTokenAndWordTexts(dialect);
        for (std::size_t at = 0; at < text.size(); at += kPiece)
            out += written(tokens::NormalizeTokensAndWords(t, bytes + at, std::min(kPiece, text.size() - at), buffers));
        out += written(tokens::FinishTokensAndWords(t, buffers));
    } else if (render) {
        static std::vector<unsigned char> buffer(tokens::TokenTextCapacity(kPiece));
        tokens::TokenText t = tokens::StartTokenText(dialect);
        for (std::size_t at = 0; at < text.size(); at += kPiece)
            out += static_cast<std::size_t>(
                tokens::NormalizeTokens(t, bytes + at, std::min(kPiece, text.size() - at), buffer.data()) -
                buffer.data());
        out += static_cast<std::size_t>(tokens::FinishTokens(t, buffer.data()) - buffer.data());
    } else {
        tokens::Lexer lexer = tokens::StartLexing(dialect, keepComments);
        for (std::size_t at = 0; at < text.size(); at += kPiece)
            tokens::LexPiece(lexer, bytes + at, std::min(kPiece, text.size() - at), CountParts, &out);
        tokens::FinishLexing(lexer, CountParts, &out);
    }
    return Seconds(start);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [ROUNDS]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.eof() && in.fail()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    std::printf("%zu bytes, %d rounds, pieces of %zu bytes\n", text.size(), rounds, kPiece);
    for (const tokens::Dialect dialect : {tokens::Dialect::Cxx, tokens::Dialect::C}) {
        for (const bool keepComments : {false, true}) {
            for (const bool render : {false, true}) {
                std::vector<double> times;
                std::size_t out = 0;
                for (int i = 0; i < rounds; i++)
                    times.push_back(Pass(text, dialect, render, keepComments, out));
                std::sort(times.begin(), times.end());
                const double gb = static_cast<double>(text.size()) / 1e9;
                const char *what = keepComments ? render ? "tokens and words" : "lexer keeping comments"
                                   : render     ? "lexer and renderer"
                                                : "lexer alone";
                std::printf("%-4s %-22s median %6.3f s  %5.2f GB/s   best %5.2f GB/s   (%zu %s a round)\n",
                            dialect == tokens::Dialect::C ? "C" : "C++", what, times[times.size() / 2],
                            gb / times[times.size() / 2], gb / times[0], out / static_cast<std::size_t>(rounds),
                            render ? "bytes of text" : "parts");
            }
        }
    }
    return 0;
}
