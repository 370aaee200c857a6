// SPDX-License-Identifier: MIT
#include "report.h"

#include "git/quoting.h"

namespace reformats {
namespace {

const char *VerdictWords(Verdict verdict) {
    switch (verdict) {
    case Verdict::Reformat: return "reformat";
    case Verdict::NotReformat: return "not a reformat";
    case Verdict::Unknown: return "unknown";
    }
    // Reached only by a value that none of the cases names, so the caller always gets words to
    // append, not a null pointer.
    return "unknown";
}

std::string FileLine(const FileNote &note, bool quoteHighBytes) {
    return "\t" + git::QuotePath(note.path, quoteHighBytes) + ": " + note.said + "\n";
}

} // namespace

std::string ReportCommit(const git::Commit &commit, const CommitVerdict &verdict, const Options &options) {
    const std::string subject = " # " + git::PrintableSubject(commit.subject) + "\n";
    // Without --explain an Unknown verdict gives an empty string too, just as NotReformat does;
    // touchesSource is not looked at here.
    if (!options.explain)
        return verdict.verdict == Verdict::Reformat ? commit.id + subject : std::string();
    if (!verdict.touchesSource)
        return {};
    std::string lines = commit.id + " " + VerdictWords(verdict.verdict) + subject;
    if (!verdict.why.empty())
        lines += "\t" + verdict.why + "\n";
    // A count of 1 gives "1 C or C++ file: tokens kept", 3 gives "3 C or C++ files: tokens kept",
    // and 0 gives no line.
    if (verdict.tokensKept > 0)
        lines += "\t" + std::to_string(verdict.tokensKept) + " C or C++ file" + (verdict.tokensKept == 1 ? "" : "s") +
                 ": tokens kept\n";
    for (const FileNote &note : verdict.notes)
        lines += FileLine(note, options.quoteHighBytes);
    return lines;
}

// The first reason that applies wins: unknown, then the commit's own reason, then its files. The
// text has no newline at its end, unlike ReportCommit's lines.
std::string WhyNot(const CommitVerdict &verdict, bool quoteHighBytes) {
    if (verdict.verdict == Verdict::Unknown)
        return "unknown: " + verdict.why;
    if (!verdict.why.empty())
        return verdict.why;
    std::string why;
    for (const FileNote &note : verdict.notes) {
        if (!note.stops)
            continue;
        // Empty only before the first file that stops the commit, so two of them read "a.c: ...;
        // b.c: ...".
        why += why.empty() ? "" : "; ";
        why += git::QuotePath(note.path, quoteHighBytes) + ": " + note.said;
    }
    return why;
}

} // namespace reformats
