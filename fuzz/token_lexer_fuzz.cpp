// SPDX-License-Identifier: MIT
// Fuzz target: the token lexer of codeprintsum --tokens. Whatever the
// bytes, nothing crashes or hangs, and:
//  - the text for each piece fits TokenTextCapacity, in a buffer of
//    exactly that size, which the address sanitizer guards;
//  - the text is the same whether the input comes whole or cut into
//    pieces where its first bytes say, down to a byte at a time.
#include "token_lexer_fuzz.h"

#include "token_text.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace tokens;

[[noreturn]] void Broken(const char *promise, std::size_t size) {
    std::fprintf(stderr, "token_lexer_fuzz: %s, for a text of %zu bytes\n", promise, size);
    std::abort();
}

// Each piece copied into a buffer of its own size, so that a read past it
// is caught.
std::string Lex(const std::uint8_t *data, std::size_t size, std::size_t piece) {
    TokenText lexer = StartTokenText(Dialect::Cxx);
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

} // namespace

// The first byte chooses the size of the pieces that the rest is cut into.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 17;
    const std::string whole = Lex(data + 1, size - 1, size);
    if (Lex(data + 1, size - 1, piece) != whole)
        Broken("another text for the input in pieces", size);
    return 0;
}
