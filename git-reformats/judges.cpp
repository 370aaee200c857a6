// SPDX-License-Identifier: MIT
#include "judges.h"

#include "git/commit_stream.h"

#include <memory>
#include <utility>

namespace reformats {
namespace {

struct Judge {
    Judges *judges = nullptr;
    Reading reading;
};

void Delete(void *judge) {
    Judge *j = static_cast<Judge *>(judge);
    git::StopObjectReader(j->reading.objects);
    delete j;
}

// The verdict goes back in the job: its note becomes what is printed, and
// `error` says whether it was no reformat.
void JudgeJob(Judge &judge, codeprintsum::Job &job) {
    const git::Commit commit = git::ParseCommit(job.note);
    const CommitVerdict verdict = JudgeCommit(commit, judge.judges->judging, judge.reading);
    job.note = judge.judges->report(job.name, commit, verdict);
    job.error = verdict.verdict == Verdict::Reformat ? 0 : 1;
}

codeprintsum::JobWorker NewJudge(Judges &judges) {
    auto judge = std::make_unique<Judge>();
    judge->judges = &judges;
    git::StartObjectReader(judge->reading.objects);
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

// Writes a job's lines; a line to say (fingerprint false) counts as no
// reformat.
void PrintJob(Judges &judges, codeprintsum::Job &job) {
    if (!job.fingerprint)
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

} // namespace

void StartJudges(Judges &judges, const Judging &judging, int threads, Report report, kit::LineOutput &output) {
    judges.judging = judging;
    judges.report = std::move(report);
    judges.output = &output;
    codeprintsum::SchedulerSetup setup;
    setup.budgets.threads = threads;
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
    codeprintsum::AddJob(judges.scheduler, std::move(job));
}

void AddSaying(Judges &judges, std::string line) {
    codeprintsum::Job job;
    job.fingerprint = false;
    job.note = std::move(line);
    codeprintsum::AddJob(judges.scheduler, std::move(job));
}

void StopJudges(Judges &judges) {
    codeprintsum::StopScheduler(judges.scheduler);
    judges.scheduler.own.reset();
}

} // namespace reformats
