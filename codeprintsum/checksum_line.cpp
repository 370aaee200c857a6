// SPDX-License-Identifier: MIT
#include "codeprintsum/checksum_line.h"

#include "codeprintsum/file_name_escapes.h"

namespace codeprintsum {
namespace {

constexpr char kHex[] = "0123456789abcdef";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool AllHex(std::string_view digits) {
    for (char c : digits)
        if (HexValue(c) < 0)
            return false;
    return true;
}

// The name as a line gives it: unescaped where the line is marked so, and
// never holding a NUL byte.
bool TakeName(std::string_view name, bool escaped, std::string &taken) {
    if (escaped)
        return UnescapeFileName(name, taken);
    if (name.find('\0') != std::string_view::npos)
        return false;
    taken.assign(name);
    return true;
}

// The shortest line in the GNU form: the digits, a blank and a name of one
// byte.
constexpr std::size_t kShortestLine = kHexDigits + 2;

// "(name) = hex" after the tag: the name runs to the last ')' of the line,
// and the digits to its end. No file has an empty name.
bool ParseTagged(std::string_view rest, bool escaped, ChecksumLine &parsed) {
    const std::size_t close = rest.rfind(')');
    if (close == std::string_view::npos)
        return false;
    const std::string_view name = rest.substr(0, close);
    if (name.empty())
        return false;
    std::size_t i = close + 1;
    while (i < rest.size() && IsBlank(rest[i]))
        i++;
    if (i == rest.size() || rest[i] != '=')
        return false;
    i++;
    while (i < rest.size() && IsBlank(rest[i]))
        i++;
    const std::string_view hex = rest.substr(i);
    if (hex.size() != kHexDigits || !AllHex(hex))
        return false;
    if (!TakeName(name, escaped, parsed.name))
        return false;
    parsed.hex.assign(hex);
    return true;
}

// "hex  name", "hex *name", or, reversed, "hex name".
bool ParseUntagged(std::string_view line, bool escaped, ReversedForm &reversed, ChecksumLine &parsed) {
    if (line.size() < kShortestLine)
        return false;
    const std::string_view hex = line.substr(0, kHexDigits);
    if (!AllHex(hex) || !IsBlank(line[kHexDigits]))
        return false;
    std::size_t i = kHexDigits + 1;
    const bool marked = line.size() - i > 1 && (line[i] == ' ' || line[i] == '*');
    if (!marked) {
        // Not both forms in one run: a name with a leading blank or star
        // could otherwise be read in the wrong one.
        if (reversed == ReversedForm::No)
            return false;
        reversed = ReversedForm::Yes;
    } else if (reversed != ReversedForm::Yes) {
        reversed = ReversedForm::No;
        i++;
    }
    if (!TakeName(line.substr(i), escaped, parsed.name))
        return false;
    parsed.hex.assign(hex);
    return true;
}

} // namespace

std::string FormatChecksumLine(const unsigned char digest[16], std::string_view name, const LineStyle &style) {
    const bool escape = style.end == '\n' && NeedsEscape(name);
    std::string line;
    const std::string_view tag = TagOf(style.kind);
    line.reserve(tag.size() + name.size() + kHexDigits + 8);
    if (escape)
        line += '\\';
    if (style.tagged) {
        line.append(tag).append(" (");
        AppendFileName(line, name, escape);
        line += ") = ";
    }
    for (int i = 0; i < 16; i++) {
        line += kHex[digest[i] >> 4];
        line += kHex[digest[i] & 15];
    }
    if (!style.tagged) {
        line += ' ';
        line += style.binary ? '*' : ' ';
        AppendFileName(line, name, escape);
    }
    line += style.end;
    return line;
}

bool ParseChecksumLine(std::string_view line, ReversedForm &reversed, ChecksumLine &parsed) {
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        i++;
    const bool escaped = i < line.size() && line[i] == '\\';
    if (escaped)
        i++;
    const std::string_view rest = line.substr(i);
    // The longer tag first: the shorter starts it.
    for (const FingerprintKind kind : {FingerprintKind::Tokens, FingerprintKind::Codeprint}) {
        const std::string_view tag = TagOf(kind);
        if (rest.substr(0, tag.size()) != tag)
            continue;
        std::size_t at = tag.size();
        if (at < rest.size() && rest[at] == ' ')
            at++;
        if (at == rest.size() || rest[at] != '(')
            return false;
        parsed.tagged = true;
        parsed.kind = kind;
        return ParseTagged(rest.substr(at + 1), escaped, parsed);
    }
    parsed.tagged = false;
    return ParseUntagged(rest, escaped, reversed, parsed);
}

bool DigestOfHex(std::string_view hex, unsigned char digest[16]) {
    if (hex.size() != kHexDigits || !AllHex(hex))
        return false;
    for (int i = 0; i < 16; i++)
        digest[i] = static_cast<unsigned char>(HexValue(hex[2 * i]) << 4 | HexValue(hex[2 * i + 1]));
    return true;
}

bool HexMatches(std::string_view hex, const unsigned char digest[16]) {
    unsigned char given[16];
    if (!DigestOfHex(hex, given))
        return false;
    for (int i = 0; i < 16; i++)
        if (given[i] != digest[i])
            return false;
    return true;
}

} // namespace codeprintsum
