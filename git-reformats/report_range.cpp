// SPDX-License-Identifier: MIT
// The reformats of a range of history: `git rev-list` walks it, and
// `git diff-tree --stdin` says what each of its commits changed, a batch of
// commits at a time; its output is cut into commits, judged on the judges'
// threads.
#include "judges.h"
#include "modes.h"
#include "report.h"

#include "common/line_output.h"
#include "common/record_reader.h"
#include "git/commit_stream.h"
#include "git/process.h"

#include <cerrno>
#include <cstring>

namespace reformats {
namespace {

std::vector<std::string> WithPaths(std::vector<std::string> arguments, const Options &o) {
    arguments.emplace_back("--");
    arguments.insert(arguments.end(), o.paths.begin(), o.paths.end());
    return arguments;
}

// No revision can turn into an option here without --end-of-options:
// every argument of the walk that starts with a dash was read as git reads
// it (options.cpp), or stands after the user's own --end-of-options.
std::vector<std::string> RevListArguments(const Options &o, std::vector<std::string> options) {
    options.insert(options.end(), o.walk.begin(), o.walk.end());
    return WithPaths(options, o);
}

std::vector<std::string> LinesOf(const std::string &text) {
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        if (end > from)
            lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

// The commits that the revisions name as tips (not those after ^, before
// .. or after --not), for the paths that no commit of the range changes:
// git rev-parse names them, and git rev-list --no-walk keeps the commits
// among them, peeled from their tags, without the tags of trees and blobs
// that --all and --tags may name.
std::vector<std::string> PositiveTips(const Options &o) {
    std::vector<std::string> arguments{"rev-parse", "--revs-only", "--no-flags"};
    arguments.insert(arguments.end(), o.revisions.begin(), o.revisions.end());
    std::vector<std::string> named{"rev-list", "--no-walk"};
    for (const std::string &line : LinesOf(git::Run(arguments)))
        if (line[0] != '^')
            named.push_back(line);
    if (named.size() == 2)
        return {};
    named.emplace_back("--");
    return LinesOf(git::Run(named));
}

// A path that no commit of the range changes, and that no tip holds, is
// no file of the range: a mistyped path would otherwise say, wrongly,
// that nothing under it was reformatted.
bool PathsExist(const Options &o) {
    std::vector<std::string> tips;
    bool tipsRead = false;
    for (const std::string &path : o.paths) {
        Options one = o;
        one.paths = {path};
        if (!git::Run(RevListArguments(one, {"rev-list", "--max-count=1"})).empty())
            continue;
        if (!tipsRead)
            tips = PositiveTips(o);
        tipsRead = true;
        bool found = false;
        for (const std::string &tip : tips)
            found = found || !git::Run({"ls-tree", "--name-only", tip, "--", path}).empty();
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
bool NextBatch(git::Process &revList, kit::RecordReader &walk, git::CommitBatch &batch) {
    std::string id;
    while (batch.ids.size() < kCommitsPerDiffTree) {
        switch (kit::ReadRecord(walk, '\n', id)) {
        case kit::Record::Read: git::AddId(batch, id); break;
        case kit::Record::End: return !batch.ids.empty();
        case kit::Record::TooLong: git::Fail(revList, "git rev-list said what cannot be read");
        case kit::Record::Failed: {
            const int error = errno;
            git::Fail(revList, "read from git rev-list: " + std::string(std::strerror(error)));
        }
        }
    }
    return true;
}

// Walks the range and hands each commit to the judges, in the walk's
// order, then what git said; throws Trouble.
void JudgeTheWalk(const Options &o, Judges &judges) {
    git::Process revList = git::Start(RevListArguments(o, {"rev-list"}), git::kNoInput);
    kit::RecordReader walk(revList.output);
    git::CommitBatch batch;
    while (NextBatch(revList, walk, batch)) {
        git::CommitStream stream;
        git::StartCommitStream(stream, batch, o.paths);
        std::string fields;
        while (git::NextCommit(stream, fields))
            AddCommit(judges, std::string(), std::move(fields));
        AddSaid(judges, git::EndCommitStream(stream));
    }
    const std::string ended = git::Finish(revList);
    if (!ended.empty())
        git::Fail(revList, ended);
    AddSaid(judges, git::TakeSaid(revList));
}

} // namespace

int ReportRange(const Options &o, kit::LineOutput &output) {
    try {
        // git says why it is not (not a repository, one it may not read).
        git::Run({"rev-parse", "--git-dir"}, git::Failing::Quietly);
        if (!o.paths.empty() && !PathsExist(o))
            return kTrouble;
    } catch (const git::Trouble &trouble) {
        git::Tell(trouble);
        return kTrouble;
    }
    Judges judges;
    StartJudges(
        judges, o.judging, o.jobs,
        [&o](const std::string &, const git::Commit &commit, const CommitVerdict &verdict) {
            return ReportCommit(commit, verdict, o);
        },
        output);
    try {
        JudgeTheWalk(o, judges);
    } catch (const git::Trouble &trouble) {
        // Told where it stands, after the commits before it.
        AddTrouble(judges, trouble);
    }
    StopJudges(judges);
    return 0;
}

} // namespace reformats
