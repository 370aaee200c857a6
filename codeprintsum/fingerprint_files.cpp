// SPDX-License-Identifier: MIT
// One line for each file named, in their order: its fingerprint and its
// name; a file that cannot be read gets a message instead, and the run
// goes on.
#include "modes.h"

#include "file_names.h"
#include "job_ring.h"
#include "line_output.h"
#include "quote.h"

#include <cstring>

namespace codeprintsum {
namespace {

LineStyle style;
bool everyFileFingerprinted = true;

void PrintFingerprint(Job &job) {
    if (!job.fingerprint) {
        Complain(job.note);
        everyFileFingerprinted = false;
    } else if (job.error != 0) {
        Complain(QuoteForMessage(job.name) + ": " + std::strerror(job.error));
        everyFileFingerprinted = false;
    } else {
        WriteLine(FormatChecksumLine(job.digest, job.name, style));
    }
}

} // namespace

bool FingerprintFiles(const Options &options, char **argv, int argc) {
    FileNames names;
    if (!StartFileNames(names, options.filesFromFile, options.files0From, argv, options.firstOperand, argc))
        return false;
    style = options.style;
    StartJobs(options.jobs, PrintFingerprint);
    std::string name, problem;
    for (NextName next; (next = ReadNextName(names, name, problem)) != NextName::End;) {
        Job job;
        if (next == NextName::Name) {
            job.name = std::move(name);
        } else {
            job.fingerprint = false;
            job.note = std::move(problem);
        }
        AddJob(std::move(job));
        if (next == NextName::Failed)
            break;
    }
    StopJobs();
    return everyFileFingerprinted;
}

} // namespace codeprintsum
