// SPDX-License-Identifier: MIT
#include "tokens/token_and_word_texts.h"

#include "tokens/lexer_steps.h"
#include "tokens/renderer_steps.h"

namespace tokens {
namespace {

// Renders each part where the lexer makes it, as token_text.cpp does, and
// reads the words of each comment part, of which there are few, by a call.
struct TwoTextSink {
    static constexpr bool kTakesComments = true;
    Renderer renderer;
    CommentWords words;
    TextsOut out;

    inline __attribute__((always_inline)) void Put(const TokenPart &part) {
        out.tokens = rendering::RenderPart(renderer, part, out.tokens);
        if (part.kind == TokenKind::Comment)
            out.words = WriteCommentWords(words, &part, 1, out.words);
    }
    void Flush() {}
};

} // namespace

TokenAndWordTexts StartTokenAndWordTexts(Dialect dialect) {
    return TokenAndWordTexts{StartLexing(dialect, true), Renderer{}, CommentWords{}};
}

TextsOut NormalizeTokensAndWords(TokenAndWordTexts &texts, const unsigned char *in, std::size_t n, TextsOut out) {
    TwoTextSink sink{texts.renderer, texts.words, out};
    steps::LexPieceInto(texts.lexer, in, n, sink);
    texts.renderer = sink.renderer;
    texts.words = sink.words;
    return sink.out;
}

TextsOut FinishTokensAndWords(TokenAndWordTexts &texts, TextsOut out) {
    TwoTextSink sink{texts.renderer, texts.words, out};
    steps::FinishLexingInto(texts.lexer, sink);
    texts.renderer = sink.renderer;
    texts.words = sink.words;
    sink.out.tokens = FinishRendering(texts.renderer, sink.out.tokens);
    return sink.out;
}

} // namespace tokens
