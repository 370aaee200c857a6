// SPDX-License-Identifier: MIT
// codeprintsum's command line, in the ways of md5sum: the same options
// where they apply, the same refusals where they do not.
#ifndef CODEPRINTSUM_OPTIONS_H
#define CODEPRINTSUM_OPTIONS_H

#include "codeprintsum/checksum_line.h"
#include "tokens/dialect.h"

#include <string>

namespace codeprintsum {

enum class Mode { Fingerprint, Check, Normalized };

// What is said of each line that is checked.
enum class Verbosity {
    Plain,  // OK and FAILED lines, and the warnings at the end
    Quiet,  // no OK lines
    Status, // nothing: the status says it
    Warn,   // Plain, and a warning for each improperly formatted line
};

struct Options {
    Mode mode = Mode::Fingerprint;
    LineStyle style;
    bool binarySet = false; // -b or -t was given
    std::string files0From; // empty: the operands name the files
    bool filesFromFile = false;
    int jobs = 0; // the threads that fingerprint
    Verbosity verbosity = Verbosity::Plain;
    bool strict = false;
    bool ignoreMissing = false;
    int firstOperand = 0;    // the operands are argv[firstOperand] on
    bool dialectSet = false; // -x: how --tokens reads every file
    tokens::Dialect dialect = tokens::Dialect::Cxx;
};

// How --tokens reads the file `name`: as -x says, else as its name says.
tokens::Dialect DialectFor(const Options &options, const std::string &name);

// Reads the command line. Exits, with status 0, after --help or --version,
// and, with status 1, after a usage error, which it explains.
Options ParseOptions(int argc, char *argv[]);

} // namespace codeprintsum

#endif
