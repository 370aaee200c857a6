// SPDX-License-Identifier: MIT
// Whether a commit only reformatted its C and C++ files, and why not:
//  - it changes at least one C or C++ file's bytes, and every C or C++
//    file that it changes keeps its token fingerprint (the --tokens text
//    of codeprintsum), each side read as the project reads it (by its
//    ending, a .h as C where the commit's tree holds no C++ file, a file
//    of no ending as C or C++ where the attributes say diff=cpp), or as
//    -x says; a rename counts by its content;
//  - it adds and deletes no C or C++ file;
//  - any other file that it changes is a formatter's settings;
//  - it is no merge and no root commit; at a shallow clone's boundary,
//    where its parent is missing, it is unknown.
// A C or C++ file is always read by its tokens, whatever bytes it holds
// (a NUL is a blank to the lexer). Files of other names that git calls
// binary (a NUL among their first 8000 bytes), symlinks and submodules
// are passed over: they carry no lines to blame.
#ifndef REFORMATS_VERDICT_H
#define REFORMATS_VERDICT_H

#include "edits/formatter_edits.h"
#include "memory_budget.h"
#include "git/project_language.h"

#include "git/attributes.h"
#include "git/commit_record.h"
#include "git/object_reader.h"
#include "tokens/dialect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace reformats {

struct Judging {
    edits::Edits allowed = 0;       // formatters' edits that a reformat may make
    bool everyFile = false;  // say what each file did, even once the verdict is known
    bool dialectSet = false; // -x: how every file is read
    tokens::Dialect dialect = tokens::Dialect::Cxx;
};

enum class Verdict { Reformat, NotReformat, Unknown };

struct FileNote {
    std::string path;   // "old -> new" for a rename
    std::string said;   // "includes reordered", "added", ...
    bool stops = false; // it stops the commit from being a reformat
};

struct CommitVerdict {
    Verdict verdict = Verdict::NotReformat;
    std::string why;             // for the commit as a whole: "a merge", ...
    bool touchesSource = false;  // it changes a C or C++ file, or is a root
    std::size_t tokensKept = 0;  // C and C++ files changed, tokens kept
    std::vector<FileNote> notes; // files that stop it, or that were passed over
};

// What a worker reads files with: its cat-file, and buffers that it keeps
// from one file to the next.
struct Reading {
    git::ObjectReader objects;
    MemoryBudget *budget = nullptr; // shared by the judges: the sides kept at once
    git::AttributeReader attributes = git::NewAttributeReader("diff");
    git::ProjectLanguage language;
    std::vector<unsigned char> rendered; // --tokens text of a piece
    std::vector<unsigned char> words;    // and the words of its comments
};

CommitVerdict JudgeCommit(const git::Commit &commit, const Judging &judging, Reading &reading);

// The most bytes of a side kept in memory to say what changed in it; the
// fingerprint itself is read in pieces, whatever the size.
constexpr std::uint64_t kMostKept = 1024 * 1024 * 1024;

// What the judges may hold at once of the sides that they compare.
constexpr std::uint64_t kComparingBudget = 128 * 1024 * 1024;

} // namespace reformats

#endif
