// SPDX-License-Identifier: MIT
// What the kit's programs must print for a text, worked out in the test
// program itself: the MD5 of a text, and codeprint's fingerprint of an
// input, the MD5 of what the reference rules (tests/reference/) make of it.
#ifndef KIT_TESTS_EXPECTED_FINGERPRINT_H
#define KIT_TESTS_EXPECTED_FINGERPRINT_H

#include <string>

// The MD5 of `text`, as 32 lowercase hexadecimal digits.
std::string Md5Hex(const std::string &text);

// codeprint's fingerprint of `input`, as 32 lowercase hexadecimal digits.
std::string ExpectedFingerprint(const std::string &input);

#endif
