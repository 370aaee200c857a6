// SPDX-License-Identifier: MIT
// Text for the test programs: random text shaped by an alphabet, and
// digests in hexadecimal.
#ifndef KIT_TESTS_TEST_TEXT_H
#define KIT_TESTS_TEST_TEXT_H

#include <cstddef>
#include <random>
#include <string>

// The bytes that steer codeprint's automaton, most of the time, and every
// other byte value now and then.
extern const std::string kSteeringAlphabet;
// Letters, blanks and the bytes that open comments, literals, escapes and
// line continuations: text shaped like source.
extern const std::string kSourceAlphabet;

// n bytes drawn at random from `alphabet`.
std::string RandomText(std::mt19937 &random, std::size_t n, const std::string &alphabet);

// A 16-byte digest as 32 lowercase hexadecimal digits.
std::string Hex(const unsigned char digest[16]);

#endif
