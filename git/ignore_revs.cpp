// SPDX-License-Identifier: MIT
#include "git/ignore_revs.h"

#include <algorithm>

namespace git {
namespace {

// git's isspace(): its own table, whatever the locale, without \v and \f.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A byte of the entry, past the blanks before it.
void TakeEntryByte(ListLineReader &r, char c) {
    const bool blank = IsBlank(c);
    if (r.phase == ListLinePhase::Entry && !blank) {
        // Blanks before this byte are inside what git reads as the name.
        r.hex = r.hex && r.seen == r.length;
        if (c == '\0') {
            r.named = r.seen;
            r.phase = ListLinePhase::AfterNul;
        } else {
            r.hex = r.hex && IsHexDigit(c);
        }
    }
    // Past kShownBytes only the counters grow, which keeps memory bounded.
    if (r.line.text.size() < kShownBytes)
        r.line.text.push_back(c);
    r.seen++;
    if (!blank)
        r.length = r.seen;
}

ListLineKind KindOfName(bool hex, std::uint64_t digits, std::size_t fullDigits) {
    const std::size_t otherDigits = fullDigits == kSha1Digits ? kSha256Digits : kSha1Digits;
    if (!hex || digits == 0)
        return ListLineKind::NotAName;
    if (digits == fullDigits)
        return ListLineKind::FullName;
    // Tested before the comparison below: in a SHA-256 repository 40 digits are a whole SHA-1
    // name, not an abbreviation. With 40 as the full length, 12 digits are Abbreviated and 41
    // NotAName.
    if (digits == otherDigits)
        return ListLineKind::OtherHash;
    return digits < fullDigits ? ListLineKind::Abbreviated : ListLineKind::NotAName;
}

} // namespace

void StartListLine(ListLineReader &reader, std::size_t digits) {
    reader = ListLineReader{};
    reader.digits = digits;
}

void TakeListBytes(ListLineReader &r, std::string_view piece) {
    for (const char c : piece) {
        switch (r.phase) {
        case ListLinePhase::Comment: return;
        case ListLinePhase::Before:
            if (IsBlank(c))
                break;
            // The first non-blank byte is handled as part of the entry at once, since it may
            // itself be the #; length then stays 0 and the line is Empty.
            r.phase = ListLinePhase::Entry;
            [[fallthrough]];
        case ListLinePhase::Entry:
            // git looks for the # with strchr(), which stops at a NUL.
            if (c == '#') {
                r.phase = ListLinePhase::Comment;
                return;
            }
            TakeEntryByte(r, c);
            break;
        case ListLinePhase::AfterNul: TakeEntryByte(r, c); break;
        }
    }
}

ListLine EndListLine(ListLineReader &r) {
    ListLine line;
    if (r.length > 0) {
        line = std::move(r.line);
        // Cuts off trailing blanks that were stored before it was known that nothing followed. The
        // minimum keeps resize from padding a long entry: one of 100 bytes shows 80 and is marked
        // cut.
        line.text.resize(std::min<std::uint64_t>(line.text.size(), r.length));
        line.cut = r.length > line.text.size();
        const std::uint64_t named = r.phase == ListLinePhase::AfterNul ? r.named : r.length;
        line.kind = KindOfName(r.hex, named, r.digits);
    }
    // The reader is ready for the next line of the same repository; only digits carries over.
    StartListLine(r, r.digits);
    return line;
}

ListLine ReadListLine(std::string_view line, std::size_t digits) {
    ListLineReader reader;
    StartListLine(reader, digits);
    TakeListBytes(reader, line);
    return EndListLine(reader);
}

} // namespace git
