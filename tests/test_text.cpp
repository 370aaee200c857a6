// SPDX-License-Identifier: MIT
#include "test_text.h"

namespace {

// The bytes that steer the automaton, each many times over, then every byte
// value once: random text is mostly steering bytes, and yet every class,
// and every byte in it, comes up.
std::string SteeringThenEveryByte() {
    std::string alphabet;
    for (int copies = 0; copies < 16; copies++)
        alphabet += "\n\r \t/*\"'\\";
    for (int byte = 0; byte < 256; byte++)
        alphabet += static_cast<char>(byte);
    return alphabet;
}

} // namespace

const std::string kSteeringAlphabet = SteeringThenEveryByte();
const std::string kSourceAlphabet = "ab /*\n\"'\\";

std::string RandomText(std::mt19937 &random, std::size_t n, const std::string &alphabet) {
    std::string text(n, '\0');
    for (char &c : text)
        c = alphabet[random() % alphabet.size()];
    return text;
}

std::string Hex(const unsigned char digest[16]) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; i++) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}
