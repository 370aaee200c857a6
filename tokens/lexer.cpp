// SPDX-License-Identifier: MIT
#include "tokens/lexer.h"

#include "tokens/lexer_steps.h"

namespace tokens {
namespace {

// The parts of one call, handed out a batch at a time.
constexpr std::size_t kPartsPerBatch = 256;

struct BatchSink {
    static constexpr bool kTakesComments = true;
    PartSink sink;
    void *context;
    TokenPart *parts; // room for kPartsPerBatch
    std::size_t count = 0;

    // Does nothing when empty, so it may be called at any time; the count goes back to zero for
    // the array to be filled again.
    __attribute__((noinline)) void Flush() {
        if (count != 0)
            sink(context, parts, count);
        count = 0;
    }
    inline __attribute__((always_inline)) void Put(const TokenPart &part) {
        // The count is below kPartsPerBatch here: the 256th part lands at index 255 and empties
        // the batch at once.
        parts[count] = part;
        if (++count == kPartsPerBatch)
            Flush();
    }
};

} // namespace

Lexer StartLexing(Dialect dialect, bool keepComments) {
    Lexer lexer;
    lexer.dialect = dialect;
    lexer.keepComments = keepComments;
    return lexer;
}

void LexPiece(Lexer &lexer, const unsigned char *in, std::size_t n, PartSink sink, void *context) {
    TokenPart parts[kPartsPerBatch];
    BatchSink batch{sink, context, parts};
    steps::LexPieceInto(lexer, in, n, batch);
    // Up to 255 parts may still wait in the batch, in an array that ends with this call and
    // pointing at the caller's bytes, so they go out before returning.
    batch.Flush();
}

void FinishLexing(Lexer &lexer, PartSink sink, void *context) {
    TokenPart parts[kPartsPerBatch];
    BatchSink batch{sink, context, parts};
    steps::FinishLexingInto(lexer, batch);
    batch.Flush();
}

} // namespace tokens
