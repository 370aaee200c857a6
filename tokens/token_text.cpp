// SPDX-License-Identifier: MIT
#include "tokens/token_text.h"

#include "tokens/lexer_steps.h"
#include "tokens/renderer_steps.h"

namespace tokens {
namespace {

// Renders each part where the lexer makes it, so that no part is stored
// and read again. Its renderer is its own while the lexer runs, which the
// bytes written cannot be taken to change.
struct RenderingSink {
    static constexpr bool kTakesComments = false;
    Renderer renderer;
    unsigned char *out;

    inline __attribute__((always_inline)) void Put(const TokenPart &part) {
        out = rendering::RenderPart(renderer, part, out);
    }
    void Flush() {}
};

} // namespace

TokenText StartTokenText(Dialect dialect) { return TokenText{StartLexing(dialect), Renderer{}}; }

unsigned char *NormalizeTokens(TokenText &text, const unsigned char *in, std::size_t n, unsigned char *out) {
    RenderingSink sink{text.renderer, out};
    steps::LexPieceInto(text.lexer, in, n, sink);
    text.renderer = sink.renderer;
    return sink.out;
}

unsigned char *FinishTokens(TokenText &text, unsigned char *out) {
    RenderingSink sink{text.renderer, out};
    steps::FinishLexingInto(text.lexer, sink);
    text.renderer = sink.renderer;
    return FinishRendering(text.renderer, sink.out);
}

} // namespace tokens
