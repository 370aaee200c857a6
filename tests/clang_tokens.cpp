// SPDX-License-Identifier: MIT
#include "clang_tokens.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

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

// ---- clang's tokens -------------------------------------------------------

struct RawToken {
    std::string kind;
    std::size_t offset = 0;  // in the file
    std::string text;        // the bytes that it covers, splices taken out
};

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// A backslash, blanks, and a line end: gone before a compiler lexes.
std::string WithoutSplices(const std::string &text) {
    std::string clean;
    for (std::size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\\') {
            std::size_t j = i + 1;
            while (j < text.size() && IsBlank(text[j]))
                j++;
            if (j < text.size() && IsLineEnd(text[j])) {
                i = j + (text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n' ? 1 : 0);
                continue;
            }
        }
        clean += text[i];
    }
    return clean;
}

// Must see the text before splices are removed: in a raw string a backslash before a line end is
// content, so ReadDump leaves such a token as it is. The R is looked for right before the first
// quote, which also covers prefixes such as LR and u8R.
bool IsRawString(const RawToken &t) {
    const std::size_t quote = t.text.find('"');
    return t.kind.find("string_literal") != std::string::npos && quote != std::string::npos && quote > 0 &&
           t.text[quote - 1] == 'R';
}

// Reads the dump: each token is "kind 'spelling'", flags, then its place,
// "Loc=<path:line:column>" and a line end. Only the kind and the place are
// taken: the bytes between one token's place and the next are its own.
bool ReadDump(const std::string &dump, const std::string &path, const std::string &source,
              std::vector<RawToken> &tokens, std::string &error) {
    std::vector<std::size_t> lineStarts{0};
    for (std::size_t i = 0; i < source.size(); i++)
        if (source[i] == '\n')
            lineStarts.push_back(i + 1);
    const std::string marker = "\tLoc=<" + path + ":";
    std::size_t recordStart = 0;
    for (;;) {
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
        // The search for the record's end starts at the place, not at the record's start, because
        // a spelling such as a comment or a raw string can hold line ends of its own.
        recordStart = dump.find('\n', at) + 1;
    }
    for (std::size_t i = 0; i < tokens.size(); i++) {
        // The last token has no successor and takes the rest of the source.
        const std::size_t end = i + 1 < tokens.size() ? tokens[i + 1].offset : source.size();
        // Without this check the unsigned subtraction below would wrap, and the token would
        // swallow the rest of the source.
        if (end < tokens[i].offset) {
            error = "tokens out of order";
            return false;
        }
        tokens[i].text = source.substr(tokens[i].offset, end - tokens[i].offset);
        if (!IsRawString(tokens[i]))
            tokens[i].text = WithoutSplices(tokens[i].text);
    }
    return true;
}

// ---- The rules of --tokens, over clang's tokens -----------------------------

struct Lexeme {
    std::string kind;
    std::string spelling;
    bool startOfLine = false;  // nothing but blanks and comments before it on its line
    bool blankBefore = false;  // a blank or a comment between it and the one before
    bool lineEndAfter = false; // a line end between it and the next
};

// Drops comments and whitespace, leaving flags on the lexemes around them. Only a line end in a
// whitespace token ends a line; one inside a block comment counts as a blank, so a directive goes
// on across such a comment. Spliced line ends are already gone, so a continued directive is one
// line here too.
std::vector<Lexeme> Lexemes(const std::vector<RawToken> &tokens) {
    std::vector<Lexeme> lexemes;
    bool startOfLine = true, blank = false;
    for (std::size_t i = 0; i < tokens.size(); i++) {
        const RawToken &t = tokens[i];
        const bool whitespace = t.kind == "unknown" && !t.text.empty() &&
                                t.text.find_first_not_of(" \t\v\f\r\n") == std::string::npos;
        if (t.kind == "comment" || whitespace || t.text.empty()) {
            if (whitespace && t.text.find_first_of("\r\n") != std::string::npos) {
                startOfLine = true;
                if (!lexemes.empty())
                    lexemes.back().lineEndAfter = true;
            }
            // A token that was nothing but splices is empty by now and separates nothing, so it
            // does not count as a blank.
            blank = blank || !t.text.empty();
            continue;
        }
        lexemes.push_back({t.kind, t.text, startOfLine, blank, false});
        startOfLine = blank = false;
    }
    return lexemes;
}

bool IsString(const Lexeme &l) {
    return l.kind.find("string_literal") != std::string::npos && l.spelling.find('"') != std::string::npos;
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
        // Reset for each character or escape, so that only the last one decides. Stepping over
        // both bytes of an escape keeps an escaped backslash followed by x4 from passing for a
        // hexadecimal escape. An ending of \12 gives 'o' with two digits, while \123 is full and
        // gives 0.
        open = 0;
        if (content[i] != '\\' || i + 1 == content.size()) {
            i++;
            continue;
        }
        const char kind = content[i + 1];
        i += 2;
        if (kind == 'x') {
            while (i < content.size() && std::isxdigit(static_cast<unsigned char>(content[i])))
                i++;
            open = i == content.size() ? 'x' : 0;
        } else if (kind >= '0' && kind <= '7') {
            int digits = 1;
            while (digits < 3 && i < content.size() && content[i] >= '0' && content[i] <= '7')
                i++, digits++;
            open = i == content.size() && digits < 3 ? 'o' : 0;
        }
    }
    return open;
}

bool ExtendsEscape(char open, char first) {
    return (open == 'x' && std::isxdigit(static_cast<unsigned char>(first))) ||
           (open == 'o' && first >= '0' && first <= '7');
}

// Joins runs of string literals of one prefix, none raw, none but the last
// with a suffix, that no directive's end separates.
std::vector<Lexeme> JoinStrings(const std::vector<Lexeme> &in, const std::vector<bool> &inDirective) {
    std::vector<Lexeme> out;
    std::vector<bool> outDirective;
    for (std::size_t i = 0; i < in.size(); i++) {
        Lexeme l = in[i];
        if (IsString(l) && PartsOf(l.spelling).prefix.find('R') == std::string::npos) {
            StringParts run = PartsOf(l.spelling);
            std::string joined = run.content;
            // A raw literal cannot slip in as the next one: its prefix holds an R, which the run's
            // prefix does not, so the comparison below stops there.
            while (run.suffix.empty() && i + 1 < in.size() && IsString(in[i + 1]) &&
                   !(inDirective[i] && in[i].lineEndAfter) && inDirective[i] == inDirective[i + 1]) {
                const StringParts next = PartsOf(in[i + 1].spelling);
                if (next.prefix != run.prefix)
                    break;
                // Keeps an escape from growing over the seam. "\x4" "1" becomes "\x4""1", since
                // plain joining would give the single character \x41.
                if (!next.content.empty() && ExtendsEscape(OpenEscapeAtEnd(joined), next.content[0]))
                    joined += "\"\"";
                joined += next.content;
                run.suffix = next.suffix;
                // The joined literal stands for the whole run, so it takes over the last one's
                // line end; Render finds the end of a directive by it.
                l.lineEndAfter = in[i + 1].lineEndAfter;
                i++;
            }
            l.spelling = run.prefix + "\"" + joined + "\"" + run.suffix;
        }
        out.push_back(l);
    }
    return out;
}

bool StartsDirective(const Lexeme &l) { return l.startOfLine && (l.spelling == "#" || l.spelling == "%:"); }

std::string Render(const std::vector<RawToken> &tokens) {
    std::vector<Lexeme> lexemes = Lexemes(tokens);
    // Header names: after #include and its kin, from < to > whole, with
    // the blanks between as they are.
    std::vector<Lexeme> merged;
    for (std::size_t i = 0; i < lexemes.size(); i++) {
        merged.push_back(lexemes[i]);
        const std::size_t n = merged.size();
        // Looks back at three lexemes, "#", "include" and "<", all on one line. Outside such a
        // directive "<" stays an operator.
        if (n >= 3 && merged[n - 1].spelling == "<" && StartsDirective(merged[n - 3]) && !merged[n - 3].lineEndAfter &&
            !merged[n - 2].lineEndAfter &&
            (merged[n - 2].spelling == "include" || merged[n - 2].spelling == "include_next" ||
             merged[n - 2].spelling == "import")) {
            Lexeme &name = merged.back();
            name.kind = "header_name";
            std::size_t j = i + 1;
            // Stops at the closing ">" or at the end of the line, so an unclosed name cannot run
            // into the next line. Each gap between pieces is written as one space, however wide it
            // was.
            while (j < lexemes.size() && !name.lineEndAfter && name.spelling.back() != '>') {
                name.spelling += std::string(lexemes[j].blankBefore ? " " : "") + lexemes[j].spelling;
                name.lineEndAfter = lexemes[j].lineEndAfter;
                j++;
            }
            // Skips the pieces now held by the name; the loop's i++ moves on to j.
            i = j - 1;
        }
    }
    std::vector<bool> inDirective(merged.size());
    // end is the index just past the current directive. For "#define A 1" followed by a line with
    // "int x;", it goes from 1 to 4, so the first four lexemes are marked and "int" is not.
    for (std::size_t i = 0, end = 0; i < merged.size(); i++) {
        if (StartsDirective(merged[i]) && i >= end) {
            end = i + 1;
            while (end < merged.size() && !merged[end - 1].lineEndAfter)
                end++;
        }
        inDirective[i] = i < end;
    }
    // Re-marked after the joins: which lexemes a directive holds.
    const std::vector<Lexeme> joined = JoinStrings(merged, inDirective);
    std::string text;
    // Worked out anew because joining shortens the list, so the indexes of inDirective no longer
    // fit.
    std::size_t directiveEnd = 0, directiveStart = 0;
    bool defineDirective = false;
    for (std::size_t i = 0; i < joined.size(); i++) {
        const Lexeme &l = joined[i];
        if (i >= directiveEnd && StartsDirective(l)) {
            directiveStart = i;
            directiveEnd = i + 1;
            while (directiveEnd < joined.size() && !joined[directiveEnd - 1].lineEndAfter)
                directiveEnd++;
            defineDirective = directiveEnd > i + 1 && joined[i + 1].spelling == "define";
        }
        const bool directive = i < directiveEnd;
        std::vector<std::string> parts{l.spelling};
        // Split so that nested template lists closed by ">>" and by "> >" give the same text.
        if (l.spelling == ">>")
            parts = {">", ">"};
        for (std::size_t p = 0; p < parts.size(); p++) {
            const bool first = directive && i == directiveStart && p == 0;
            // The blank before "(" tells a function-like macro from one whose body starts with a
            // parenthesis, so it must show in the text: "#define F(x) x" gives "# define F( x )
            // x", while "#define F (x)" gives "# define F ( x )".
            const bool glued = directive && defineDirective && i == directiveStart + 3 && l.spelling == "(" &&
                               !l.blankBefore && joined[i - 1].kind == "raw_identifier";
            if (directive && !first && !glued)
                text += ' ';
            text += parts[p];
            if (!directive)
                text += '\n';
        }
        // A directive takes one line in all, where other tokens take one line each.
        if (directive && i + 1 == directiveEnd)
            text += '\n';
    }
    return text;
}

} // namespace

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

// The output goes to temporary files instead of pipes, so a program that writes much to both
// streams cannot block while this waits for it. argv[0] names the program, so argv must not be
// empty. True means that it exited with status 0; out and err are filled after a failed run as
// well.
bool RunTool(const std::vector<std::string> &argv, const std::string &inputPath, std::string &out,
             std::string &err) {
    char outPath[] = "/tmp/kit-tool-out-XXXXXX";
    char errPath[] = "/tmp/kit-tool-err-XXXXXX";
    const int outFd = mkstemp(outPath);
    const int errFd = mkstemp(errPath);
    if (outFd < 0 || errFd < 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.empty() ? "/dev/null" : inputPath.c_str(), O_RDONLY,
                                     0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    // posix_spawnp needs a null pointer after the last argument. The other pointers lead into
    // argv's strings, which outlive the call.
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

bool ClangTokenText(const std::string &clang, const std::string &path, std::string &text, std::string &error) {
    std::string out, dump;
    // clang writes the token dump to standard error, so dump holds the tokens on success and the
    // diagnostics on failure. The path given here must be the same string that ReadDump gets,
    // because it searches for it in each place.
    if (!RunTool({clang, "-cc1", "-dump-raw-tokens", "-std=c++20", "-w", "-x", "c++", path}, "", out, dump)) {
        error = "clang failed: " + dump.substr(0, 300);
        return false;
    }
    std::vector<RawToken> tokens;
    if (!ReadDump(dump, path, ReadWhole(path), tokens, error))
        return false;
    text = Render(tokens);
    return true;
}
