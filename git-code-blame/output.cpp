// SPDX-License-Identifier: MIT
#include "output.h"

#include "commits.h"

#include "edits/formatter_edits.h"
#include "git/process.h"
#include "git/quoting.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

namespace codeblame {
namespace {

using tokens::Unit;

// What a line of the final version is blamed on.
struct LineBlame {
    std::int32_t origin = -1;
    std::uint32_t line = 0;  // in the origin's version, from 1
    bool ignored = false;
};

// A run of final lines blamed on one origin, on lines that follow one
// another there: what git calls a blame entry.
struct Entry {
    std::int32_t origin;
    long line, originLine, count;  // from 0
};

// The units whose words clang-format writes after a namespace's brace.
std::vector<bool> NamespaceCommentWords(const Version &v) {
    const std::vector<Unit> &units = v.units.units;
    std::vector<bool> set(units.size(), false);
    for (std::size_t i = 1; i < units.size(); i++) {
        const Unit &u = units[i];
        if (u.kind != tokens::UnitKind::Word || !(u.flags & tokens::kStartsComment))
            continue;
        std::size_t brace = i - 1;
        if (brace > 0 && units[brace].kind == tokens::UnitKind::Token && tokens::TextOf(v.units, units[brace]) == ";")
            brace--;
        const Unit &b = units[brace];
        if (b.kind != tokens::UnitKind::Token || tokens::TextOf(v.units, b) != "}" || b.lastLine != u.line)
            continue;
        std::size_t end = i + 1;
        while (end < units.size() && units[end].kind == tokens::UnitKind::Word &&
               !(units[end].flags & tokens::kStartsComment))
            end++;
        std::vector<std::string_view> words;
        for (std::size_t k = i; k < end; k++)
            words.push_back(tokens::TextOf(v.units, units[k]));
        if (edits::IsNamespaceComment(words))
            for (std::size_t k = i; k < end; k++)
                set[k] = true;
    }
    return set;
}

// How little a unit claims its line: what the code says claims it (0);
// braces and semicolons (1) only where nothing else stands there; and the
// words of a namespace's closing comment (2) not even over the brace that
// they follow, as a formatter writes them after a brace that was there.
std::vector<int> ClaimRanks(const Version &v) {
    const std::vector<bool> namespaceWords = NamespaceCommentWords(v);
    std::vector<int> ranks(v.units.units.size(), 0);
    for (std::size_t i = 0; i < v.units.units.size(); i++) {
        const Unit &u = v.units.units[i];
        if (namespaceWords[i])
            ranks[i] = 2;
        else if (u.kind == tokens::UnitKind::Token && edits::IsFormatterPunctuation(tokens::TextOf(v.units, u)))
            ranks[i] = 1;
    }
    return ranks;
}

// The comment word that a line of a comment's markers alone belongs to,
// as formatters lay comments out: the first word after a line that opens
// the comment (`/*`), else the word before the line (` */`, ` *`); -1
// for a line of blanks, and for one that no word is beside.
std::int64_t CommentWordOf(const Version &v, std::size_t line) {
    const std::string_view text = LineOf(v, line);
    if (text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos)
        return -1;
    const std::vector<Unit> &units = v.units.units;
    const std::uint32_t next = UnitsFrom(v, line);
    const bool wordNext = next < units.size() && units[next].kind == tokens::UnitKind::Word;
    if (wordNext && (units[next].flags & tokens::kStartsComment) && text.find("/*") != std::string_view::npos)
        return next;
    if (next > 0 && units[next - 1].kind == tokens::UnitKind::Word)
        return next - 1;
    return wordNext ? next : -1;
}

bool ClaimsMore(const Scoreboard &board, const std::vector<int> &ranks, std::size_t unit, std::size_t than) {
    if (ranks[unit] != ranks[than])
        return ranks[unit] < ranks[than];
    return board.suspects[unit].order < board.suspects[than].order;
}

std::vector<LineBlame> BlameLines(const Scoreboard &board, bool formatterEdits) {
    const Version &v = board.final;
    const std::size_t lines = LineCount(v);
    std::vector<LineBlame> blamed(lines);
    const std::vector<int> ranks = formatterEdits ? std::vector<int>(v.units.units.size(), 0) : ClaimRanks(v);
    // For each line, the best unit that stands on it: the one that claims
    // it most, and among those the first found guilty (the newest commit's).
    std::vector<std::int64_t> best(lines, -1);
    for (std::size_t i = 0; i < v.units.units.size(); i++) {
        const Unit &u = v.units.units[i];
        if (board.suspects[i].origin < 0)
            continue;
        for (std::uint32_t line = u.line; line <= u.lastLine && line <= lines; line++) {
            std::int64_t &slot = best[line - 1];
            if (slot < 0 || ClaimsMore(board, ranks, i, static_cast<std::size_t>(slot)))
                slot = static_cast<std::int64_t>(i);
        }
    }
    for (std::size_t line = 0; line < lines; line++) {
        const std::int64_t unit = best[line];
        if (unit < 0)
            continue;
        const Suspected &s = board.suspects[static_cast<std::size_t>(unit)];
        const Unit &u = v.units.units[static_cast<std::size_t>(unit)];
        blamed[line] = {s.origin, s.line + static_cast<std::uint32_t>(line + 1 - u.line), s.ignored};
    }
    const std::size_t units = v.units.units.size();
    for (std::size_t i = 0; i < board.bareLines.size(); i++) {
        // A line of a comment's markers is the comment's, at its word's line.
        const std::size_t line = static_cast<std::size_t>(board.bareLines[i]);
        const std::int64_t word = CommentWordOf(v, line);
        const Suspected &own = board.suspects[units + i];
        const Suspected &s = word >= 0 && board.suspects[static_cast<std::size_t>(word)].origin >= 0
                                 ? board.suspects[static_cast<std::size_t>(word)]
                                 : own;
        blamed[line] = {s.origin, s.line, s.ignored};
    }
    return blamed;
}

std::vector<Entry> EntriesOf(const std::vector<LineBlame> &blamed, const std::vector<std::pair<long, long>> &ranges) {
    std::vector<Entry> entries;
    for (const auto &[from, to] : ranges) {
        for (long line = from; line < to; line++) {
            const LineBlame &b = blamed[static_cast<std::size_t>(line)];
            const long originLine = static_cast<long>(b.line) - 1;
            if (!entries.empty()) {
                Entry &last = entries.back();
                if (last.origin == b.origin && last.line + last.count == line &&
                    last.originLine + last.count == originLine) {
                    last.count++;
                    continue;
                }
            }
            entries.push_back({b.origin, line, originLine, 1});
        }
    }
    return entries;
}

// ---- What is said of commits --------------------------------------------

struct Shown {
    CommitInfo info;
    std::string date;  // the author's date, as the date mode writes it
    std::size_t abbreviated = 0;  // the digits of its shortest unique name
    bool detailsShown = false;
    bool manyPaths = false;  // blamed under more than one path
};

std::string LocalZone(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    const long minutes = local.tm_gmtoff / 60;
    char zone[32];
    std::snprintf(zone, sizeof zone, "%c%02ld%02ld", minutes < 0 ? '-' : '+', std::labs(minutes) / 60,
                  std::labs(minutes) % 60);
    return zone;
}

// The work tree's version, as git blame makes it a commit.
CommitInfo WorkTreeInfo(const std::string &path) {
    CommitInfo c;
    const std::time_t now = std::time(nullptr);
    c.author = {"Not Committed Yet", "<not.committed.yet>", static_cast<std::int64_t>(now), LocalZone(now)};
    c.committer = c.author;
    c.summary = "Version of " + path + " from " + path;
    return c;
}

// The date of the work tree's version in the date mode, as git writes
// it. git writes only the dates of commits, so a commit of that date is
// made in a repository of this run's own, which is thrown away after:
// the user's repository is never written to.
std::string WorkTreeDate(const Person &p, const std::string &mode) {
    const char *tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/git-code-blame-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr)
        throw git::Trouble("cannot make a folder in " + folder.substr(0, folder.rfind('/')) + ": " +
                           std::strerror(errno));
    std::string date;
    try {
        const std::string gitDir = "--git-dir=" + folder + "/repository";
        git::Run({"init", "-q", "--bare", "--object-format=sha1", folder + "/repository"});
        const std::string person = p.name + " " + p.mail + " " + std::to_string(p.time) + " " + p.zone;
        const std::string object = folder + "/commit";
        std::ofstream commit(object, std::ios::binary);
        // The empty tree, which every repository of SHA-1 knows.
        commit << "tree 4b825dc642cb6eb9a060e54bf8d69288fbee4904\nauthor " << person << "\ncommitter " << person
               << "\n\n-\n";
        commit.close();
        if (!commit)
            throw git::Trouble("cannot write " + object);
        const std::string id = git::Run({gitDir, "hash-object", "-t", "commit", "-w", object});
        date = git::Run({gitDir, "show", "-s", "--no-walk", "--date=" + mode, "--format=%ad", id.substr(0, id.size() - 1)});
    } catch (const git::Trouble &) {
        std::filesystem::remove_all(folder);
        throw;
    }
    std::filesystem::remove_all(folder);
    if (!date.empty() && date.back() == '\n')
        date.pop_back();
    return date;
}

// Maps the people through the repository's mailmap, as git blame does.
void MapPeople(std::map<std::string, Shown> &shown) {
    std::vector<std::string> arguments{"check-mailmap"};
    std::vector<Person *> people;
    for (auto &[id, s] : shown) {
        for (Person *p : {&s.info.author, &s.info.committer}) {
            if (p->mail == "(unknown)" || p->name == "Not Committed Yet")
                continue;
            arguments.push_back(p->name + " " + p->mail);
            people.push_back(p);
        }
    }
    if (people.empty())
        return;
    const std::string said = git::Run(arguments);
    std::size_t at = 0;
    for (Person *p : people) {
        const std::size_t end = said.find('\n', at);
        if (end == std::string::npos)
            break;
        const Person mapped = ReadPerson(said.substr(at, end - at) + " 0 +0000");
        p->name = mapped.name;
        p->mail = mapped.mail;
        at = end + 1;
    }
}

// The commits' shortest unique names, as git abbreviates them, and the
// authors' dates, as git log's --date writes them: one git show for all.
void ReadNamesAndDates(std::map<std::string, Shown> &shown, const std::string &mode, const std::string &workTree) {
    std::vector<std::string> arguments{"show", "-s", "--no-walk=unsorted", "--date=" + mode, "--format=%H %h %ad"};
    for (const auto &[id, s] : shown)
        if (id != workTree)
            arguments.push_back(id);
    if (arguments.size() > 5) {
        const std::string said = git::Run(arguments);
        for (std::size_t at = 0; at < said.size();) {
            const std::size_t end = std::min(said.find('\n', at), said.size());
            const std::string_view line = std::string_view(said).substr(at, end - at);
            at = end + 1;
            const std::size_t blank = line.find(' '), second = line.find(' ', blank + 1);
            if (second == std::string_view::npos)
                continue;
            const auto found = shown.find(std::string(line.substr(0, blank)));
            if (found == shown.end())
                continue;
            found->second.abbreviated = second - blank - 1;
            found->second.date = std::string(line.substr(second + 1));
        }
    }
    const auto tree = shown.find(workTree);
    if (tree != shown.end())
        tree->second.date = WorkTreeDate(tree->second.info.author, mode);
}

// The width that git blame pads dates to, by their mode.
std::size_t DateWidth(const std::string &mode) {
    const std::string base = mode.substr(0, mode.find("-local"));
    if (base == "rfc" || base == "rfc2822")
        return 31;
    if (base == "iso-strict" || base == "iso8601-strict")
        return 25;
    if (base == "raw")
        return 16;
    if (base == "unix" || base == "short")
        return 10;
    if (base == "relative")
        return 22;
    if (base == "human")
        return 16;
    if (base == "default" || base == "normal" || base == "local")
        return 30;
    if (base.rfind("format:", 0) == 0 || base.rfind("format", 0) == 0) {
        // The width of the first second of 1970, as git works it out.
        const std::size_t colon = mode.find(':');
        const std::string format = colon == std::string::npos ? "" : mode.substr(colon + 1);
        const std::time_t zero = 0;
        std::tm t{};
        gmtime_r(&zero, &t);
        char text[256];
        return std::strftime(text, sizeof text, format.c_str(), &t);
    }
    return 25;  // iso, iso8601
}

// How many columns a name takes on a terminal: a character each, two for
// the wide ones of East Asian scripts.
std::size_t Width(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::uint32_t code = c;
        std::size_t length = 1;
        if (c >= 0xf0 && i + 3 < text.size() + 1) {
            code = (c & 0x07u) << 18;
            length = 4;
        } else if (c >= 0xe0) {
            code = (c & 0x0fu) << 12;
            length = 3;
        } else if (c >= 0xc0) {
            code = (c & 0x1fu) << 6;
            length = 2;
        }
        for (std::size_t k = 1; k < length && i + k < text.size(); k++)
            code |= (static_cast<unsigned char>(text[i + k]) & 0x3fu) << (6 * (length - 1 - k));
        const bool wide = (code >= 0x1100 && code <= 0x115f) || (code >= 0x2e80 && code <= 0xa4cf) ||
                          (code >= 0xac00 && code <= 0xd7a3) || (code >= 0xf900 && code <= 0xfaff) ||
                          (code >= 0xfe30 && code <= 0xfe4f) || (code >= 0xff00 && code <= 0xff60) ||
                          (code >= 0xffe0 && code <= 0xffe6) || (code >= 0x20000 && code <= 0x3fffd);
        width += wide ? 2 : 1;
        i += length;
    }
    return width;
}

std::size_t Digits(long n) {
    std::size_t digits = 1;
    while (n >= 10) {
        n /= 10;
        digits++;
    }
    return digits;
}

// ---- Writing ------------------------------------------------------------

struct Writing {
    const OutputSetup &setup;
    const Scoreboard &board;
    kit::LineOutput &output;
    std::map<std::string, Shown> shown;
    std::string workTree;
    std::size_t abbrev = 8;
    std::size_t longestFile = 0, longestAuthor = 0, originDigits = 1, finalDigits = 1;
    bool showName = false;
};

const Origin &OriginAt(const Writing &w, std::int32_t o) { return w.board.origins[static_cast<std::size_t>(o)]; }

std::string FinalLine(const Writing &w, long line) {
    std::string text(LineOf(w.board.final, static_cast<std::size_t>(line)));
    if (text.empty() || text.back() != '\n')
        text.push_back('\n');
    return text;
}

std::string QuotedPath(const Writing &w, const std::string &path) {
    return git::QuotePath(path, w.setup.quoteHighBytes);
}

std::string FilenameInfo(const Writing &w, const Origin &o) {
    std::string lines;
    if (o.previous >= 0) {
        const Origin &p = OriginAt(w, o.previous);
        lines += "previous " + p.commit + " " + QuotedPath(w, p.path) + "\n";
    }
    return lines + "filename " + QuotedPath(w, o.path) + "\n";
}

std::string Details(const Writing &w, const Origin &o) {
    const CommitInfo &c = w.shown.at(o.commit).info;
    std::string lines = "author " + c.author.name + "\nauthor-mail " + c.author.mail + "\nauthor-time " +
                        std::to_string(c.author.time) + "\nauthor-tz " + c.author.zone + "\ncommitter " +
                        c.committer.name + "\ncommitter-mail " + c.committer.mail + "\ncommitter-time " +
                        std::to_string(c.committer.time) + "\ncommitter-tz " + c.committer.zone + "\nsummary " +
                        c.summary + "\n";
    if (o.boundary)
        lines += "boundary\n";
    return lines;
}

// The details of a commit the first time it is shown (every time where
// `repeat`), and then its file's where they are new or its paths many.
std::string PorcelainDetails(Writing &w, const Origin &o, bool repeat) {
    Shown &s = w.shown.at(o.commit);
    const bool first = !s.detailsShown || repeat;
    s.detailsShown = true;
    if (first)
        return Details(w, o) + FilenameInfo(w, o);
    return s.manyPaths ? FilenameInfo(w, o) : std::string();
}

void WritePorcelain(Writing &w, const Entry &e) {
    const Origin &o = OriginAt(w, e.origin);
    const bool repeat = w.setup.options.linePorcelain;
    std::string text = o.commit + " " + std::to_string(e.originLine + 1) + " " + std::to_string(e.line + 1) + " " +
                       std::to_string(e.count) + "\n" + PorcelainDetails(w, o, repeat);
    for (long k = 0; k < e.count; k++) {
        if (k > 0) {
            text += o.commit + " " + std::to_string(e.originLine + 1 + k) + " " + std::to_string(e.line + 1 + k) + "\n";
            if (repeat)
                text += PorcelainDetails(w, o, true);
        }
        text += "\t" + FinalLine(w, e.line + k);
    }
    kit::WriteLine(w.output, text);
}

std::string Padded(std::string text, std::size_t width, bool left) {
    const std::size_t have = Width(text);
    if (have >= width)
        return text;
    return left ? text + std::string(width - have, ' ') : std::string(width - have, ' ') + text;
}

std::string RightAligned(long n, std::size_t width) { return Padded(std::to_string(n), width, false); }

void WriteOther(Writing &w, const Entry &e, const std::vector<LineBlame> &blamed) {
    const Options &opt = w.setup.options;
    const Origin &o = OriginAt(w, e.origin);
    const Shown &s = w.shown.at(o.commit);
    for (long k = 0; k < e.count; k++) {
        std::string line;
        std::size_t length = opt.longNames ? w.setup.hexDigits : w.abbrev;
        std::string hex = o.commit;
        if (o.boundary) {
            if (opt.blankBoundary) {
                hex = std::string(hex.size(), ' ');
            } else {
                length--;
                line += '^';
            }
        }
        if (w.setup.markUnblamable && o.ignored) {
            length--;
            line += '*';
        }
        if (w.setup.markIgnored && blamed[static_cast<std::size_t>(e.line + k)].ignored) {
            length--;
            line += '?';
        }
        line += hex.substr(0, length);
        if (w.showName)
            line += " " + Padded(o.path, w.longestFile, true).substr(0, std::max(w.longestFile, o.path.size()));
        if (opt.showNumber)
            line += " " + RightAligned(e.originLine + 1 + k, w.originDigits);
        if (!opt.noAuthor) {
            const std::string &name = opt.showEmail ? s.info.author.mail : s.info.author.name;
            const std::string date = opt.rawTime ? std::to_string(s.info.author.time) + " " + s.info.author.zone
                                                 : Padded(s.date, DateWidth(w.setup.dateMode), true);
            line += " (" + name + std::string(w.longestAuthor - std::min(w.longestAuthor, Width(name)), ' ') + " " +
                    Padded(date, 10, false);
        }
        line += " " + RightAligned(e.line + 1 + k, w.finalDigits) + ") " + FinalLine(w, e.line + k);
        kit::WriteLine(w.output, line);
    }
}

// Reads what is said of every commit shown, and works out the columns.
void Prepare(Writing &w, const std::vector<Entry> &entries, git::ObjectReader &objects) {
    std::map<std::string, std::set<std::string>> paths;
    for (const Entry &e : entries) {
        const Origin &o = OriginAt(w, e.origin);
        paths[o.commit].insert(o.path);
        if (w.shown.count(o.commit))
            continue;
        Shown s;
        s.info = o.commit == w.workTree ? WorkTreeInfo(w.setup.path) : ReadCommitInfo(objects, o.commit);
        w.shown.emplace(o.commit, std::move(s));
    }
    for (const auto &[commit, names] : paths)
        w.shown.at(commit).manyPaths = names.size() > 1;
    MapPeople(w.shown);
    const Options &opt = w.setup.options;
    if (opt.porcelain || opt.incremental)
        return;
    ReadNamesAndDates(w.shown, w.setup.dateMode, w.workTree);
    long longestOrigin = 0, longestFinal = 0;
    std::vector<std::string> ids;
    for (const Entry &e : entries) {
        const Origin &o = OriginAt(w, e.origin);
        w.showName = w.showName || opt.showName || o.path != w.setup.path;
        w.longestFile = std::max(w.longestFile, o.path.size());
        const Shown &s = w.shown.at(o.commit);
        w.longestAuthor = std::max(w.longestAuthor, Width(opt.showEmail ? s.info.author.mail : s.info.author.name));
        longestOrigin = std::max(longestOrigin, e.originLine + e.count);
        longestFinal = std::max(longestFinal, e.line + e.count);
    }
    w.originDigits = Digits(longestOrigin);
    w.finalDigits = Digits(longestFinal);
    if (opt.abbrev > 0) {
        w.abbrev = static_cast<std::size_t>(opt.abbrev) < w.setup.hexDigits ? static_cast<std::size_t>(opt.abbrev) + 1
                                                                             : w.setup.hexDigits;
        return;
    }
    if (opt.abbrev == 0) {
        w.abbrev = w.setup.hexDigits;
        return;
    }
    // As git works it out: the longest unique abbreviation of the commits
    // shown, and one more for the boundary's caret.
    std::size_t longest = 7;
    for (const auto &[id, s] : w.shown)
        longest = std::max(longest, s.abbreviated);
    w.abbrev = longest + 1;
}

// --incremental: the entries in the order in which their commits were
// found guilty, each with the commit's details the first time.
void WriteIncremental(Writing &w, std::vector<Entry> entries) {
    std::map<std::int32_t, std::uint64_t> found;  // by origin: when it was first found guilty
    for (std::size_t i = 0; i < w.board.suspects.size(); i++) {
        const Suspected &s = w.board.suspects[i];
        auto [at, added] = found.emplace(s.origin, s.order);
        if (!added)
            at->second = std::min(at->second, s.order);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry &a, const Entry &b) { return found[a.origin] < found[b.origin]; });
    for (const Entry &e : entries) {
        const Origin &o = OriginAt(w, e.origin);
        Shown &s = w.shown.at(o.commit);
        std::string text = o.commit + " " + std::to_string(e.originLine + 1) + " " + std::to_string(e.line + 1) + " " +
                           std::to_string(e.count) + "\n";
        if (!s.detailsShown)
            text += Details(w, o);
        s.detailsShown = true;
        text += FilenameInfo(w, o);
        kit::WriteLine(w.output, text);
    }
}

} // namespace

void WriteBlame(const OutputSetup &setup, const Scoreboard &board, git::ObjectReader &objects,
                kit::LineOutput &output) {
    Writing w{setup, board, output, {}, WorkTreeId(setup.hexDigits)};
    const std::vector<LineBlame> blamed = BlameLines(board, setup.options.formatterEdits);
    const std::vector<Entry> entries = EntriesOf(blamed, setup.lines);
    Prepare(w, entries, objects);
    if (setup.options.incremental)
        return WriteIncremental(w, entries);
    for (const Entry &e : entries) {
        if (setup.options.porcelain)
            WritePorcelain(w, e);
        else
            WriteOther(w, e, blamed);
    }
}

} // namespace codeblame
