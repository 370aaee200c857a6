// SPDX-License-Identifier: MIT
#include "verdict.h"

#include "side_windows.h"

#include "codeprint/md5.h"
#include "edits/formatter_edits.h"
#include "git/file_kinds.h"
#include "tokens/token_and_word_texts.h"
#include "tokens/units.h"

#include <algorithm>
#include <cstring>

namespace reformats {
namespace {

using git::EntryKind;
using git::SourceName;

struct Side {
    unsigned char tokens[16] = {}; // the digests of its --tokens text and of its comments' words
    unsigned char words[16] = {};
    bool kept = false; // its bytes are in the buffer given
};

struct SideReading {
    tokens::TokenAndWordTexts texts;
    codeprint::MD5_CTX tokens, words;
    Reading &reading;
    std::string *bytes; // where its bytes are kept, or null
};

void Digest(SideReading &s, tokens::TextsOut end) {
    codeprint::MD5Update(&s.tokens, s.reading.rendered.data(),
                         static_cast<std::uint32_t>(end.tokens - s.reading.rendered.data()));
    codeprint::MD5Update(&s.words, s.reading.words.data(),
                         static_cast<std::uint32_t>(end.words - s.reading.words.data()));
}

tokens::TextsOut Buffers(Reading &r) { return {r.rendered.data(), r.words.data()}; }

void TakePiece(void *context, const unsigned char *bytes, std::size_t n) {
    SideReading &s = *static_cast<SideReading *>(context);
    if (s.bytes)
        s.bytes->append(reinterpret_cast<const char *>(bytes), n);
    Digest(s, tokens::NormalizeTokensAndWords(s.texts, bytes, n, Buffers(s.reading)));
}

// Opens a file's object, which must be a blob.
git::ObjectHeader OpenBlob(Reading &r, const std::string &id) {
    const git::ObjectHeader header = git::OpenObject(r.objects, id);
    // cat-file calls a corrupt object missing, after saying what is wrong.
    if (!header.found)
        throw git::Trouble("object " + id + " is missing or corrupt", git::TakeSaid(r.objects));
    if (header.type != "blob")
        throw git::Trouble("object " + id + " is a " + header.type + ", not a file", git::TakeSaid(r.objects));
    return header;
}

// Reads one side of a file: the digests of its tokens and of its
// comments' words and, where `keep` and it is small enough, its bytes.
Side ReadSide(Reading &r, const std::string &id, tokens::Dialect dialect, bool keep, std::string &bytes) {
    const git::ObjectHeader header = OpenBlob(r, id);
    Side side;
    side.kept = keep && header.size <= kMostKept;
    bytes.clear();
    if (side.kept)
        bytes.reserve(static_cast<std::size_t>(header.size));
    const std::size_t piece = sizeof r.objects.buffer;
    if (r.rendered.size() < tokens::TokenTextCapacity(piece))
        r.rendered.resize(tokens::TokenTextCapacity(piece));
    if (r.words.size() < tokens::WordTextCapacity(piece))
        r.words.resize(tokens::WordTextCapacity(piece));
    SideReading s{tokens::StartTokenAndWordTexts(dialect), {}, {}, r, side.kept ? &bytes : nullptr};
    codeprint::MD5Init(&s.tokens);
    codeprint::MD5Init(&s.words);
    git::ReadObject(r.objects, header.size, TakePiece, &s);
    Digest(s, tokens::FinishTokensAndWords(s.texts, Buffers(r)));
    codeprint::MD5Final(side.tokens, &s.tokens);
    codeprint::MD5Final(side.words, &s.words);
    return side;
}

std::uint64_t SizeOf(Reading &r, const std::string &id) {
    const git::ObjectHeader header = git::LookUpObject(r.objects, id);
    if (!header.found)
        throw git::Trouble("object " + id + " is missing or corrupt", git::TakeSaid(r.objects));
    return header.size;
}

// Git calls a file binary when a NUL stands among its first 8000 bytes.
constexpr std::uint64_t kBinaryProbe = 8000;

struct BinaryProbe {
    std::uint64_t seen = 0;
    bool binary = false;
};

void ProbePiece(void *context, const unsigned char *bytes, std::size_t n) {
    BinaryProbe &p = *static_cast<BinaryProbe *>(context);
    if (p.seen < kBinaryProbe) {
        const std::size_t probed = static_cast<std::size_t>(std::min<std::uint64_t>(n, kBinaryProbe - p.seen));
        p.binary = p.binary || std::memchr(bytes, '\0', probed) != nullptr;
    }
    p.seen += n;
}

bool IsBinary(Reading &r, const std::string &id) {
    const git::ObjectHeader header = OpenBlob(r, id);
    BinaryProbe probe;
    git::ReadObject(r.objects, header.size, ProbePiece, &probe);
    return probe.binary;
}

// A commit whose parents git does not give is a root, or stands at a
// shallow clone's boundary, where its object still names its parents.
bool NamesParents(Reading &r, const std::string &id) {
    std::string bytes;
    const git::ObjectHeader header = git::ReadWholeObject(r.objects, id, bytes);
    if (!header.found)
        throw git::Trouble("commit " + id + " is missing or corrupt", git::TakeSaid(r.objects));
    const std::size_t headerEnd = std::min(bytes.find("\n\n"), bytes.size());
    for (std::size_t line = 0; line < headerEnd;) {
        if (bytes.compare(line, 7, "parent ") == 0)
            return true;
        const std::size_t next = bytes.find('\n', line);
        if (next == std::string::npos)
            break;
        line = next + 1;
    }
    return false;
}

std::string PathOf(const git::Change &change) {
    return change.status == 'R' || change.status == 'C' ? change.oldPath + " -> " + change.newPath : change.newPath;
}

std::string KindWord(EntryKind kind) {
    switch (kind) {
    case EntryKind::Symlink: return "symlink";
    case EntryKind::Submodule: return "submodule";
    case EntryKind::File: return "file";
    default: return "entry";
    }
}

// What is known of the commit being judged, worked out once it is needed.
struct CommitReading {
    const git::Commit &commit;
    const Judging &judging;
    Reading &reading;
    int headersAreCxx = -1; // -1 until the tree has been read
};

// How a path of the commit is read: by its ending, or, for a name of no
// ending, as a header where the attributes say diff=cpp.
SourceName NameKind(CommitReading &c, const std::string &path) {
    const SourceName kind = git::SourceNameOf(path);
    if (kind != SourceName::None || !git::HasNoEnding(path))
        return kind;
    return git::ValueOf(c.reading.attributes, path) == "cpp" ? SourceName::Header : SourceName::None;
}

tokens::Dialect DialectFor(CommitReading &c, const std::string &path) {
    if (c.judging.dialectSet)
        return c.judging.dialect;
    switch (NameKind(c, path)) {
    case SourceName::C: return tokens::Dialect::C;
    case SourceName::Header:
        if (c.headersAreCxx < 0)
            c.headersAreCxx = git::TreeHoldsCxx(c.reading.language, c.reading.objects, c.commit.tree) ? 1 : 0;
        return c.headersAreCxx ? tokens::Dialect::Cxx : tokens::Dialect::C;
    default: return tokens::Dialect::Cxx;
    }
}

// What a change is by its names and modes alone.
enum class ByName {
    PassedOver, // a symlink or a submodule
    Settings,   // a formatter's settings
    Stops,      // it keeps the commit from being a reformat
    SameBytes,  // a C or C++ file renamed, or its mode changed, its bytes the same
    Compare,    // a C or C++ file whose bytes changed: its tokens decide
    Probe,      // a file of another name: passed over where binary, else it stops
};

ByName JudgeByName(CommitReading &c, const git::Change &change, std::string &said) {
    const EntryKind before = git::KindOfMode(change.oldMode), after = git::KindOfMode(change.newMode);
    const bool sourceBefore = before != EntryKind::None && NameKind(c, change.oldPath) != SourceName::None;
    const bool sourceAfter = after != EntryKind::None && NameKind(c, change.newPath) != SourceName::None;
    if (before != EntryKind::File && after != EntryKind::File) {
        said = KindWord(before == EntryKind::None ? after : before) + ", passed over";
        return ByName::PassedOver;
    }
    if (before == EntryKind::File && after == EntryKind::File && sourceBefore && sourceAfter) {
        if (change.oldId == change.newId)
            return ByName::SameBytes;
        return ByName::Compare;
    }
    if (sourceBefore || sourceAfter) {
        if (before == EntryKind::None)
            said = "added";
        else if (after == EntryKind::None)
            said = "deleted";
        else if (before != after)
            said = "a " + KindWord(before) + " made a " + KindWord(after);
        else
            said = sourceBefore ? "renamed to a file that is not C or C++" : "renamed from a file that is not C or C++";
        return ByName::Stops;
    }
    const bool settings = (before == EntryKind::None || git::IsFormatterSettings(change.oldPath)) &&
                          (after == EntryKind::None || git::IsFormatterSettings(change.newPath));
    if (settings)
        return ByName::Settings;
    said = "not C or C++, nor a formatter's settings";
    return ByName::Probe;
}

std::string LinesSaid(const char *what, std::uint32_t before, std::uint32_t after) {
    return std::string(what) + ", first at line " + std::to_string(before) + " (line " + std::to_string(after) +
           " after)";
}

// What stops a file whose sides the comparison read: the formatters'
// edits that are not allowed, then the code and the comments changed.
std::string StopsSaying(const edits::Comparison &c, edits::Edits allowed) {
    std::string said = edits::DescribeEdits(c.made & ~allowed);
    const auto add = [&](const std::string &more) { said += (said.empty() ? "" : ", ") + more; };
    if (c.codeChanged)
        add(LinesSaid("code changed", c.codeBefore, c.codeAfter));
    if (c.commentsChanged)
        add(LinesSaid("comments changed", c.commentsBefore, c.commentsAfter));
    return said;
}

// Judges a C or C++ file whose bytes changed; returns whether it stops the
// commit from being a reformat, with a note where there is one to give.
// The digests decide the most; the sides are compared unit by unit only
// where an edit that may be allowed, or what --explain says, needs it.
bool JudgeContents(CommitReading &c, const git::Change &change, CommitVerdict &v) {
    const Judging &j = c.judging;
    Reading &r = c.reading;
    const bool commentsAllowed = (j.allowed & edits::kComments) != 0;
    const bool keep = j.everyFile || (j.allowed & edits::kFormatterEdits) != 0;
    const tokens::Dialect dialectBefore = DialectFor(c, change.oldPath), dialectAfter = DialectFor(c, change.newPath);
    // The sides are kept within the judges' budget: their bytes, and about
    // as much for their units.
    Reservation reserved;
    if (keep && r.budget != nullptr) {
        const std::uint64_t sizes = SizeOf(r, change.oldId) + SizeOf(r, change.newId);
        Reserve(*r.budget, 2 * sizes, reserved);
    }
    // Let go of before the reservation is.
    std::string bytes[2];
    const Side before = ReadSide(r, change.oldId, dialectBefore, keep, bytes[0]);
    const Side after = ReadSide(r, change.newId, dialectAfter, keep, bytes[1]);
    const bool tokensKept = std::memcmp(before.tokens, after.tokens, sizeof before.tokens) == 0;
    const bool wordsKept = std::memcmp(before.words, after.words, sizeof before.words) == 0;
    if (tokensKept && (wordsKept || (commentsAllowed && !j.everyFile))) {
        v.tokensKept++;
        return false;
    }
    if (!keep)
        return true;
    if (!before.kept || !after.kept) {
        v.notes.push_back({PathOf(change),
                           std::string(tokensKept ? "comments" : "code") + " changed (too large to say where)", true});
        return true;
    }
    tokens::Units a, b;
    ReadDifferingUnits(bytes[0], dialectBefore, bytes[1], dialectAfter, !commentsAllowed, a, b);
    const edits::Comparison compared = edits::CompareSides(a, b, !commentsAllowed);
    const bool stops = (compared.made & ~j.allowed) != 0 || compared.codeChanged || compared.commentsChanged;
    if (!stops) {
        v.tokensKept++;
        const edits::Edits made = compared.made | (commentsAllowed && !wordsKept ? edits::kComments : 0);
        if (made != 0 && j.everyFile)
            v.notes.push_back({PathOf(change), edits::DescribeEdits(made) + " (allowed)", false});
        return false;
    }
    v.notes.push_back({PathOf(change), StopsSaying(compared, j.allowed), true});
    return true;
}

// A file of another name: binary on either side, it carries no lines to
// blame and is passed over; else it stops the commit.
bool JudgeOtherFile(CommitReading &c, const git::Change &change, const std::string &said, CommitVerdict &v) {
    const bool binary = (git::KindOfMode(change.oldMode) == EntryKind::File && IsBinary(c.reading, change.oldId)) ||
                        (git::KindOfMode(change.newMode) == EntryKind::File && IsBinary(c.reading, change.newId));
    v.notes.push_back({PathOf(change), binary ? "binary, passed over" : said, !binary});
    return !binary;
}

} // namespace

CommitVerdict JudgeCommit(const git::Commit &commit, const Judging &j, Reading &r) {
    CommitVerdict v;
    if (commit.parents.size() > 1) {
        v.why = "a merge";
        return v;
    }
    if (commit.parents.empty()) {
        v.touchesSource = true;
        if (NamesParents(r, commit.id)) {
            v.verdict = Verdict::Unknown;
            v.why = "its parent is not in this shallow clone";
        } else {
            v.why = "the root commit";
        }
        return v;
    }
    // Names first: they decide most commits that are no reformat without
    // a byte read; then files of other names, which a probe of their
    // first bytes decides; then the C and C++ files' tokens.
    CommitReading c{commit, j, r};
    bool stopped = false;
    std::vector<std::pair<const git::Change *, std::string>> probe;
    std::vector<const git::Change *> compare;
    for (const git::Change &change : commit.changes) {
        std::string said;
        switch (JudgeByName(c, change, said)) {
        case ByName::PassedOver: v.notes.push_back({PathOf(change), said, false}); break;
        case ByName::Settings: break;
        case ByName::Stops:
            v.touchesSource = true;
            v.notes.push_back({PathOf(change), said, true});
            stopped = true;
            break;
        case ByName::SameBytes: v.touchesSource = true; break;
        case ByName::Compare:
            v.touchesSource = true;
            compare.push_back(&change);
            break;
        case ByName::Probe: probe.emplace_back(&change, said); break;
        }
        if (stopped && !j.everyFile)
            return v;
    }
    for (const auto &[change, said] : probe) {
        stopped = JudgeOtherFile(c, *change, said, v) || stopped;
        if (stopped && !j.everyFile)
            return v;
    }
    for (const git::Change *change : compare) {
        stopped = JudgeContents(c, *change, v) || stopped;
        if (stopped && !j.everyFile)
            return v;
    }
    if (stopped)
        return v;
    if (v.tokensKept == 0) {
        v.why = v.touchesSource ? "changes the bytes of no C or C++ file" : "changes no C or C++ file";
        return v;
    }
    v.verdict = Verdict::Reformat;
    return v;
}

} // namespace reformats
