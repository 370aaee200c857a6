// SPDX-License-Identifier: MIT
// One line for each file named, in their order: its fingerprint and its
// name; a file that cannot be read gets a message instead, and the run
// goes on.
#include "modes.h"

#include "file_jobs.h"
#include "file_names.h"
#include "codeprintsum/quote.h"

#include <cstring>

namespace codeprintsum {
namespace {

// What the lines of one run need, and what they came to.
struct FingerprintRun {
    kit::LineOutput &output;
    LineStyle style;
    bool everyFileFingerprinted = true;
};

void PrintFingerprint(FingerprintRun &run, Job &job) {
    if (!job.fingerprint) {
        kit::Complain(run.output, job.note);
        run.everyFileFingerprinted = false;
    } else if (job.isStdin) {
        kit::Complain(run.output, "when reading file names from standard input, no file name of " +
                                      QuoteAlways(job.name) + " allowed: it is standard input");
        run.everyFileFingerprinted = false;
    } else if (job.error != 0) {
        kit::Complain(run.output, QuoteForMessage(job.name) + ": " + std::strerror(job.error));
        run.everyFileFingerprinted = false;
    } else {
        kit::WriteLine(run.output, FormatChecksumLine(job.digest, job.name, run.style));
    }
}

} // namespace

bool PrintFingerprints(const Options &options, char **argv, int argc, kit::LineOutput &output) {
    FileNames names;
    if (!StartFileNames(names, options.filesFromFile, options.files0From, argv, options.firstOperand, argc, output))
        return false;
    FingerprintRun run{output, options.style};
    FileJobs jobs;
    StartFileJobs(
        jobs, options.jobs, [&run](Job &job) { PrintFingerprint(run, job); }, [&output] { kit::FlushOutput(output); });
    std::string name, problem;
    for (NextName next; (next = ReadNextName(names, name, problem)) != NextName::End;) {
        Job job;
        if (next == NextName::Name) {
            job.dialect = DialectFor(options, name);
            job.namedOnStdin = names.from == "-";
            job.name = std::move(name);
            job.kind = options.style.kind;
        } else {
            job.fingerprint = false;
            job.note = std::move(problem);
        }
        AddJob(jobs.scheduler, std::move(job));
        if (next == NextName::Failed)
            break;
    }
    StopScheduler(jobs.scheduler);
    return run.everyFileFingerprinted;
}

} // namespace codeprintsum
