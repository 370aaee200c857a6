// SPDX-License-Identifier: MIT
// An independent oracle for codeprint's normalization: the rules as prose
// would state them, with no automaton table.
#ifndef KIT_TESTS_REFERENCE_NORMALIZER_H
#define KIT_TESTS_REFERENCE_NORMALIZER_H

#include <string>

std::string ReferenceNormalize(const std::string &input);

#endif
