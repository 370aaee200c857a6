// SPDX-License-Identifier: MIT
// The names of the files to fingerprint, in order: the operands, or the
// NUL-separated names of a --files0-from file, read as they come so that a
// tree of any size and any names goes through one run.
#ifndef CODEPRINTSUM_FILE_NAMES_H
#define CODEPRINTSUM_FILE_NAMES_H

#include "common/line_output.h"
#include "common/record_reader.h"

#include <memory>
#include <string>

namespace codeprintsum {

struct FileNames {
    // Operands: argv[first] to argv[count - 1]; standard input where there
    // are none.
    char **operands = nullptr;
    int count = 0, next = 0;
    bool onlyStdin = false; // no operand: standard input, once
    // --files0-from: the file's name as given and its reader.
    std::string from;
    std::unique_ptr<kit::RecordReader> reader;
    unsigned long long number = 0; // of the last name read
};

// From the file that --files0-from names, or else from the operands
// argv[first] on; false, having said why, where that file cannot be opened.
bool StartFileNames(FileNames &names, bool fromFile, const std::string &from, char **argv, int first, int argc,
                    kit::LineOutput &output);

enum class NextName {
    Name,    // a name to fingerprint
    Refused, // an entry that names no file; `problem` says why
    Failed,  // the names could not be read on; `problem` says why
    End,
};

NextName ReadNextName(FileNames &names, std::string &name, std::string &problem);

// Opens a named file to read, "-" being standard input: its descriptor, or
// -1 with errno set. CloseNamedFile closes it, unless it is standard input.
int OpenNamedFile(const std::string &name);
void CloseNamedFile(int fd);

} // namespace codeprintsum

#endif
