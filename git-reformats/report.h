// SPDX-License-Identifier: MIT
// What is printed of a commit: a line in the form that
// .git-blame-ignore-revs takes, "<hash> # <subject>" (git reads the hash
// and takes what follows # for a comment), or, with --explain, its verdict
// and what each file did.
#ifndef REFORMATS_REPORT_H
#define REFORMATS_REPORT_H

#include "git/commit_record.h"
#include "options.h"
#include "verdict.h"

#include <string>

namespace reformats {

// The lines printed for a commit of the range: with --explain, for every
// commit that changes a C or C++ file; otherwise for reformats alone.
// Paths are quoted as core.quotePath says.
std::string ReportCommit(const git::Commit &commit, const CommitVerdict &verdict, const Options &options);

// Why a listed commit is no reformat: its verdict's reason, or the files
// that stop it, quoted as core.quotePath says.
std::string WhyNot(const CommitVerdict &verdict, bool quoteHighBytes);

} // namespace reformats

#endif
