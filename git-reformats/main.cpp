// SPDX-License-Identifier: MIT
// git-reformats: the commits of a history that only reformatted C and C++
// code, in the form that .git-blame-ignore-revs takes, or a check of such
// a list. Installed as git-reformats, so that `git reformats` runs it.
#include "modes.h"
#include "options.h"

#include "common/close_stdout.h"
#include "common/descriptors.h"
#include "common/fail.h"
#include "common/line_output.h"
#include "common/program_name.h"
#include "git/quoting.h"

int main(int argc, char *argv[]) {
    kit::SetProgramName(argc, argv, "git-reformats");
    kit::SetFailureStatus(reformats::kTrouble);
    // As git's commands do: no pipe or file that this opens may take the
    // number of a closed standard stream, and a closed standard output
    // stays a write error.
    kit::KeepStandardStreamsOpen();
    reformats::Options options = reformats::ParseOptions(argc, argv);
    // Once for the run, as git's own commands read it.
    if (!git::ReadQuotePath(options.quoteHighBytes))
        return reformats::kTrouble;
    kit::LineOutput output;
    const int status = options.check ? reformats::CheckList(options, output) : reformats::ReportRange(options, output);
    kit::FlushOutput(output);
    return kit::CloseStdout() ? status : reformats::kTrouble;
}
