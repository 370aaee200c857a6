// SPDX-License-Identifier: MIT
// The three things that codeprintsum does, one file each; each writes its
// lines through `output`.
#ifndef CODEPRINTSUM_MODES_H
#define CODEPRINTSUM_MODES_H

#include "common/line_output.h"
#include "options.h"

namespace codeprintsum {

// Prints a line for each file named (print_fingerprints.cpp). Returns
// whether every file was fingerprinted.
bool PrintFingerprints(const Options &options, char **argv, int argc, kit::LineOutput &output);

// Checks each list named (check_lists.cpp). Returns whether every listed
// file verified.
bool CheckLists(const Options &options, char **argv, int argc, kit::LineOutput &output);

// Prints the normalized text of each file named (print_normalized.cpp).
// Returns whether every file was read.
bool PrintNormalized(const Options &options, char **argv, int argc, kit::LineOutput &output);

} // namespace codeprintsum

#endif
