// SPDX-License-Identifier: MIT
// The three things that codeprintsum does, one file each.
#ifndef CODEPRINTSUM_MODES_H
#define CODEPRINTSUM_MODES_H

#include "options.h"

namespace codeprintsum {

// Prints a line for each file named (fingerprint_files.cpp). Returns
// whether every file was fingerprinted.
bool FingerprintFiles(const Options &options, char **argv, int argc);

// Checks each list named (check_lists.cpp). Returns whether every listed
// file verified.
bool CheckLists(const Options &options, char **argv, int argc);

// Prints the normalized text of each file named (print_normalized.cpp).
// Returns whether every file was read.
bool PrintNormalized(const Options &options, char **argv, int argc);

} // namespace codeprintsum

#endif
