// SPDX-License-Identifier: MIT
// --check: each list read line by line as it comes, each properly
// formatted line's file fingerprinted and compared, in the order of the
// list, with md5sum's words: "name: OK", "name: FAILED", "name: FAILED open
// or read", and after each list, on standard error, the warnings that
// count what went wrong.
#include "modes.h"

#include "file_jobs.h"
#include "codeprintsum/file_name_escapes.h"
#include "file_names.h"
#include "codeprintsum/quote.h"
#include "common/record_reader.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace codeprintsum {
namespace {

// What the lines of the list being checked came to; the printer counts the
// files, the reader of the list the lines.
struct Counts {
    std::uint64_t misformatted = 0;
    std::uint64_t unreadable = 0;
    std::uint64_t mismatched = 0;
    bool properlyFormatted = false;
    bool matched = false;
};

// What the checks of one run need, and what they came to.
struct CheckRun {
    kit::LineOutput &output;
    Verbosity verbosity;
    bool ignoreMissing;
    bool strict;
    FingerprintKind untaggedKind; // of the lines without a tag
    const Options &options;
    FileJobs jobs{};
    Counts counts{};
    // md5sum keeps what it learnt of the reversed form for the whole run.
    ReversedForm reversed = ReversedForm::Unknown;
};

// "name: <outcome>", the name escaped as in a list where it needs it.
void PrintOutcome(kit::LineOutput &output, const std::string &name, const char *outcome) {
    const bool escape = NeedsEscape(name);
    std::string line;
    if (escape)
        line += '\\';
    AppendFileName(line, name, escape);
    line.append(": ").append(outcome).append("\n");
    kit::WriteLine(output, line);
}

void PrintCheck(CheckRun &run, Job &job) {
    if (!job.fingerprint) {
        kit::Complain(run.output, job.note);
        return;
    }
    const bool silent = run.verbosity == Verbosity::Status;
    if (job.isStdin) {
        run.counts.unreadable++;
        kit::Complain(run.output, QuoteForMessage(job.name) + ": is standard input, which holds the list");
        if (!silent)
            PrintOutcome(run.output, job.name, "FAILED open or read");
        return;
    }
    if (job.error != 0) {
        if (run.ignoreMissing && job.error == ENOENT)
            return;
        run.counts.unreadable++;
        kit::Complain(run.output, QuoteForMessage(job.name) + ": " + std::strerror(job.error));
        if (!silent)
            PrintOutcome(run.output, job.name, "FAILED open or read");
        return;
    }
    const bool match = HexMatches(job.note, job.digest);
    if (match)
        run.counts.matched = true;
    else
        run.counts.mismatched++;
    if (!match && !silent)
        PrintOutcome(run.output, job.name, "FAILED");
    else if (match && !silent && run.verbosity != Verbosity::Quiet)
        PrintOutcome(run.output, job.name, "OK");
}

std::string Plural(std::uint64_t n, const char *one, const char *many) {
    return "WARNING: " + std::to_string(n) + " " + (n == 1 ? one : many);
}

// The warnings after a list, and whether it verified.
bool Summarize(CheckRun &run, const std::string &shownName) {
    const Counts &counts = run.counts;
    if (!counts.properlyFormatted) {
        kit::Complain(run.output, shownName + ": no properly formatted checksum lines found");
        return false;
    }
    if (run.verbosity != Verbosity::Status) {
        if (counts.misformatted != 0)
            kit::Complain(run.output, Plural(counts.misformatted, "line is improperly formatted",
                                             "lines are improperly formatted"));
        if (counts.unreadable != 0)
            kit::Complain(run.output,
                          Plural(counts.unreadable, "listed file could not be read", "listed files could not be read"));
        if (counts.mismatched != 0)
            kit::Complain(run.output, Plural(counts.mismatched, "computed checksum did NOT match",
                                             "computed checksums did NOT match"));
        if (run.ignoreMissing && !counts.matched)
            kit::Complain(run.output, shownName + ": no file was verified");
    }
    return counts.mismatched == 0 && counts.unreadable == 0 && (!run.strict || counts.misformatted == 0) &&
           (!run.ignoreMissing || counts.matched);
}

// Counts a line that is not properly formatted, and with --warn says so
// in its place among the outcomes.
void TakeMisformattedLine(CheckRun &run, std::uint64_t number, const std::string &shownName) {
    run.counts.misformatted++;
    if (run.verbosity == Verbosity::Warn) {
        Job warning;
        warning.fingerprint = false;
        warning.note = shownName + ": " + std::to_string(number) + ": improperly formatted " +
                       std::string(TagOf(run.untaggedKind)) + " checksum line";
        AddJob(run.jobs.scheduler, std::move(warning));
    }
}

// Adds a job for one line of the list.
void TakeLine(CheckRun &run, const std::string &line, std::uint64_t number, bool listIsStdin,
              const std::string &shownName) {
    ChecksumLine parsed;
    // Standard input holds the list, and cannot hold a file too.
    if (!ParseChecksumLine(line, run.reversed, parsed) || (listIsStdin && parsed.name == "-")) {
        TakeMisformattedLine(run, number, shownName);
        return;
    }
    run.counts.properlyFormatted = true;
    Job job;
    job.name = std::move(parsed.name);
    job.note = std::move(parsed.hex);
    job.kind = parsed.tagged ? parsed.kind : run.untaggedKind;
    job.dialect = DialectFor(run.options, job.name);
    job.namedOnStdin = listIsStdin;
    AddJob(run.jobs.scheduler, std::move(job));
}

bool CheckList(CheckRun &run, const std::string &listName) {
    const bool isStdin = listName == "-";
    const int fd = OpenNamedFile(listName);
    // Kept before quoting, which may change errno.
    const int openError = errno;
    const std::string shownName = QuoteForMessage(isStdin ? "standard input" : listName);
    if (fd < 0) {
        kit::Complain(run.output, shownName + ": " + std::strerror(openError));
        return false;
    }
    run.counts = Counts{};
    kit::RecordReader reader(fd);
    std::string line;
    int readError = 0;
    for (std::uint64_t number = 1;; number++) {
        const kit::Record record = kit::ReadRecord(reader, '\n', line);
        if (record == kit::Record::End)
            break;
        if (record == kit::Record::Failed) {
            readError = errno;
            break;
        }
        // A line too long to name a file is no proper line; a comment or an
        // empty line (a carriage return before the line feed aside) is none
        // at all.
        if (record == kit::Record::TooLong) {
            TakeMisformattedLine(run, number, shownName);
            continue;
        }
        if (!line.empty() && line[0] == '#')
            continue;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            TakeLine(run, line, number, isStdin, shownName);
    }
    WaitForJobs(run.jobs.scheduler);
    CloseNamedFile(fd);
    if (readError != 0) {
        kit::Complain(run.output, shownName + ": read error: " + std::strerror(readError));
        return false;
    }
    return Summarize(run, shownName);
}

} // namespace

bool CheckLists(const Options &options, char **argv, int argc, kit::LineOutput &output) {
    CheckRun run{output, options.verbosity, options.ignoreMissing, options.strict, options.style.kind, options};
    StartFileJobs(
        run.jobs, options.jobs, [&run](Job &job) { PrintCheck(run, job); }, [&output] { kit::FlushOutput(output); });
    bool allVerified = true;
    if (options.firstOperand == argc) {
        allVerified = CheckList(run, "-");
    } else {
        for (int i = options.firstOperand; i < argc; i++)
            allVerified = CheckList(run, argv[i]) && allVerified;
    }
    StopScheduler(run.jobs.scheduler);
    return allVerified;
}

} // namespace codeprintsum
