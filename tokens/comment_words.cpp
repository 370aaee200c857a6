// SPDX-License-Identifier: MIT
#include "tokens/comment_words.h"

#include "tokens/byte_classes.h"

#include <cstring>

namespace tokens {
namespace {

// What separates words: blanks and line ends.
bool Separates(unsigned char c) { return Is(c, Space | LineEnd); }

// Reads one part into `out`, which takes the runs of a word's bytes
// (Bytes(from, n, offset, first), first where the run begins the word)
// and the end of each word (End()).
template <class Out> void ReadPart(CommentWords &words, const TokenPart &part, Out &out) {
    if (part.kind != TokenKind::Comment)
        return;
    // A state of its own, which the bytes written cannot be taken to change.
    CommentWords cw = words;
    if ((part.flags & kBegins) != 0)
        cw = CommentWords{false, true, false};
    const unsigned char *p = part.bytes;
    const unsigned char *const end = p + part.length;
    if (part.segment == Segment::Opening && p != end)
        cw.block = end[-1] == '*'; // the marker's last byte, of // or /*
    if (part.segment == Segment::Body) {
        if (cw.bodyStart && p != end) {
            cw.bodyStart = false;
            if (*p == '!' || *p == (cw.block ? '*' : '/'))
                p++;
        }
        while (p != end) {
            if (Separates(*p)) {
                if (cw.inWord)
                    out.End();
                cw.inWord = false;
                p++;
                continue;
            }
            // The stars that begin a word are no part of it.
            if (!cw.inWord && *p == '*') {
                p++;
                continue;
            }
            const unsigned char *const run = p;
            while (p != end && !Separates(*p))
                p++;
            const std::uint64_t offset = part.offset + static_cast<std::uint64_t>(run - part.bytes);
            out.Bytes(run, static_cast<std::size_t>(p - run), offset, !cw.inWord);
            cw.inWord = true;
        }
    }
    if ((part.flags & kEnds) != 0 && cw.inWord) {
        out.End();
        cw.inWord = false;
    }
    words = cw;
}

// Whole words, to a sink.
struct WordsToSink {
    WordReading &reading;
    WordSink sink;
    void *context;

    void Bytes(const unsigned char *from, std::size_t n, std::uint64_t offset, bool first) {
        if (first) {
            reading.word.clear();
            reading.offset = offset;
        }
        reading.word.append(reinterpret_cast<const char *>(from), n);
    }
    void End() {
        sink(context, reinterpret_cast<const unsigned char *>(reading.word.data()), reading.word.size(),
             reading.offset);
    }
};

// Words and line feeds, to a buffer.
struct WordsToText {
    unsigned char *out;

    void Bytes(const unsigned char *from, std::size_t n, std::uint64_t, bool) {
        std::memcpy(out, from, n);
        out += n;
    }
    void End() { *out++ = '\n'; }
};

} // namespace

void ReadCommentWords(WordReading &reading, const TokenPart *parts, std::size_t n, WordSink sink, void *context) {
    WordsToSink out{reading, sink, context};
    for (const TokenPart *part = parts; part != parts + n; part++)
        ReadPart(reading.words, *part, out);
}

unsigned char *WriteCommentWords(CommentWords &words, const TokenPart *parts, std::size_t n, unsigned char *out) {
    WordsToText text{out};
    for (const TokenPart *part = parts; part != parts + n; part++)
        ReadPart(words, *part, text);
    return text.out;
}

} // namespace tokens
