// SPDX-License-Identifier: MIT
// The lines of a fingerprint list, in the two forms that md5sum writes and
// reads, with the kit's own tag in the BSD form:
//   GNU form   32 hex digits, a blank, ' ' or '*' (text or binary mode,
//              which makes no difference here), the file name
//   BSD form   CODEPRINT (name) = 32 hex digits, or CODEPRINT-TOKENS for
//              the fingerprint of tokens (fingerprint_kind.h)
// A name that holds a backslash, a line feed or a carriage return is
// escaped, and its line starts with a backslash (file_name_escapes.h).
// md5sum's third form, the BSD form reversed ("hex name", one blank), is
// read too, as md5sum reads it: the first line of a run that could be
// either decides which of the two all the later ones are.
#ifndef CODEPRINTSUM_CHECKSUM_LINE_H
#define CODEPRINTSUM_CHECKSUM_LINE_H

#include "codeprintsum/fingerprint_kind.h"

#include <string>
#include <string_view>

namespace codeprintsum {

constexpr std::size_t kHexDigits = 32;

// How a line is written: in which form, tagged with which kind, marked
// binary or not, ended by a line feed (names escaped) or a NUL byte (names
// as they are).
struct LineStyle {
    bool tagged = false;
    bool binary = false;
    char end = '\n';
    FingerprintKind kind = FingerprintKind::Codeprint;
};

// The line for a file's fingerprint, its end included.
std::string FormatChecksumLine(const unsigned char digest[16], std::string_view name, const LineStyle &style);

// Whether lines without a mode mark ("hex name") are the reversed BSD form;
// unknown until a line that could be either has been read.
enum class ReversedForm { Unknown, No, Yes };

struct ChecksumLine {
    std::string hex;  // 32 hexadecimal digits, of either case
    std::string name; // unescaped
    bool tagged = false;
    FingerprintKind kind = FingerprintKind::Codeprint; // where tagged
};

// Reads one line of a list, its line end taken off. False where it is not
// a properly formatted line. `reversed` carries what the run has learnt of
// the reversed form from one line to the next.
bool ParseChecksumLine(std::string_view line, ReversedForm &reversed, ChecksumLine &parsed);

// The digest that 32 hexadecimal digits, of either case, write; false where
// they are not that.
bool DigestOfHex(std::string_view hex, unsigned char digest[16]);

// Whether a line's hexadecimal digits, of either case, are `digest`.
bool HexMatches(std::string_view hex, const unsigned char digest[16]);

} // namespace codeprintsum

#endif
