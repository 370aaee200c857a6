// SPDX-License-Identifier: MIT
// What is printed of a commit: a line in the form that
// .git-blame-ignore-revs takes, "<hash> # <subject>" (git reads the hash
// and takes what follows # for a comment), or, with --explain, its verdict
// and what each file did.
#ifndef REFORMATS_REPORT_H
#define REFORMATS_REPORT_H

#include "commit_record.h"
#include "verdict.h"

#include <string>
#include <string_view>

namespace reformats {

// A path as git shows it: as it is, or, where it holds a control
// character, a quote, a backslash or a byte above 0x7F, in double quotes
// with C's escapes, as core.quotePath does by default.
std::string QuotePath(std::string_view path);

// A subject fit for one line of a terminal: its control characters made
// '?', so that none can move the cursor or end the line.
std::string PrintableSubject(std::string_view subject);

// The lines printed for a commit of the range: with `explain`, for every
// commit that changes a C or C++ file; otherwise for reformats alone.
std::string ReportCommit(const Commit &commit, const CommitVerdict &verdict, bool explain);

// Why a listed commit is no reformat: its verdict's reason, or the files
// that stop it.
std::string WhyNot(const CommitVerdict &verdict);

} // namespace reformats

#endif
