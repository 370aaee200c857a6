// SPDX-License-Identifier: MIT
// File names in messages on standard error, quoted as coreutils quotes
// them, for a shell: a name of plain characters as it is, one with
// characters that a shell would take otherwise in quotes, and a byte that
// a terminal would act on (a control character, a byte that is not part of
// a character of the locale) written as a $'\ooo' escape. So a message is
// one line, and no name can play tricks on the terminal that shows it.
#ifndef CODEPRINTSUM_QUOTE_H
#define CODEPRINTSUM_QUOTE_H

#include <string>
#include <string_view>

namespace codeprintsum {

std::string QuoteForMessage(std::string_view name);

// The same, but a name of plain characters in quotes too, as coreutils
// quotes an operand that it refuses.
std::string QuoteAlways(std::string_view name);

} // namespace codeprintsum

#endif
