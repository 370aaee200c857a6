// SPDX-License-Identifier: MIT
#include "report.h"

#include <cstdio>

namespace reformats {
namespace {

const char *VerdictWords(Verdict verdict) {
    switch (verdict) {
    case Verdict::Reformat: return "reformat";
    case Verdict::NotReformat: return "not a reformat";
    case Verdict::Unknown: return "unknown";
    }
    return "unknown";
}

std::string FileLine(const FileNote &note) { return "\t" + QuotePath(note.path) + ": " + note.said + "\n"; }

} // namespace

std::string QuotePath(std::string_view path) {
    bool plain = true;
    for (const unsigned char c : path)
        plain = plain && c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    if (plain)
        return std::string(path);
    std::string quoted = "\"";
    for (const unsigned char c : path) {
        switch (c) {
        case '\a': quoted += "\\a"; break;
        case '\b': quoted += "\\b"; break;
        case '\t': quoted += "\\t"; break;
        case '\n': quoted += "\\n"; break;
        case '\v': quoted += "\\v"; break;
        case '\f': quoted += "\\f"; break;
        case '\r': quoted += "\\r"; break;
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        default:
            if (c >= 0x20 && c < 0x7f) {
                quoted += static_cast<char>(c);
            } else {
                char octal[5];
                std::snprintf(octal, sizeof octal, "\\%03o", c);
                quoted += octal;
            }
        }
    }
    return quoted + "\"";
}

std::string PrintableSubject(std::string_view subject) {
    std::string printable(subject);
    for (char &c : printable)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f')
            c = '?';
    return printable;
}

std::string ReportCommit(const Commit &commit, const CommitVerdict &verdict, bool explain) {
    const std::string subject = " # " + PrintableSubject(commit.subject) + "\n";
    if (!explain)
        return verdict.verdict == Verdict::Reformat ? commit.id + subject : std::string();
    if (!verdict.touchesSource)
        return {};
    std::string lines = commit.id + " " + VerdictWords(verdict.verdict) + subject;
    if (!verdict.why.empty())
        lines += "\t" + verdict.why + "\n";
    if (verdict.tokensKept > 0)
        lines += "\t" + std::to_string(verdict.tokensKept) + " C or C++ file" + (verdict.tokensKept == 1 ? "" : "s") +
                 ": tokens kept\n";
    for (const FileNote &note : verdict.notes)
        lines += FileLine(note);
    return lines;
}

std::string WhyNot(const CommitVerdict &verdict) {
    if (verdict.verdict == Verdict::Unknown)
        return "unknown: " + verdict.why;
    if (!verdict.why.empty())
        return verdict.why;
    std::string why;
    for (const FileNote &note : verdict.notes) {
        if (!note.stops)
            continue;
        why += why.empty() ? "" : "; ";
        why += QuotePath(note.path) + ": " + note.said;
    }
    return why;
}

} // namespace reformats
