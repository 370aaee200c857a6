// SPDX-License-Identifier: MIT
#include "codeprintsum/quote.h"

#include <cwchar>
#include <cwctype>

namespace codeprintsum {
namespace {

// Bytes that a shell takes as themselves anywhere in a word; '#' and '~'
// only past its start.
bool IsPlain(unsigned char c, std::size_t at) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '%':
    case '+':
    case ',':
    case '-':
    case '.':
    case '/':
    case '@':
    case ']':
    case '_':
    case '{':
    case '}': return true;
    case '#':
    case '~': return at > 0;
    default: return false;
    }
}

// How many bytes from `at` make one printable character of the locale;
// 0 where the byte there is not the start of one.
std::size_t PrintableLength(std::string_view name, std::size_t at) {
    const auto c = static_cast<unsigned char>(name[at]);
    if (c < 0x80)
        return c >= 0x20 && c < 0x7F ? 1 : 0;
    std::mbstate_t state{};
    wchar_t wide;
    const std::size_t length = std::mbrtowc(&wide, name.data() + at, name.size() - at, &state);
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) || length == 0)
        return 0;
    return std::iswprint(static_cast<wint_t>(wide)) ? length : 0;
}

void AppendEscape(std::string &out, unsigned char c) {
    static const char letters[] = "abtnvfr"; // \a (7) to \r (13)
    out += '\\';
    if (c >= '\a' && c <= '\r') {
        out += letters[c - '\a'];
        return;
    }
    out += static_cast<char>('0' + (c >> 6));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

std::string Enclosed(std::string_view name, char quote) {
    std::string enclosed;
    enclosed.reserve(name.size() + 2);
    enclosed += quote;
    enclosed.append(name);
    enclosed += quote;
    return enclosed;
}

// The name in single quotes, each single quote in it written '\'', and
// each byte that is no printable character as a $'...' escape.
std::string SingleQuoted(std::string_view name) {
    std::string out = "'";
    bool inEscapes = false;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = PrintableLength(name, at);
        if (length == 0) {
            if (!inEscapes)
                out += "'$'";
            inEscapes = true;
            AppendEscape(out, static_cast<unsigned char>(name[at++]));
            continue;
        }
        if (inEscapes)
            out += "''";
        inEscapes = false;
        if (name[at] == '\'')
            out += "'\\''";
        else
            out.append(name.substr(at, length));
        at += length;
    }
    out += '\'';
    return out;
}

} // namespace

std::string QuoteForMessage(std::string_view name) {
    bool plain = !name.empty(), printable = true, singleQuote = false, specialInDoubleQuotes = false;
    for (std::size_t at = 0; at < name.size();) {
        const auto c = static_cast<unsigned char>(name[at]);
        const std::size_t length = PrintableLength(name, at);
        if (length == 0) {
            printable = false;
            plain = false;
            at++;
            continue;
        }
        if (length == 1 && !IsPlain(c, at))
            plain = false;
        singleQuote = singleQuote || c == '\'';
        specialInDoubleQuotes = specialInDoubleQuotes || c == '$' || c == '`' || c == '\\' || c == '"' || c == '!';
        at += length;
    }
    if (plain)
        return std::string(name);
    if (printable && singleQuote && !specialInDoubleQuotes)
        return Enclosed(name, '"');
    return SingleQuoted(name);
}

std::string QuoteAlways(std::string_view name) {
    std::string quoted = QuoteForMessage(name);
    if (!name.empty() && quoted == name)
        return Enclosed(name, '\'');
    return quoted;
}

} // namespace codeprintsum
