// SPDX-License-Identifier: MIT
// Commits judged on several threads, each with a cat-file of its own, and
// what is said of them printed in the order in which they were added,
// whatever the number of threads: codeprintsum's scheduler, whose jobs
// here are commits. A job's name is what its lines start with (--check's
// place in the list), its note the commit's fields (commit_stream.h); a
// job that is no commit to judge (an entry of a list that names none)
// holds in its note what to print.
//
// A failure, on whichever thread, is a job too: the run ends where it is
// printed, after every line before it and with none after, so that what
// a run prints before it fails is the same whatever the threads.
#ifndef REFORMATS_JUDGES_H
#define REFORMATS_JUDGES_H

#include "verdict.h"

#include "codeprintsum/scheduler.h"
#include "common/line_output.h"
#include "git/process.h"

#include <cstddef>
#include <functional>
#include <string>

namespace reformats {

// What is printed of a commit judged: its lines, given the job's name.
using Report =
    std::function<std::string(const std::string &name, const git::Commit &commit, const CommitVerdict &verdict)>;

struct Judges {
    codeprintsum::Scheduler scheduler;
    Judging judging;
    Report report;
    kit::LineOutput *output = nullptr;
    std::size_t notReformats = 0; // jobs printed that were no reformat
    MemoryBudget budget;          // for the sides that the judges compare
};

// Starts `threads` judges, fewer where the descriptors that this process
// may still open would not hold their cat-files.
void StartJudges(Judges &judges, const Judging &judging, int threads, Report report, kit::LineOutput &output);

// A commit to judge, its fields as NextCommit gives them.
void AddCommit(Judges &judges, std::string name, std::string fields);

// A line to print in its place, for what is no reformat.
void AddSaying(Judges &judges, std::string line);

// What git said (warnings), to pass on to standard error in its place.
void AddSaid(Judges &judges, std::string said);

// The failure that ends the run, in its place: once every job before it is
// printed, it is told and the run ends with status 2.
void AddTrouble(Judges &judges, const git::Trouble &trouble);

// Waits for every job to be printed, and ends the threads.
void StopJudges(Judges &judges);

} // namespace reformats

#endif
