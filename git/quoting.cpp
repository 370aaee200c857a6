// SPDX-License-Identifier: MIT
#include "git/quoting.h"

#include "git/process.h"

#include <cstdio>

namespace git {
namespace {

// What a terminal may act on: the bytes below 0x20, and DEL.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// git escapes these whatever core.quotePath says.
bool AlwaysEscaped(unsigned char c) { return IsControl(c) || c == '"' || c == '\\'; }

bool Escaped(unsigned char c, bool quoteHighBytes) { return AlwaysEscaped(c) || (quoteHighBytes && c > 0x7f); }

// git's escape of a byte: C's letter where C has one, else three octal
// digits.
std::string Escape(unsigned char c) {
    switch (c) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\v': return "\\v";
    case '\f': return "\\f";
    case '\r': return "\\r";
    case '"': return "\\\"";
    case '\\': return "\\\\";
    default: {
        char octal[5];
        std::snprintf(octal, sizeof octal, "\\%03o", c);
        return octal;
    }
    }
}

} // namespace

std::string QuotePath(std::string_view path, bool quoteHighBytes) {
    bool plain = true;
    for (const unsigned char c : path)
        plain = plain && !Escaped(c, quoteHighBytes);
    if (plain)
        return std::string(path);
    std::string quoted = "\"";
    for (const unsigned char c : path) {
        if (Escaped(c, quoteHighBytes))
            quoted += Escape(c);
        else
            quoted += static_cast<char>(c);
    }
    return quoted + "\"";
}

bool ReadQuotePath(bool &quoteHighBytes) {
    // --type=bool reads every way of writing a boolean (yes, on, 1, a key
    // with no value) and prints it as true or false.
    try {
        quoteHighBytes = Run({"config", "--type=bool", "--default=true", "core.quotePath"}) != "false\n";
        return true;
    } catch (const Trouble &trouble) {
        Tell(trouble);
        return false;
    }
}

std::string PrintableSubject(std::string_view subject) {
    std::string printable(subject);
    for (char &c : printable)
        if (IsControl(static_cast<unsigned char>(c)))
            c = '?';
    return printable;
}

} // namespace git
