// SPDX-License-Identifier: MIT
// codeprintsum: codeprint's fingerprint of many files in one run, with
// md5sum's interface: a line for each file, or a check of a list of them,
// on as many threads as the processors that may run it.
#include "modes.h"
#include "options.h"

#include "common/close_stdout.h"
#include "common/descriptors.h"
#include "common/line_output.h"
#include "common/program_name.h"

#include <clocale>
#include <cstdlib>

int main(int argc, char *argv[]) {
    kit::SetProgramName(argc, argv, "codeprintsum");
    kit::KeepStandardStreamsOpen();
    // Which bytes of a file name are printable characters depends on the
    // locale's character set, as in coreutils' messages.
    std::setlocale(LC_CTYPE, "");
    const codeprintsum::Options options = codeprintsum::ParseOptions(argc, argv);
    kit::LineOutput output;
    bool succeeded = false;
    switch (options.mode) {
    case codeprintsum::Mode::Fingerprint:
        succeeded = codeprintsum::PrintFingerprints(options, argv, argc, output);
        break;
    case codeprintsum::Mode::Check: succeeded = codeprintsum::CheckLists(options, argv, argc, output); break;
    case codeprintsum::Mode::Normalized: succeeded = codeprintsum::PrintNormalized(options, argv, argc, output); break;
    }
    kit::FlushOutput(output);
    return kit::CloseStdout() && succeeded ? EXIT_SUCCESS : EXIT_FAILURE;
}
