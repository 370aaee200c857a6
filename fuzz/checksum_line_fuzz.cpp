// SPDX-License-Identifier: MIT
// Fuzz target: codeprintsum's reading of a list, line by line as --check
// takes it. Whatever the bytes, nothing crashes or hangs, and:
//  - a line read as proper gives 32 hexadecimal digits and a name without
//    a NUL byte, which, written out again in either form and with either
//    kind's tag, reads back as the same name, digits and kind;
//  - a line quoted for a message holds no control character, so that no
//    name can act on the terminal that shows the message.
#include "checksum_line_fuzz.h"

#include "codeprintsum/checksum_line.h"
#include "codeprintsum/quote.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace codeprintsum;

[[noreturn]] void Broken(const char *promise, std::string_view line) {
    std::fprintf(stderr, "checksum_line_fuzz: %s, in line of %zu bytes\n", promise, line.size());
    std::abort();
}

void CheckProperLine(std::string_view line, const ChecksumLine &parsed) {
    unsigned char digest[16];
    if (!DigestOfHex(parsed.hex, digest))
        Broken("digits that are not 32 hexadecimal ones", line);
    if (parsed.name.find('\0') != std::string::npos)
        Broken("a name with a NUL byte", line);
    for (const FingerprintKind kind : {FingerprintKind::Codeprint, FingerprintKind::Tokens}) {
        for (bool tagged : {false, true}) {
            LineStyle style;
            style.tagged = tagged;
            style.kind = kind;
            std::string again = FormatChecksumLine(digest, parsed.name, style);
            again.pop_back();
            ReversedForm reversed = ReversedForm::No;
            ChecksumLine reread;
            if (!ParseChecksumLine(again, reversed, reread))
                Broken("a line written out again does not read", line);
            if (reread.name != parsed.name || !HexMatches(reread.hex, digest) || reread.tagged != tagged ||
                (tagged && reread.kind != kind))
                Broken("a line written out again reads otherwise", line);
        }
    }
}

void CheckQuoted(std::string_view line) {
    for (char c : QuoteForMessage(line)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            Broken("a control character in a quoted name", line);
    }
}

} // namespace

// The bytes are a list: lines ended by line feeds, a carriage return
// before one taken off, as --check reads them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view list(reinterpret_cast<const char *>(data), size);
    ReversedForm reversed = ReversedForm::Unknown;
    for (std::size_t start = 0; start < list.size();) {
        std::size_t end = list.find('\n', start);
        if (end == std::string_view::npos)
            end = list.size();
        std::string_view line = list.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ChecksumLine parsed;
        if (ParseChecksumLine(line, reversed, parsed))
            CheckProperLine(line, parsed);
        CheckQuoted(line);
    }
    return 0;
}
