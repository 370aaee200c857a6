// SPDX-License-Identifier: MIT
// The two languages whose tokens the lexer reads: C++20, and C17 (without
// trigraphs, as GCC and clang read C by default), which has no ::, .*, ->*
// or <=>, no raw strings, no literal suffixes and no digit separators.
#ifndef TOKENS_DIALECT_H
#define TOKENS_DIALECT_H

#include <cstdint>
#include <string_view>

namespace tokens {

enum class Dialect : std::uint8_t { Cxx, C };

// The dialect that a file's name says, as compilers take it: C for *.c
// and *.i (preprocessed C), C++ for anything else.
constexpr Dialect DialectOfName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return Dialect::Cxx;
    const std::string_view ending = name.substr(dot + 1);
    return ending == "c" || ending == "i" ? Dialect::C : Dialect::Cxx;
}

// The dialect that -x names, in the compilers' own words: c or c++.
constexpr bool DialectNamed(std::string_view language, Dialect &dialect) {
    if (language != "c" && language != "c++")
        return false;
    dialect = language == "c" ? Dialect::C : Dialect::Cxx;
    return true;
}

static_assert(DialectOfName("a/b.c") == Dialect::C && DialectOfName("x.i") == Dialect::C, "C by name");
static_assert(DialectOfName("a.h") == Dialect::Cxx && DialectOfName("a.c/b") == Dialect::Cxx &&
                  DialectOfName("a.cc") == Dialect::Cxx && DialectOfName("a.C") == Dialect::Cxx,
              "C++ for the rest");

} // namespace tokens

#endif
