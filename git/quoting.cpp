// SPDX-License-Identifier: MIT
#include "git/quoting.h"

#include <cstdio>

namespace git {

std::string QuotePath(std::string_view path) {
    bool plain = true;
    for (const unsigned char c : path)
        plain = plain && c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    if (plain)
        return std::string(path);
    std::string quoted = "\"";
    for (const unsigned char c : path) {
        switch (c) {
        case '\a': quoted += "\\a"; break;
        case '\b': quoted += "\\b"; break;
        case '\t': quoted += "\\t"; break;
        case '\n': quoted += "\\n"; break;
        case '\v': quoted += "\\v"; break;
        case '\f': quoted += "\\f"; break;
        case '\r': quoted += "\\r"; break;
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        default:
            if (c >= 0x20 && c < 0x7f) {
                quoted += static_cast<char>(c);
            } else {
                char octal[5];
                std::snprintf(octal, sizeof octal, "\\%03o", c);
                quoted += octal;
            }
        }
    }
    return quoted + "\"";
}

std::string PrintableSubject(std::string_view subject) {
    std::string printable(subject);
    for (char &c : printable)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f')
            c = '?';
    return printable;
}

} // namespace git
