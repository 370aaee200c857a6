// SPDX-License-Identifier: MIT
#include "judges.h"

#include "options.h"

#include "common/descriptors.h"
#include "common/fail.h"
#include "git/commit_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>

namespace reformats {
namespace {

// Job::error of a job whose failure ends the run; its note is the message
// and its `said` what git said before it.
constexpr int kTroubled = -1;

// What a judge's cat-file holds open: its two pipes and the file of what
// it says, as much again for a check-attr where one is needed, and two
// more while either starts. The run itself keeps back enough for
// rev-list, diff-tree and their files.
constexpr int kDescriptorsPerJudge = 8;
constexpr int kDescriptorsKeptBack = 12;

struct Judge {
    Judges *judges = nullptr;
    Reading reading;
    // After a failure the judge's cat-file is of no more use: every later
    // job of this thread fails the same way (none of them is printed, as
    // the run ends at the first).
    bool broken = false;
    std::string brokenMessage, brokenSaid;
};

void Delete(void *judge) {
    Judge *j = static_cast<Judge *>(judge);
    if (!j->broken) {
        try {
            git::StopObjectReader(j->reading.objects);
            git::StopAttributeReader(j->reading.attributes);
        } catch (const git::Trouble &trouble) {
            git::Tell(trouble);
            kit::FailSaying("a git command of a judging thread did not end well");
        }
    }
    delete j;
}

void MarkTroubled(codeprintsum::Job &job, std::string message, std::string said) {
    job.error = kTroubled;
    job.note = std::move(message);
    job.said = std::move(said);
}

// The verdict goes back in the job: its note becomes what is printed, and
// `error` says whether it was no reformat.
void JudgeJob(Judge &judge, codeprintsum::Job &job) {
    if (judge.broken)
        return MarkTroubled(job, judge.brokenMessage, judge.brokenSaid);
    try {
        const git::Commit commit = git::ParseCommit(job.note);
        const CommitVerdict verdict = JudgeCommit(commit, judge.judges->judging, judge.reading);
        job.note = judge.judges->report(job.name, commit, verdict);
        job.error = verdict.verdict == Verdict::Reformat ? 0 : 1;
        job.said = git::TakeSaid(judge.reading.objects) + git::TakeSaid(judge.reading.attributes);
    } catch (const git::Trouble &trouble) {
        judge.broken = true;
        judge.brokenMessage = trouble.what();
        judge.brokenSaid = trouble.said;
        MarkTroubled(job, trouble.what(), trouble.said);
    } catch (const std::bad_alloc &) {
        MarkTroubled(job, "memory exhausted", {});
    }
}

codeprintsum::JobWorker NewJudge(Judges &judges) {
    auto judge = std::make_unique<Judge>();
    judge->judges = &judges;
    judge->reading.budget = &judges.budget;
    try {
        git::StartObjectReader(judge->reading.objects);
    } catch (const git::Trouble &trouble) {
        judge->broken = true;
        judge->brokenMessage = trouble.what();
        judge->brokenSaid = trouble.said;
    }
    Judge *j = judge.get();
    codeprintsum::JobWorker worker;
    worker.readsAStream = [](codeprintsum::Job &) { return false; };
    worker.hasRoom = [] { return true; };
    worker.holdsJobs = [] { return false; };
    worker.start = [](codeprintsum::Job &, std::uint64_t, bool, bool) { return codeprintsum::Started::Whole; };
    worker.finishSome = [](std::uint64_t *) { return 0; };
    worker.doWhole = [j](codeprintsum::Job &job, codeprint::SecondThreadPays) { JudgeJob(*j, job); };
    worker.state = std::unique_ptr<void, void (*)(void *)>(judge.release(), Delete);
    return worker;
}

// Ends the run at a failure, after the lines before it.
[[noreturn]] void EndRunAt(Judges &judges, const codeprintsum::Job &job) {
    kit::FlushOutput(*judges.output);
    std::fputs(job.said.c_str(), stderr);
    if (!job.said.empty() && job.said.back() != '\n')
        std::fputc('\n', stderr);
    if (job.note.empty()) {
        std::fflush(stderr);
        _exit(kTrouble);
    }
    kit::FailSaying(job.note.c_str());
}

// Writes a job's lines; a line to say (fingerprint false) counts as no
// reformat.
void PrintJob(Judges &judges, codeprintsum::Job &job) {
    if (job.error == kTroubled)
        EndRunAt(judges, job);
    if (!job.said.empty()) {
        kit::FlushOutput(*judges.output);
        std::fputs(job.said.c_str(), stderr);
    }
    if (!job.fingerprint && !job.note.empty())
        job.error = 1;
    if (job.error != 0)
        judges.notReformats++;
    std::string_view lines = job.note;
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        const std::size_t length = end == std::string_view::npos ? lines.size() : end + 1;
        kit::WriteLine(*judges.output, lines.substr(0, length));
        lines.remove_prefix(length);
    }
}

// As many judges as asked for, and as the descriptors left allow, one at
// least.
int JudgesThatFit(int threads) {
    const int free = kit::DescriptorsFree() - kDescriptorsKeptBack;
    return std::max(1, std::min(threads, free / kDescriptorsPerJudge));
}

void AddJob(Judges &judges, codeprintsum::Job job) { codeprintsum::AddJob(judges.scheduler, std::move(job)); }

} // namespace

void StartJudges(Judges &judges, const Judging &judging, int threads, Report report, kit::LineOutput &output) {
    judges.judging = judging;
    judges.budget.limit = kComparingBudget;
    judges.report = std::move(report);
    judges.output = &output;
    codeprintsum::SchedulerSetup setup;
    setup.budgets.threads = JudgesThatFit(threads);
    setup.budgets.slots = 1024;
    setup.budgets.bytes = 16 * 1024 * 1024;
    setup.newWorker = [&judges] { return NewJudge(judges); };
    setup.print = [&judges](codeprintsum::Job &job) { PrintJob(judges, job); };
    setup.flush = [&judges] { kit::FlushOutput(*judges.output); };
    codeprintsum::StartScheduler(judges.scheduler, std::move(setup));
}

void AddCommit(Judges &judges, std::string name, std::string fields) {
    codeprintsum::Job job;
    job.name = std::move(name);
    job.note = std::move(fields);
    AddJob(judges, std::move(job));
}

void AddSaying(Judges &judges, std::string line) {
    codeprintsum::Job job;
    job.fingerprint = false;
    job.note = std::move(line);
    AddJob(judges, std::move(job));
}

void AddSaid(Judges &judges, std::string said) {
    if (said.empty())
        return;
    codeprintsum::Job job;
    job.fingerprint = false;
    job.said = std::move(said);
    AddJob(judges, std::move(job));
}

void AddTrouble(Judges &judges, const git::Trouble &trouble) {
    codeprintsum::Job job;
    job.fingerprint = false;
    MarkTroubled(job, trouble.what(), trouble.said);
    AddJob(judges, std::move(job));
}

void StopJudges(Judges &judges) {
    codeprintsum::StopScheduler(judges.scheduler);
    judges.scheduler.own.reset();
}

} // namespace reformats
