// SPDX-License-Identifier: MIT
#include "clang_tokens.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

// Renders a C++ source as normalized token text, with clang's raw lexer finding the token
// boundaries. ClangTokenText runs clang through RunTool, ReadDump cuts the source at the places
// that clang reports, and Render applies the rules of --tokens to the pieces. Inside Render the
// order matters: Lexemes drops blanks and comments but keeps their traces as flags, header names
// are merged next, then JoinStrings joins literals, and only then is text written. The line-end
// flags must survive each of these steps, since they alone tell where a directive ends. Nothing is
// kept between calls.
extern char **environ;

namespace {

// A file that cannot be opened reads as an empty string, so a caller cannot tell it from an empty
// file.
std::string ReadWhole(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Asks for execute permission rather than mere presence, since FindClang wants a program that it
// can run.
bool Exists(const std::string &path) { return access(path.c_str(), X_OK) == 0; }

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
bool IsSpliceBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// ---- Splices, as clang takes them ------------------------------------------

std::string WithoutSplices(const std::string &text) {
    std::string clean;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t splice = SpliceLength(text, i);
        if (splice != 0) {
            i += splice;
            continue;
        }
        clean += text[i++];
    }
    return clean;
}

// ---- clang's tokens -------------------------------------------------------

struct RawToken {
    std::string kind;
    std::size_t offset = 0; // in the file
    std::string bytes;      // what it covers, up to the next token
};

// Where each line starts, as clang counts lines: LF, CR and CRLF end one.
std::vector<std::size_t> LineStarts(const std::string &source) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < source.size(); i++) {
        if (!IsLineEnd(source[i]))
            continue;
        if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n')
            i++;
        starts.push_back(i + 1);
    }
    return starts;
}

// Splices that end the text join the last token to nothing. Where clang
// spells that token without them ("kind 'spelling'" and a tab, in its
// dump record), they are no part of it; the body of a raw string that the
// text's end cuts short keeps them.
void LeaveOutEndingSplices(RawToken &last, const std::string &record) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < last.bytes.size();) {
        if (const std::size_t splice = SpliceLength(last.bytes, i)) {
            i += splice;
            continue;
        }
        end = ++i;
    }
    const std::string spelled = last.kind + " '" + last.bytes.substr(0, end) + "'\t";
    if (end < last.bytes.size() && record.compare(0, spelled.size(), spelled) == 0)
        last.bytes.resize(end);
}

// Reads the dump: each token is "kind 'spelling'", flags, then its place,
// "Loc=<path:line:column>" and a line end. Only the kind and the place are
// taken: the bytes between one token's place and the next are its own.
bool ReadDump(const std::string &dump, const std::string &path, const std::string &source,
              std::vector<RawToken> &tokens, std::string &error) {
    const std::vector<std::size_t> lineStarts = LineStarts(source);
    const std::string marker = "\tLoc=<" + path + ":";
    std::string lastRecord;
    for (std::size_t recordStart = 0;;) {
        const std::size_t at = dump.find(marker, recordStart);
        if (at == std::string::npos)
            break;
        std::size_t line = 0, column = 0;
        char close = 0;
        std::istringstream place(dump.substr(at + marker.size(), 40));
        place >> line;
        place.ignore(1);
        place >> column >> close;
        if (!place || close != '>' || line == 0 || line > lineStarts.size()) {
            error = "cannot read the place at " + std::to_string(at);
            return false;
        }
        RawToken token;
        token.kind = dump.substr(recordStart, dump.find(' ', recordStart) - recordStart);
        token.offset = lineStarts[line - 1] + column - 1;
        tokens.push_back(token);
        lastRecord = dump.substr(recordStart, at - recordStart);
        recordStart = dump.find('\n', at) + 1;
    }
    for (std::size_t i = 0; i < tokens.size(); i++) {
        const std::size_t end = i + 1 < tokens.size() ? tokens[i + 1].offset : source.size();
        if (end < tokens[i].offset || end > source.size()) {
            error = "tokens out of order";
            return false;
        }
        tokens[i].bytes = source.substr(tokens[i].offset, end - tokens[i].offset);
    }
    if (!tokens.empty())
        LeaveOutEndingSplices(tokens.back(), lastRecord);
    return true;
}

// ---- Lexemes: the tokens, with what precedes them ----------------------------

struct Lexeme {
    std::string kind;
    std::string spelling; // splices taken out, but in a raw string after its prefix
    std::size_t offset = 0;
    bool startOfLine = false; // a line end (or the start of the file) since the last token
    bool blankBefore = false; // a blank, line end or comment since the last token
};

bool IsStringKind(const std::string &kind) { return kind.find("string_literal") != std::string::npos; }

// A raw string, or what clang makes of an R" with no delimiter: spelled
// as it is after its prefix.
bool IsRawSpelling(const std::string &clean, tokens::Dialect dialect) {
    if (dialect == tokens::Dialect::C)
        return false;
    for (const char *prefix : {"R\"", "LR\"", "uR\"", "UR\"", "u8R\""})
        if (clean.compare(0, std::strlen(prefix), prefix) == 0)
            return true;
    return false;
}

std::string SpellingOf(const RawToken &t, tokens::Dialect dialect) {
    const std::string clean = WithoutSplices(t.bytes);
    if (!IsRawSpelling(clean, dialect))
        return clean;
    // The prefix and opening quote lose their splices, and so does the
    // suffix after the closing quote of a raw string that has one; what
    // lies between keeps its bytes.
    std::size_t quote = 0;
    for (std::size_t i = 0; i < t.bytes.size();) {
        if (const std::size_t splice = SpliceLength(t.bytes, i)) {
            i += splice;
            continue;
        }
        if (t.bytes[i] == '"') {
            quote = i;
            break;
        }
        i++;
    }
    const std::size_t closing = IsStringKind(t.kind) ? t.bytes.rfind('"') : t.bytes.size() - 1;
    return WithoutSplices(t.bytes.substr(0, quote + 1)) + t.bytes.substr(quote + 1, closing - quote) +
           WithoutSplices(t.bytes.substr(closing + 1));
}

bool IsWhiteSpace(const RawToken &t) {
    return t.kind == "unknown" &&
           WithoutSplices(t.bytes).find_first_not_of(std::string(" \t\v\f\r\n\0", 7)) == std::string::npos;
}

// The token `t` cut where its bytes' `at`th byte begins: the part before,
// of the kind given, and the rest, of its own.
std::pair<RawToken, RawToken> Cut(const RawToken &t, std::size_t at, const std::string &before,
                                  const std::string &rest) {
    return {{before, t.offset, t.bytes.substr(0, at)}, {rest, t.offset + at, t.bytes.substr(at)}};
}

// clang 19 and 21 read :: in every C, for C23's attributes; C17 has no
// such token, and reads as clang 14 does: two colons, of which the second makes
// the digraph :> with a > that follows.
std::vector<RawToken> WithC17Colons(const std::vector<RawToken> &tokens) {
    std::vector<RawToken> out;
    for (std::size_t i = 0; i < tokens.size(); i++) {
        if (tokens[i].kind != "coloncolon") {
            out.push_back(tokens[i]);
            continue;
        }
        const std::string &bytes = tokens[i].bytes;
        const auto [first, second] = Cut(tokens[i], bytes.find(':', bytes.find(':') + 1), "colon", "colon");
        out.push_back(first);
        const std::string next = i + 1 < tokens.size() ? WithoutSplices(tokens[i + 1].bytes) : "";
        const char *const rests[][2] = {{">", ""}, {">>", "greater"}, {">=", "equal"}, {">>=", "greaterequal"}};
        const char *rest = nullptr;
        for (const auto &r : rests)
            if (next == r[0])
                rest = r[1];
        if (rest == nullptr) {
            out.push_back(second);
            continue;
        }
        const RawToken &greater = tokens[++i];
        const auto [close, after] = Cut(greater, greater.bytes.find('>') + 1, "greater", rest);
        out.push_back({"r_square", second.offset, second.bytes + close.bytes});
        if (*rest != '\0')
            out.push_back(after);
    }
    return out;
}

// What clang reads of a text: its lexemes, and its comments.
struct Reading {
    std::vector<Lexeme> lexemes;
    std::vector<ClangComment> comments;
};

Reading Lexemes(const std::vector<RawToken> &tokens, tokens::Dialect dialect, bool atLineStart) {
    Reading reading;
    std::vector<Lexeme> &lexemes = reading.lexemes;
    bool startOfLine = atLineStart, blank = false;
    for (const RawToken &t : tokens) {
        const std::string clean = WithoutSplices(t.bytes);
        const bool whitespace = IsWhiteSpace(t);
        // In this mode clang gives an unterminated block comment as an
        // unknown token; it is a comment all the same.
        const bool openComment = t.kind == "unknown" && clean.compare(0, 2, "/*") == 0;
        if (t.kind == "comment" || openComment)
            reading.comments.push_back({t.offset, t.bytes});
        if (t.kind == "comment" || whitespace || openComment) {
            startOfLine = startOfLine || (whitespace && clean.find_first_of("\r\n") != std::string::npos);
            blank = blank || !clean.empty();
            continue;
        }
        lexemes.push_back({t.kind, SpellingOf(t, dialect), t.offset, startOfLine, blank});
        startOfLine = blank = false;
    }
    return reading;
}

// ---- The rules of --tokens, over the lexemes ---------------------------------

bool StartsDirective(const Lexeme &l) {
    return l.startOfLine && (l.kind == "hash") && (l.spelling == "#" || l.spelling == "%:");
}

// What a run of clang reads: the file that holds the text, and as which
// language.
struct ClangRun {
    std::string clang, path;
    tokens::Dialect dialect;
};

bool ClangReading(const ClangRun &run, const std::string &source, bool atLineStart, Reading &reading,
                  std::string &error);

// Leaves out the comments from `from` on, or from `from` to `to`.
void DropComments(std::vector<ClangComment> &comments, std::size_t from, std::size_t to = std::string::npos) {
    std::vector<ClangComment> kept;
    for (ClangComment &c : comments)
        if (c.offset < from || c.offset >= to)
            kept.push_back(std::move(c));
    comments = std::move(kept);
}

// Whether `at` falls inside a token of clang's that is no white space.
bool EndsInsideAToken(const std::vector<RawToken> &tokens, std::size_t at) {
    for (const RawToken &t : tokens)
        if (t.offset < at && at < t.offset + t.bytes.size())
            return !IsWhiteSpace(t);
    return false;
}

// Header names: after a directive's # and include, include_next or import,
// a < on the same line runs to > or to the line end: the source's bytes,
// splices taken out, taken whole. The lexemes and comments inside go.
// Where the name ends inside what clang read as one token (a comment or
// raw string begun in the name), what follows is read again, by clang, on
// its own.
bool WithHeaderNames(const std::vector<RawToken> &tokens, const std::string &source, const ClangRun &run,
                     Reading &reading, std::string &error) {
    const std::vector<Lexeme> in = std::move(reading.lexemes);
    std::vector<Lexeme> &out = reading.lexemes;
    out.clear();
    for (std::size_t i = 0; i < in.size(); i++) {
        out.push_back(in[i]);
        const std::size_t n = out.size();
        if (!(n >= 3 && out[n - 1].spelling[0] == '<' && StartsDirective(out[n - 3]) && !out[n - 2].startOfLine &&
              !out[n - 1].startOfLine &&
              (out[n - 2].spelling == "include" || out[n - 2].spelling == "include_next" ||
               out[n - 2].spelling == "import")))
            continue;
        std::string name;
        std::size_t at = in[i].offset;
        for (;;) {
            if (at == source.size() || IsLineEnd(source[at]))
                break;
            if (const std::size_t splice = SpliceLength(source, at)) {
                at += splice;
                continue;
            }
            name += source[at++];
            if (name.back() == '>')
                break;
        }
        out.back().kind = "header_name";
        out.back().spelling = name;
        if (EndsInsideAToken(tokens, at)) {
            const ClangRun again = {run.clang, run.path + ".rest", run.dialect};
            if (!(std::ofstream(again.path, std::ios::binary) << source.substr(at))) {
                error = "cannot write " + again.path;
                return false;
            }
            Reading rest;
            // After a >, the directive's line goes on.
            if (!ClangReading(again, source.substr(at), name.back() != '>', rest, error))
                return false;
            for (Lexeme &l : rest.lexemes)
                l.offset += at;
            for (ClangComment &c : rest.comments)
                c.offset += at;
            out.insert(out.end(), rest.lexemes.begin(), rest.lexemes.end());
            DropComments(reading.comments, in[i].offset);
            reading.comments.insert(reading.comments.end(), rest.comments.begin(), rest.comments.end());
            return true;
        }
        DropComments(reading.comments, in[i].offset, at);
        while (i + 1 < in.size() && in[i + 1].offset < at)
            i++;
    }
    return true;
}

struct StringParts {
    std::string prefix, content, suffix;
};

// Takes the first and the last quote as the delimiters: u8"ab"_s gives u8, ab and _s. The spelling
// must hold a quote, or substr throws; IsString makes sure of that for the callers.
StringParts PartsOf(const std::string &spelling) {
    const std::size_t open = spelling.find('"');
    const std::size_t close = spelling.rfind('"');
    return {spelling.substr(0, open), spelling.substr(open + 1, close - open - 1), spelling.substr(close + 1)};
}

// 'x' where a text ends in a hexadecimal escape, 'o' in an octal one of
// fewer than three digits, 0 otherwise.
char OpenEscapeAtEnd(const std::string &content) {
    char open = 0;
    for (std::size_t i = 0; i < content.size();) {
        open = 0;
        if (content[i] != '\\' || i + 1 == content.size()) {
            i++;
            continue;
        }
        const char kind = content[i + 1];
        i += 2;
        if (kind == 'x') {
            while (i < content.size() && IsHex(content[i]))
                i++;
            open = i == content.size() ? 'x' : 0;
        } else if (IsOctal(kind)) {
            int digits = 1;
            while (digits < 3 && i < content.size() && IsOctal(content[i]))
                i++, digits++;
            open = i == content.size() && digits < 3 ? 'o' : 0;
        }
    }
    return open;
}

bool ExtendsEscape(char open, char first) { return (open == 'x' && IsHex(first)) || (open == 'o' && IsOctal(first)); }

bool IsJoinable(const Lexeme &l, tokens::Dialect dialect) {
    return IsStringKind(l.kind) && !IsRawSpelling(l.spelling, dialect);
}

// What clang leaves of a string literal that its line end ended: an
// unknown token spelled as a prefix and a quote, and what followed.
bool IsUnterminatedString(const Lexeme &l) {
    if (l.kind != "unknown")
        return false;
    for (const char *prefix : {"\"", "L\"", "u\"", "U\"", "u8\""})
        if (l.spelling.compare(0, std::strlen(prefix), prefix) == 0)
            return true;
    return false;
}

struct Rendering {
    std::string text;
    bool inDirective = false;
    bool defining = false;
    std::size_t directiveTokens = 0; // written in the directive so far
    bool lastWasIdentifier = false;
    bool lineWritten = true; // the text ends with a line end, or is empty
};

void WriteToken(Rendering &r, const std::string &spelling, bool glued, bool identifier) {
    if (!r.lineWritten && !glued)
        r.text += r.inDirective ? ' ' : '\n';
    r.text += spelling;
    r.lineWritten = false;
    r.lastWasIdentifier = identifier;
    if (r.inDirective)
        r.directiveTokens++;
}

void EndLine(Rendering &r) {
    if (!r.lineWritten)
        r.text += '\n';
    r.lineWritten = true;
}

std::string Render(const std::vector<Lexeme> &lexemes, tokens::Dialect dialect) {
    Rendering r;
    for (std::size_t i = 0; i < lexemes.size(); i++) {
        const Lexeme &l = lexemes[i];
        if (l.startOfLine && r.inDirective) {
            EndLine(r);
            r.inDirective = false;
        }
        if (StartsDirective(l)) {
            EndLine(r);
            r.inDirective = true;
            r.defining = i + 1 < lexemes.size() && lexemes[i + 1].spelling == "define" && !lexemes[i + 1].startOfLine;
            r.directiveTokens = 0;
        }
        if (IsJoinable(l, dialect)) {
            // The run: literals of one prefix, none but the last with a
            // suffix, none after a line end that ends a directive.
            StringParts run = PartsOf(l.spelling);
            std::string joined = run.content;
            char open = OpenEscapeAtEnd(run.content);
            bool marked = false;
            while (run.suffix.empty() && i + 1 < lexemes.size() && !(r.inDirective && lexemes[i + 1].startOfLine)) {
                const Lexeme &next = lexemes[i + 1];
                if (IsUnterminatedString(next) && next.spelling.substr(0, next.spelling.find('"')) == run.prefix) {
                    // It joins nothing: the run's bytes and its own, then
                    // the mark that says how many are its own.
                    const std::string content = next.spelling.substr(next.spelling.find('"') + 1);
                    if (!content.empty() && ExtendsEscape(open, content[0]))
                        joined += "\"\"";
                    WriteToken(r, run.prefix + "\"" + joined + content, false, false);
                    r.text += "\n\n" + std::to_string(content.size()) + "\n";
                    r.lineWritten = true;
                    r.inDirective = false;
                    marked = true;
                    i++;
                    break;
                }
                if (!IsJoinable(next, dialect))
                    break;
                const StringParts more = PartsOf(next.spelling);
                if (more.prefix != run.prefix)
                    break;
                if (!more.content.empty()) {
                    if (ExtendsEscape(open, more.content[0]))
                        joined += "\"\"";
                    open = OpenEscapeAtEnd(more.content);
                }
                joined += more.content;
                run.suffix = more.suffix;
                i++;
            }
            if (!marked)
                WriteToken(r, run.prefix + "\"" + joined + "\"" + run.suffix, false, false);
            continue;
        }
        const bool glued = r.inDirective && r.defining && r.directiveTokens == 3 && l.spelling == "(" &&
                           l.kind == "l_paren" && !l.blankBefore && r.lastWasIdentifier;
        if (l.spelling == ">>" && l.kind == "greatergreater") {
            WriteToken(r, ">", false, false);
            WriteToken(r, ">", false, false);
            continue;
        }
        WriteToken(r, l.spelling, glued, l.kind == "raw_identifier");
    }
    EndLine(r);
    return r.text;
}

} // namespace

std::size_t SpliceLength(const std::string &text, std::size_t i) {
    if (text[i] != '\\')
        return 0;
    std::size_t j = i + 1;
    while (j < text.size() && IsSpliceBlank(text[j]))
        j++;
    if (j == text.size() || !IsLineEnd(text[j]))
        return 0;
    if (j + 1 < text.size() && IsLineEnd(text[j + 1]) && text[j + 1] != text[j])
        j++;
    return j + 1 - i;
}

// Takes the first match in the order of PATH and skips empty entries. /usr/bin is tried only when
// PATH is unset; an empty result means that no clang was found.
std::string FindClang() {
    const char *path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && Exists(folder + "/clang"))
            return folder + "/clang";
    return "";
}

bool RunTool(const std::vector<std::string> &argv, const std::string &inputPath, std::string &out, std::string &err) {
    char outPath[] = "/tmp/kit-tool-out-XXXXXX";
    char errPath[] = "/tmp/kit-tool-err-XXXXXX";
    const int outFd = mkstemp(outPath);
    const int errFd = mkstemp(errPath);
    if (outFd < 0 || errFd < 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.empty() ? "/dev/null" : inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    if (spawned == 0)
        waitpid(pid, &status, 0);
    close(outFd);
    close(errFd);
    out = ReadWhole(outPath);
    err = ReadWhole(errPath);
    unlink(outPath);
    unlink(errPath);
    return spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

bool ClangReading(const ClangRun &run, const std::string &source, bool atLineStart, Reading &reading,
                  std::string &error) {
    const std::vector<std::string> language = run.dialect == tokens::Dialect::C
                                                  ? std::vector<std::string>{"-x", "c", "-std=c17", "-fno-trigraphs"}
                                                  : std::vector<std::string>{"-x", "c++", "-std=c++20"};
    std::vector<std::string> argv = {run.clang, "-cc1", "-dump-raw-tokens", "-w"};
    argv.insert(argv.end(), language.begin(), language.end());
    argv.push_back(run.path);
    std::string out, dump;
    if (!RunTool(argv, "", out, dump)) {
        error = "clang failed: " + dump.substr(0, 300);
        return false;
    }
    std::vector<RawToken> tokens;
    if (!ReadDump(dump, run.path, source, tokens, error))
        return false;
    if (run.dialect == tokens::Dialect::C)
        tokens = WithC17Colons(tokens);
    reading = Lexemes(tokens, run.dialect, atLineStart);
    return WithHeaderNames(tokens, source, run, reading, error);
}

} // namespace

bool ClangTokenTextAndComments(const std::string &clang, const std::string &path, tokens::Dialect dialect,
                               std::string &text, std::vector<ClangComment> &comments, std::string &error) {
    Reading reading;
    if (!ClangReading({clang, path, dialect}, ReadWhole(path), true, reading, error))
        return false;
    text = Render(reading.lexemes, dialect);
    comments = std::move(reading.comments);
    return true;
}

bool ClangTokenText(const std::string &clang, const std::string &path, tokens::Dialect dialect, std::string &text,
                    std::string &error) {
    std::vector<ClangComment> comments;
    return ClangTokenTextAndComments(clang, path, dialect, text, comments, error);
}

bool OnPath(const std::string &tool) {
    std::string out, err;
    return RunTool({"sh", "-c", "command -v " + tool}, "", out, err);
}
