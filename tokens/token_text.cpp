// SPDX-License-Identifier: MIT
#include "token_text.h"

namespace tokens {
namespace {

struct Rendering {
    Renderer &renderer;
    unsigned char *out;
};

void Render(void *context, const TokenPart *parts, std::size_t n) {
    auto &rendering = *static_cast<Rendering *>(context);
    rendering.out = RenderParts(rendering.renderer, parts, n, rendering.out);
}

} // namespace

TokenText StartTokenText(Dialect dialect) { return TokenText{StartLexing(dialect), Renderer{}}; }

unsigned char *NormalizeTokens(TokenText &text, const unsigned char *in, std::size_t n, unsigned char *out) {
    Rendering rendering{text.renderer, out};
    LexPiece(text.lexer, in, n, Render, &rendering);
    return rendering.out;
}

unsigned char *FinishTokens(TokenText &text, unsigned char *out) {
    Rendering rendering{text.renderer, out};
    FinishLexing(text.lexer, Render, &rendering);
    return FinishRendering(text.renderer, rendering.out);
}

} // namespace tokens
