// SPDX-License-Identifier: MIT
// The reformats of a range of history: `git rev-list` walks it, and
// `git diff-tree --stdin` says what each of its commits changed, a batch of
// commits at a time; its output is cut into commits, judged on the judges'
// threads.
#include "git/commit_stream.h"
#include "git/process.h"
#include "judges.h"
#include "modes.h"
#include "report.h"

#include "common/fail.h"
#include "common/record_reader.h"

#include <cerrno>
#include <cstdio>

namespace reformats {
namespace {

std::vector<std::string> WithPaths(std::vector<std::string> arguments, const Options &o) {
    arguments.emplace_back("--");
    arguments.insert(arguments.end(), o.paths.begin(), o.paths.end());
    return arguments;
}

std::vector<std::string> RevListArguments(const Options &o, std::vector<std::string> options) {
    options.emplace_back("--end-of-options");
    options.insert(options.end(), o.revisions.begin(), o.revisions.end());
    return WithPaths(options, o);
}

// The commits that the revisions name as tips (not those after ^ or
// before ..), for the paths that no commit of the range changes.
bool PositiveTips(const Options &o, std::vector<std::string> &tips) {
    std::vector<std::string> arguments{"rev-parse", "--revs-only", "--end-of-options"};
    arguments.insert(arguments.end(), o.revisions.begin(), o.revisions.end());
    std::string said;
    if (!git::RunGit(arguments, said))
        return false;
    for (std::size_t from = 0; from < said.size();) {
        const std::size_t end = std::min(said.find('\n', from), said.size());
        if (end > from && said[from] != '^')
            tips.push_back(said.substr(from, end - from));
        from = end + 1;
    }
    return true;
}

// A path that no commit of the range changes, and that no tip holds, is
// no file of the range: a mistyped path would otherwise say, wrongly,
// that nothing under it was reformatted.
bool PathsExist(const Options &o) {
    std::vector<std::string> tips;
    for (const std::string &path : o.paths) {
        Options one = o;
        one.paths = {path};
        std::string said;
        if (!git::RunGit(RevListArguments(one, {"rev-list", "--max-count=1"}), said))
            return false;
        if (!said.empty())
            continue;
        if (tips.empty() && !PositiveTips(o, tips))
            return false;
        bool found = false;
        for (const std::string &tip : tips) {
            if (!git::RunGit({"ls-tree", "--name-only", tip, "--", path}, said))
                return false;
            found = found || !said.empty();
        }
        if (!found) {
            kit::Tell("'" + path + "' names no file of the commits given");
            return false;
        }
    }
    return true;
}

// diff-tree keeps every commit and tree that it has read until it ends: a
// new one for each batch keeps its memory bounded whatever the history.
constexpr std::size_t kCommitsPerDiffTree = 1024;

// The next batch of the walk's commits; false at its end.
bool NextBatch(git::GitProcess &revList, kit::RecordReader &walk, git::IdFile &ids) {
    std::string id;
    while (ids.ids < kCommitsPerDiffTree) {
        switch (kit::ReadRecord(walk, '\n', id)) {
        case kit::Record::Read: git::AddId(ids, id); break;
        case kit::Record::End: return ids.ids > 0;
        case kit::Record::TooLong: git::EndRunAfter(revList);
        case kit::Record::Failed: kit::Fail("read from git rev-list", errno);
        }
    }
    return true;
}

} // namespace

int ReportRange(const Options &o, kit::LineOutput &output) {
    std::string gitDir;
    // git says why it is not (not a repository, one it may not read).
    if (!git::RunGit({"rev-parse", "--git-dir"}, gitDir, true))
        return kTrouble;
    if (!o.paths.empty() && !PathsExist(o))
        return kTrouble;
    git::GitProcess revList = git::StartGit(RevListArguments(o, {"rev-list"}), git::kNoInput);
    kit::RecordReader walk(revList.output);
    Judges judges;
    const bool explain = o.explain;
    StartJudges(
        judges, o.judging, o.jobs,
        [explain](const std::string &, const git::Commit &commit, const CommitVerdict &verdict) {
            return ReportCommit(commit, verdict, explain);
        },
        output);
    bool diffed = true;
    git::IdFile ids;
    while (diffed && NextBatch(revList, walk, ids)) {
        git::GitProcess diffTree = git::StartDiffTree(ids, o.paths);
        git::CommitStream stream;
        git::StartCommitStream(stream, diffTree);
        std::string fields;
        while (git::NextCommit(stream, fields))
            AddCommit(judges, std::string(), std::move(fields));
        diffed = git::FinishGit(diffTree);
    }
    StopJudges(judges);
    // Where diff-tree failed, the walk that it ends says nothing more.
    const bool walked = git::FinishGit(revList, !diffed);
    return walked && diffed ? 0 : kTrouble;
}

} // namespace reformats
