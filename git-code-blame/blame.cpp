// SPDX-License-Identifier: MIT
#include "blame.h"

#include "commits.h"
#include "passing.h"

#include <algorithm>
#include <list>
#include <set>
#include <utility>

namespace codeblame {
namespace {

// The versions read last, by their blobs: a version is read once as a
// child and again as its child's parent, and no more are kept than a few,
// so that memory follows the file's size, not the history's length.
constexpr std::size_t kVersionsKept = 16;

struct VersionCache {
    std::list<std::pair<std::string, std::shared_ptr<Version>>> recent;
};

struct Blaming {
    const BlameSetup &setup;
    git::ObjectReader &objects;
    Scoreboard &board;
    VersionCache versions;
    std::map<std::string, CommitInfo> commits;
    std::vector<std::unique_ptr<HistoryStream>> streams;
    std::vector<std::int32_t> waiting;  // by stream: the origin that its first commit takes over
    std::vector<bool> begun;
};

// The version of a blob, read where it is not among those read last; from
// `like`, where given, a version that it likely shares most bytes with.
std::shared_ptr<Version> VersionOf(Blaming &b, const std::string &blob, const Version *like = nullptr) {
    auto &recent = b.versions.recent;
    for (auto it = recent.begin(); it != recent.end(); ++it) {
        if (it->first == blob) {
            recent.splice(recent.begin(), recent, it);
            return it->second;
        }
    }
    std::string bytes;
    const git::ObjectHeader header = git::ReadWholeObject(b.objects, blob, bytes);
    if (!header.found)
        throw git::Trouble("object " + blob + " is missing or corrupt", git::TakeSaid(b.objects));
    auto version = std::make_shared<Version>();
    ReadVersion(std::move(bytes), b.setup.dialect, *version, like);
    recent.emplace_front(blob, version);
    if (recent.size() > kVersionsKept)
        recent.pop_back();
    return version;
}

const CommitInfo &InfoOf(Blaming &b, const std::string &id) {
    auto found = b.commits.find(id);
    if (found == b.commits.end())
        found = b.commits.emplace(id, ReadCommitInfo(b.objects, id)).first;
    return found->second;
}

std::int32_t OriginOf(Blaming &b, const std::string &commit, const std::string &path, const std::string &blob) {
    const auto key = std::make_pair(commit, path);
    const auto found = b.board.originOf.find(key);
    if (found != b.board.originOf.end())
        return found->second;
    Origin o;
    o.commit = commit;
    o.path = path;
    o.blob = blob;
    b.board.origins.push_back(std::move(o));
    const std::int32_t index = static_cast<std::int32_t>(b.board.origins.size() - 1);
    b.board.originOf.emplace(key, index);
    return index;
}

bool IsUnit(const Scoreboard &board, std::int32_t suspect) {
    return static_cast<std::size_t>(suspect) < board.final.units.units.size();
}

// Passes what `from` is suspected of to `to`, where `passing` says that
// it came from there (every thing, where `passing` is null: the same
// blob); keeps the rest.
void PassTo(Blaming &b, std::int32_t from, std::int32_t to, const Passing *passing, bool guessed) {
    std::vector<std::int32_t> kept;
    std::vector<std::int32_t> &pending = b.board.origins[static_cast<std::size_t>(from)].pending;
    for (const std::int32_t s : pending) {
        Suspected &suspected = b.board.suspects[static_cast<std::size_t>(s)];
        std::int32_t at = suspected.at;
        if (passing != nullptr) {
            const std::vector<std::int32_t> &map = IsUnit(b.board, s) ? passing->unitFrom : passing->lineFrom;
            at = map[static_cast<std::size_t>(suspected.at)];
        }
        if (at == kNew) {
            kept.push_back(s);
            continue;
        }
        suspected.origin = to;
        suspected.at = at;
        suspected.ignored = suspected.ignored || guessed;
        b.board.origins[static_cast<std::size_t>(to)].pending.push_back(s);
    }
    b.board.origins[static_cast<std::size_t>(from)].pending = std::move(kept);
}

// Passes by comparing the versions of the two origins; `previous` is the
// origin that the output names as the one compared with.
void PassByVersions(Blaming &b, std::int32_t from, std::int32_t to, const Version &child, bool guess,
                    std::int32_t previous) {
    const std::shared_ptr<Version> parent = VersionOf(b, b.board.origins[static_cast<std::size_t>(to)].blob, &child);
    Passing passing;
    MapVersions(*parent, child, b.setup.rules, passing);
    PassTo(b, from, to, &passing, false);
    if (guess && !b.board.origins[static_cast<std::size_t>(from)].pending.empty()) {
        GuessPastIgnored(*parent, passing);
        PassTo(b, from, to, &passing, true);
    }
    Origin &o = b.board.origins[static_cast<std::size_t>(from)];
    if (o.previous < 0)
        o.previous = previous;
}

// What an origin is still suspected of, it made.
void TakeGuilt(Blaming &b, std::int32_t origin, const Version &version) {
    Origin &o = b.board.origins[static_cast<std::size_t>(origin)];
    if (o.pending.empty())
        return;
    std::vector<std::int32_t> found = std::move(o.pending);
    o.pending.clear();
    std::sort(found.begin(), found.end());
    for (const std::int32_t s : found) {
        Suspected &suspected = b.board.suspects[static_cast<std::size_t>(s)];
        suspected.guilty = true;
        suspected.origin = origin;
        suspected.order = ++b.board.guiltyFound;
        suspected.line = IsUnit(b.board, s)
                             ? version.units.units[static_cast<std::size_t>(suspected.at)].line
                             : static_cast<std::uint32_t>(suspected.at) + 1;
    }
}

void StartStream(Blaming &b, const std::string &from, const std::string &path, std::int32_t waiting) {
    auto stream = std::make_unique<HistoryStream>();
    StartHistory(*stream, {from}, path, b.setup.walking);
    b.streams.push_back(std::move(stream));
    b.waiting.push_back(waiting);
    b.begun.push_back(false);
}

bool Exists(Blaming &b, const std::string &id) { return git::LookUpObject(b.objects, id).found; }

// Where the file came into being in `commit`: a rename from a parent,
// whose history is then read too; false where it was added.
bool PassThroughRename(Blaming &b, std::int32_t origin, const HistoryCommit &commit, const Version &child) {
    const std::string path = b.board.origins[static_cast<std::size_t>(origin)].path;
    for (const std::string &parent : InfoOf(b, commit.id).parents) {
        if (!Exists(b, parent))
            continue;
        std::string oldPath, oldBlob;
        if (!FindRename(parent, commit.id, path, oldPath, oldBlob))
            continue;
        const std::int32_t to = OriginOf(b, parent, oldPath, oldBlob);
        PassByVersions(b, origin, to, child, false, to);
        StartStream(b, parent, oldPath, to);
        return true;
    }
    return false;
}

// A commit with no parent to pass blame to: a root, or a commit whose
// parents a shallow clone lacks.
bool IsBoundary(Blaming &b, const std::string &id) {
    if (b.setup.root)
        return false;
    for (const std::string &parent : InfoOf(b, id).parents)
        if (Exists(b, parent))
            return false;
    return true;
}

// The commit's own parent where history names the one that last changed
// the file before it: git blame names the version in the commit's own
// parent as the previous one, though that parent left the file alone.
std::string OwnParent(Blaming &b, const HistoryCommit &commit, std::size_t i) {
    const std::vector<std::string> &own = InfoOf(b, commit.id).parents;
    return own.size() == commit.parents.size() ? own[i] : commit.parents[i];
}

void Process(Blaming &b, std::int32_t origin, const HistoryCommit &commit) {
    const std::shared_ptr<Version> child = VersionOf(b, commit.blob);
    const std::string path = b.board.origins[static_cast<std::size_t>(origin)].path;
    for (std::size_t i = 0; i < commit.parents.size() && i < commit.parentBlobs.size(); i++) {
        if (commit.parentBlobs[i] == commit.blob) {
            PassTo(b, origin, OriginOf(b, commit.parents[i], path, commit.blob), nullptr, false);
            return;
        }
    }
    const bool ignored = b.setup.ignored.count(commit.id) != 0;
    b.board.origins[static_cast<std::size_t>(origin)].ignored = ignored;
    bool any = false;
    for (std::size_t i = 0; i < commit.parents.size() && i < commit.parentBlobs.size(); i++) {
        if (commit.parentBlobs[i].empty() || b.board.origins[static_cast<std::size_t>(origin)].pending.empty())
            continue;
        any = true;
        PassByVersions(b, origin, OriginOf(b, commit.parents[i], path, commit.parentBlobs[i]), *child, ignored,
                       OriginOf(b, OwnParent(b, commit, i), path, commit.parentBlobs[i]));
    }
    if (!any && !b.board.origins[static_cast<std::size_t>(origin)].pending.empty())
        PassThroughRename(b, origin, commit, *child);
    if (!b.board.origins[static_cast<std::size_t>(origin)].pending.empty()) {
        b.board.origins[static_cast<std::size_t>(origin)].boundary = IsBoundary(b, commit.id);
        TakeGuilt(b, origin, *child);
    }
}

// The paths of the origins still suspected of something.
std::set<std::string> PendingPaths(const Scoreboard &board) {
    std::set<std::string> paths;
    for (const Origin &o : board.origins)
        if (!o.pending.empty())
            paths.insert(o.path);
    return paths;
}

// A stream of a path that no origin still suspected of something has is of
// no more use: what a commit of that path passes on comes from one such
// origin, and a rename from it starts a stream of its own. Its git log,
// which may walk the rest of the history to find nothing, is stopped.
void StopIdleStreams(Blaming &b, const std::set<std::string> &pending) {
    for (const std::unique_ptr<HistoryStream> &stream : b.streams)
        if (!stream->ended && pending.count(stream->path) == 0)
            StopHistory(*stream);
}

// The stream whose next commit is the newest, or -1 where every one ended.
std::int32_t NextStream(Blaming &b) {
    std::int32_t best = -1;
    for (std::size_t i = 0; i < b.streams.size(); i++) {
        if (!PeekHistory(*b.streams[i]))
            continue;
        if (best < 0 || b.streams[i]->next.time > b.streams[static_cast<std::size_t>(best)]->next.time)
            best = static_cast<std::int32_t>(i);
    }
    return best;
}

// The stream's first commit takes over from the origin that waited for
// it: the same file, or, where the walk began past it, its ancestor's.
void Begin(Blaming &b, std::size_t stream, const HistoryCommit &commit) {
    b.begun[stream] = true;
    const std::int32_t waiting = b.waiting[stream];
    const std::int32_t to = OriginOf(b, commit.id, b.streams[stream]->path, commit.blob);
    if (waiting == to || waiting < 0)
        return;
    const Origin &w = b.board.origins[static_cast<std::size_t>(waiting)];
    if (w.blob == commit.blob) {
        PassTo(b, waiting, to, nullptr, false);
        return;
    }
    const std::shared_ptr<Version> child = VersionOf(b, w.blob);
    PassByVersions(b, waiting, to, *child, false, to);
    TakeGuilt(b, waiting, *child);
}

bool Shown(const std::vector<std::pair<long, long>> &lines, std::uint32_t from, std::uint32_t to) {
    for (const auto &[first, end] : lines)
        if (static_cast<long>(from) <= end && first < static_cast<long>(to))
            return true;
    return false;
}

// Sets up what the final version is suspected of: each unit, and each
// line on which no unit stands, on the lines to show.
void SuspectFinal(Scoreboard &board, std::int32_t origin, const std::vector<std::pair<long, long>> &lines) {
    const tokens::Units &units = board.final.units;
    std::vector<bool> covered(LineCount(board.final), false);
    for (const tokens::Unit &u : units.units)
        for (std::uint32_t line = u.line; line <= u.lastLine && line <= covered.size(); line++)
            covered[line - 1] = true;
    board.suspects.assign(units.units.size(), Suspected{});
    for (std::size_t i = 0; i < units.units.size(); i++)
        board.suspects[i].at = static_cast<std::int32_t>(i);
    for (std::size_t line = 0; line < covered.size(); line++) {
        if (covered[line])
            continue;
        board.bareLines.push_back(static_cast<std::int32_t>(line));
        Suspected s;
        s.at = static_cast<std::int32_t>(line);
        board.suspects.push_back(s);
    }
    for (std::size_t i = 0; i < board.suspects.size(); i++) {
        // Lines from 1 for units, and the unit's lines, [line - 1, lastLine).
        const bool unit = i < units.units.size();
        const std::uint32_t from = unit ? units.units[i].line : static_cast<std::uint32_t>(board.suspects[i].at) + 1;
        const std::uint32_t to = unit ? units.units[i].lastLine : from;
        if (!Shown(lines, from, to))
            continue;
        board.suspects[i].origin = origin;
        board.origins[static_cast<std::size_t>(origin)].pending.push_back(static_cast<std::int32_t>(i));
    }
}

} // namespace

std::string WorkTreeId(std::size_t hexDigits) { return std::string(hexDigits, '0'); }

void AssignBlame(const BlameSetup &setup, git::ObjectReader &objects, Scoreboard &board) {
    Blaming b{setup, objects, board, {}, {}, {}, {}, {}};
    ReadVersion(setup.finalBytes, setup.dialect, board.final);
    if (setup.start.empty()) {
        // The work tree's version: compared with HEAD's, as a commit of
        // its own whose parent HEAD is.
        const std::int32_t tree = OriginOf(b, WorkTreeId(setup.hexDigits), setup.path, "");
        SuspectFinal(board, tree, setup.lines);
        const git::ObjectHeader head = setup.workTreeParent.empty()
                                           ? git::ObjectHeader{}
                                           : git::LookUpObject(objects, setup.workTreeParent + ":" + setup.path);
        std::string path = setup.path, blob = head.id;
        // A file that HEAD lacks may be one renamed in the index, as git
        // blame finds it there.
        if ((head.found && head.type == "blob") ||
            (!setup.workTreeParent.empty() && FindRename(setup.workTreeParent, "", setup.path, path, blob))) {
            const std::int32_t to = OriginOf(b, setup.workTreeParent, path, blob);
            PassByVersions(b, tree, to, board.final, false, to);
            StartStream(b, setup.workTreeParent, path, to);
        }
        TakeGuilt(b, tree, board.final);
    } else {
        const git::ObjectHeader start = git::LookUpObject(objects, setup.start + ":" + setup.path);
        const std::int32_t origin = OriginOf(b, setup.start, setup.path, start.id);
        SuspectFinal(board, origin, setup.lines);
        StartStream(b, setup.start, setup.path, origin);
    }
    for (std::set<std::string> pending = PendingPaths(board); !pending.empty(); pending = PendingPaths(board)) {
        StopIdleStreams(b, pending);
        const std::int32_t next = NextStream(b);
        if (next < 0)
            break;
        const std::size_t s = static_cast<std::size_t>(next);
        const HistoryCommit commit = TakeHistory(*b.streams[s]);
        if (!b.begun[s])
            Begin(b, s, commit);
        const auto origin = board.originOf.find({commit.id, b.streams[s]->path});
        if (origin != board.originOf.end() && !board.origins[static_cast<std::size_t>(origin->second)].pending.empty())
            Process(b, origin->second, commit);
    }
    for (const std::unique_ptr<HistoryStream> &stream : b.streams)
        StopHistory(*stream);
    // What no commit took: the walk's ends.
    for (std::size_t o = 0; o < board.origins.size(); o++) {
        if (board.origins[o].pending.empty())
            continue;
        const std::shared_ptr<Version> version = VersionOf(b, board.origins[o].blob);
        board.origins[o].boundary = true;
        TakeGuilt(b, static_cast<std::int32_t>(o), *version);
    }
}

} // namespace codeblame
