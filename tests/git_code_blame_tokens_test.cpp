// SPDX-License-Identifier: MIT
// git-code-blame against blame as cregit does it: every version of a
// generated history of a C++ file written again one token a line by
// clang's raw lexer (clang_tokens.h), those copies committed in a second
// repository of the same authors, dates and subjects, and git blame
// --minimal run on the last of them (--minimal: git's diff otherwise gives
// up the longest subsequence past a cost, which git-code-blame does only
// past a larger one). The history's last commit writes the file itself
// one token a line (and renames a name), so that each line of
// git-code-blame's output is one token, blamed through every reformat
// before it; with --formatter-edits, braces and semicolons count as the
// other tokens do. The two repositories' commits are matched by subject.
// Two kinds of history: tens of commits that edit tokens inside lines, lay
// the file out anew (with notes of their own in comments) or do both, and
// comment statements out and back in (the copies have no comments:
// git-code-blame must take their words for no tokens, and weigh them
// less); and a long file rewritten at once, a statement kept here and
// there among thousands of tokens.
//
// How the two blames are compared. Each aligns a version with its parent
// by a longest common subsequence of tokens: git blame of the copies'
// lines, git-code-blame of the units that it reads. Where a spelling
// repeats (`;`, `)`, `int`, a name used twice), another subsequence of the
// same length often keeps another of its tokens, and each tool may take
// its own: which of two `;` is the older is no fact of the history. A
// token whose spelling stands at most once in every version can be told
// apart in each, and on these, the history's fresh names and literals,
// the two must agree token by token, unless the commit that one blames and
// the other looks past could do either: a longest subsequence of its
// version and its parent's keeps the token, and another as long does not
// (worked out here, by dynamic programming; a swap of two statements of
// one length is such a commit), or git-code-blame names the commit that
// made the token, as the history tells: such a name is made once, so its
// commit is the first of the versions, up to the last, that hold it. That
// is where lines first and tokens alone part: a line that the line diff
// keeps whole keeps its tokens, though a longest subsequence of tokens
// alone, git blame's, would give them up for more `;` and `)` around. A
// rewrite is past xdiff's cost bound, where git-code-blame's subsequence
// between the lines kept is no longer a longest one: there, of the names
// and literals once in every version, at most two in a hundred may be new
// to git-code-blame and kept by git blame of a token a line, which then
// names the commit that made them. The other tokens must agree in some
// order of the tokens of each spelling, nearly all: as many `;` blamed on
// each commit by the one as by the other, but for a few, where an equal
// choice among a parent's tokens changed how many of them live on. The
// figures, token by token and in some order, are printed.
#include "clang_tokens.h"
#include "folder.h"
#include "git_repository.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Tokens = std::vector<std::string>;

// ---- The file's tokens, and edits to them ---------------------------------

// A history being made: its random choices, the names and literals that
// it has handed out, and the file's tokens now.
struct Maker {
    std::mt19937 random;
    int fresh = 0;
    Tokens tokens;
};

int Below(Maker &m, int n) { return std::uniform_int_distribution<int>(0, n - 1)(m.random); }
bool OneIn(Maker &m, int n) { return Below(m, n) == 0; }
template <class T> const T &Pick(Maker &m, const std::vector<T> &from) {
    return from[static_cast<std::size_t>(Below(m, static_cast<int>(from.size())))];
}

// Names that the code uses again and again, beside the fresh ones.
const std::vector<std::string> kSharedNames = {"x", "n", "total", "count", "data"};
const std::vector<std::string> kOperators = {"+", "-", "*", "<", "==", "&&", "|"};

std::string FreshName(Maker &m, const char *prefix) { return prefix + std::to_string(++m.fresh); }

std::string FreshLiteral(Maker &m) {
    const int k = ++m.fresh;
    switch (Below(m, 4)) {
    case 0: return "\"s" + std::to_string(k) + "\"";
    case 1: return std::to_string(k) + ".5";
    default: return std::to_string(k);
    }
}

void Add(Tokens &out, std::initializer_list<std::string> more) { out.insert(out.end(), more); }

void Expression(Maker &m, Tokens &out, int depth);

// A term of an expression; `depth`, the calls and parentheses around it,
// bounds how deep they go.
void Term(Maker &m, Tokens &out, int depth) {
    const int choice = Below(m, 20);
    if (choice < 8) {
        out.push_back(FreshName(m, "v"));
    } else if (choice < 13) {
        out.push_back(Pick(m, kSharedNames));
    } else if (choice < 17 || depth >= 2) {
        out.push_back(FreshLiteral(m));
    } else if (choice < 19) {
        out.push_back(FreshName(m, "f"));
        out.push_back("(");
        Expression(m, out, depth + 1);
        if (OneIn(m, 2)) {
            out.push_back(",");
            Expression(m, out, depth + 1);
        }
        out.push_back(")");
    } else {
        out.push_back("(");
        Expression(m, out, depth + 1);
        out.push_back(")");
    }
}

void Expression(Maker &m, Tokens &out, int depth) {
    Term(m, out, depth);
    for (int more = Below(m, 3); more > 0; more--) {
        out.push_back(Pick(m, kOperators));
        Term(m, out, depth);
    }
}

void Statement(Maker &m, Tokens &out, int depth);

void Block(Maker &m, Tokens &out, int depth, int statements) {
    out.push_back("{");
    for (int i = 0; i < statements; i++)
        Statement(m, out, depth + 1);
    out.push_back("}");
}

// A statement inside `depth` braces; past three, no more blocks.
void Statement(Maker &m, Tokens &out, int depth) {
    const int choice = Below(m, depth < 3 ? 12 : 8);
    if (choice < 3) {
        Add(out, {"int", FreshName(m, "v"), "="});
        Expression(m, out, 0);
    } else if (choice < 5) {
        out.push_back(OneIn(m, 2) ? FreshName(m, "v") : Pick(m, kSharedNames));
        out.push_back("=");
        Expression(m, out, 0);
    } else if (choice < 7) {
        Add(out, {FreshName(m, "f"), "("});
        Expression(m, out, 1);
        out.push_back(")");
    } else if (choice < 8) {
        out.push_back("return");
        Expression(m, out, 0);
    } else if (choice < 10) {
        Add(out, {"if", "("});
        Expression(m, out, 0);
        out.push_back(")");
        Block(m, out, depth, 1 + Below(m, 2));
        if (OneIn(m, 3)) {
            out.push_back("else");
            Block(m, out, depth, 1);
        }
        return;
    } else {
        Add(out, {"for", "(", "int", "i", "=", "0", ";", "i", "<", "n", ";", "i", "=", "i", "+", "1", ")"});
        Block(m, out, depth, 1 + Below(m, 2));
        return;
    }
    out.push_back(";");
}

void Function(Maker &m, Tokens &out) {
    Add(out, {"int", FreshName(m, "f"), "(", "int", FreshName(m, "p"), ",", "int", FreshName(m, "p"), ")"});
    Block(m, out, 0, 2 + Below(m, 4));
}

bool IsWordLike(const std::string &t) {
    const char c = t[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsLiteral(const std::string &t) { return (t[0] >= '0' && t[0] <= '9') || t[0] == '"'; }
bool IsKeyword(const std::string &t) {
    for (const char *k : {"int", "if", "else", "for", "return"})
        if (t == k)
            return true;
    return false;
}
bool IsNameOrLiteral(const std::string &t) { return (IsWordLike(t) && !IsKeyword(t)) || IsLiteral(t); }

// A statement commented out stands in the tokens as one comment, which
// holds its tokens apart by blanks.
bool IsComment(const std::string &t) { return t.compare(0, 2, "/*") == 0; }
bool EndsStatement(const std::string &t) { return t == ";" || t == "{" || t == "}" || IsComment(t); }

Tokens WithoutComments(const Tokens &t) {
    Tokens kept;
    for (const std::string &token : t)
        if (!IsComment(token))
            kept.push_back(token);
    return kept;
}

// The braces open before each token.
std::vector<int> BraceDepths(const Tokens &t) {
    std::vector<int> depths;
    int braces = 0;
    for (const std::string &token : t) {
        braces -= token == "}";
        depths.push_back(braces);
        braces += token == "{";
    }
    return depths;
}

// Where the file's statements begin: after a `;`, `{` or `}` outside
// parentheses, with the braces open there (0: between functions).
struct Place {
    std::size_t at;
    int depth;
};

std::vector<Place> StatementPlaces(const Tokens &t) {
    std::vector<Place> places;
    int braces = 0, parens = 0;
    for (std::size_t i = 0; i <= t.size(); i++) {
        if (parens == 0 && (i == 0 || EndsStatement(t[i - 1])) && !(i < t.size() && t[i] == "else"))
            places.push_back({i, braces});
        if (i == t.size())
            break;
        braces += t[i] == "{" ? 1 : t[i] == "}" ? -1 : 0;
        parens += t[i] == "(" ? 1 : t[i] == ")" ? -1 : 0;
    }
    return places;
}

// The end of the statement that begins at `at`: past its `;`, or past the
// block that closes it (and its else).
std::size_t StatementEnd(const Tokens &t, std::size_t at) {
    if (IsComment(t[at]))
        return at + 1;
    int parens = 0;
    for (std::size_t i = at; i < t.size(); i++) {
        parens += t[i] == "(" ? 1 : t[i] == ")" ? -1 : 0;
        if (parens != 0)
            continue;
        if (t[i] == ";")
            return i + 1;
        if (t[i] == "{") {
            int braces = 0;
            std::size_t j = i;
            for (; j < t.size(); j++) {
                braces += t[j] == "{" ? 1 : t[j] == "}" ? -1 : 0;
                if (braces == 0)
                    break;
            }
            if (j + 1 < t.size() && t[j + 1] == "else")
                return StatementEnd(t, j + 2);
            return j + 1;
        }
    }
    return t.size();
}

// The statements inside functions: [begin, end) each.
std::vector<std::pair<std::size_t, std::size_t>> InnerStatements(const Tokens &t) {
    std::vector<std::pair<std::size_t, std::size_t>> statements;
    for (const Place &p : StatementPlaces(t))
        if (p.depth > 0 && p.at < t.size() && t[p.at] != "}")
            statements.push_back({p.at, StatementEnd(t, p.at)});
    return statements;
}

// Each edit changes the tokens, or, where it finds nothing to change,
// returns false.
bool RenameOne(Maker &m) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < m.tokens.size(); i++)
        if (IsNameOrLiteral(m.tokens[i]) && m.tokens[i] != "i")
            at.push_back(i);
    if (at.empty())
        return false;
    std::string &token = m.tokens[Pick(m, at)];
    token = IsLiteral(token) ? FreshLiteral(m) : FreshName(m, "v");
    return true;
}

// `a` becomes `a + b`, inside a line of a function's body.
bool ExtendExpression(Maker &m) {
    const std::vector<int> depths = BraceDepths(m.tokens);
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i + 1 < m.tokens.size(); i++) {
        const std::string &next = m.tokens[i + 1];
        if (depths[i] > 0 && IsNameOrLiteral(m.tokens[i]) && (next == ";" || next == ")" || next == ","))
            at.push_back(i);
    }
    if (at.empty())
        return false;
    Tokens more = {Pick(m, kOperators)};
    Term(m, more, 1);
    const std::size_t after = Pick(m, at) + 1;
    m.tokens.insert(m.tokens.begin() + static_cast<std::ptrdiff_t>(after), more.begin(), more.end());
    return true;
}

bool InsertStatement(Maker &m) {
    std::vector<Place> inside;
    for (const Place &p : StatementPlaces(m.tokens))
        if (p.depth > 0)
            inside.push_back(p);
    if (inside.empty())
        return false;
    const Place p = Pick(m, inside);
    Tokens statement;
    Statement(m, statement, p.depth);
    m.tokens.insert(m.tokens.begin() + static_cast<std::ptrdiff_t>(p.at), statement.begin(), statement.end());
    return true;
}

bool DeleteStatement(Maker &m) {
    const auto statements = InnerStatements(m.tokens);
    if (statements.size() < 4)
        return false;
    const auto [from, to] = Pick(m, statements);
    m.tokens.erase(m.tokens.begin() + static_cast<std::ptrdiff_t>(from),
                   m.tokens.begin() + static_cast<std::ptrdiff_t>(to));
    return true;
}

bool AddFunction(Maker &m) {
    std::vector<Place> between;
    for (const Place &p : StatementPlaces(m.tokens))
        if (p.depth == 0)
            between.push_back(p);
    const Place p = Pick(m, between);
    Tokens function;
    Function(m, function);
    m.tokens.insert(m.tokens.begin() + static_cast<std::ptrdiff_t>(p.at), function.begin(), function.end());
    return true;
}

// A statement into an if of its own: its lines indented anew.
bool WrapStatement(Maker &m) {
    const auto statements = InnerStatements(m.tokens);
    if (statements.empty())
        return false;
    const auto [from, to] = Pick(m, statements);
    Tokens head = {"if", "("};
    Expression(m, head, 0);
    Add(head, {")", "{"});
    m.tokens.insert(m.tokens.begin() + static_cast<std::ptrdiff_t>(to), "}");
    m.tokens.insert(m.tokens.begin() + static_cast<std::ptrdiff_t>(from), head.begin(), head.end());
    return true;
}

// A short statement taken far away, past many more tokens than its own,
// so that what a subsequence keeps is the rest, not it: without -M, both
// blame it on the commit that moved it.
bool MoveStatement(Maker &m) {
    std::vector<std::pair<std::size_t, std::size_t>> movable;
    for (const auto &s : InnerStatements(m.tokens))
        if (m.tokens[s.second - 1] == ";" && s.second - s.first <= 8)
            movable.push_back(s);
    if (movable.empty())
        return false;
    const auto [from, to] = Pick(m, movable);
    const Tokens moved(m.tokens.begin() + static_cast<std::ptrdiff_t>(from),
                       m.tokens.begin() + static_cast<std::ptrdiff_t>(to));
    Tokens rest = m.tokens;
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(from), rest.begin() + static_cast<std::ptrdiff_t>(to));
    std::vector<std::size_t> far;
    for (const Place &p : StatementPlaces(rest)) {
        const std::size_t distance = p.at > from ? p.at - from : from - p.at;
        if (p.depth > 0 && distance >= 4 * moved.size() + 12)
            far.push_back(p.at);
    }
    if (far.empty())
        return false;
    const std::size_t at = Pick(m, far);
    rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(at), moved.begin(), moved.end());
    m.tokens = std::move(rest);
    return true;
}

// A statement commented out: its tokens are words now.
bool CommentOut(Maker &m) {
    std::vector<std::pair<std::size_t, std::size_t>> simple;
    for (const auto &s : InnerStatements(m.tokens))
        if (m.tokens[s.second - 1] == ";")
            simple.push_back(s);
    if (simple.empty())
        return false;
    const auto [from, to] = Pick(m, simple);
    std::string comment = "/*";
    for (std::size_t i = from; i < to; i++)
        comment += " " + m.tokens[i];
    m.tokens.erase(m.tokens.begin() + static_cast<std::ptrdiff_t>(from + 1),
                   m.tokens.begin() + static_cast<std::ptrdiff_t>(to));
    m.tokens[from] = comment + " */";
    return true;
}

// A statement commented out, back: tokens that git blame and
// git-code-blame alike take for new ones.
bool Uncomment(Maker &m) {
    std::vector<std::size_t> comments;
    for (std::size_t i = 0; i < m.tokens.size(); i++)
        if (IsComment(m.tokens[i]))
            comments.push_back(i);
    if (comments.empty())
        return false;
    const std::size_t at = Pick(m, comments);
    std::istringstream words(m.tokens[at]);
    Tokens back;
    for (std::string word; words >> word;)
        if (word != "/*" && word != "*/")
            back.push_back(word);
    m.tokens.erase(m.tokens.begin() + static_cast<std::ptrdiff_t>(at));
    m.tokens.insert(m.tokens.begin() + static_cast<std::ptrdiff_t>(at), back.begin(), back.end());
    return true;
}

// The file rewritten: of its statements, some kept where they are, the
// others dropped or written anew, so that the tokens kept stand scattered
// among hundreds of others, and a longest subsequence is a long search.
bool Rewrite(Maker &m) {
    const auto statements = InnerStatements(m.tokens);
    if (statements.size() < 12)
        return false;
    Tokens rewritten;
    std::size_t at = 0;
    for (const auto &[from, to] : statements) {
        if (from < at)
            continue; // inside a block that was dropped or kept whole
        rewritten.insert(rewritten.end(), m.tokens.begin() + static_cast<std::ptrdiff_t>(at),
                         m.tokens.begin() + static_cast<std::ptrdiff_t>(from));
        const int choice = Below(m, 3);
        if (choice == 0)
            rewritten.insert(rewritten.end(), m.tokens.begin() + static_cast<std::ptrdiff_t>(from),
                             m.tokens.begin() + static_cast<std::ptrdiff_t>(to));
        else if (choice == 1)
            Statement(m, rewritten, 1);
        at = to;
    }
    rewritten.insert(rewritten.end(), m.tokens.begin() + static_cast<std::ptrdiff_t>(at), m.tokens.end());
    m.tokens = std::move(rewritten);
    return true;
}

struct Edit {
    const char *name;
    bool (*make)(Maker &);
    int weight;
};

const Edit kEdits[] = {
    {"rename", RenameOne, 6},       {"extend", ExtendExpression, 4}, {"insert", InsertStatement, 4},
    {"delete", DeleteStatement, 3}, {"function", AddFunction, 1},    {"wrap", WrapStatement, 2},
    {"move", MoveStatement, 2},     {"comment", CommentOut, 1},      {"uncomment", Uncomment, 1},
};

// Makes one edit of a kind chosen by weight; its name.
std::string EditOnce(Maker &m) {
    int total = 0;
    for (const Edit &e : kEdits)
        total += e.weight;
    for (;;) {
        int pick = Below(m, total);
        for (const Edit &e : kEdits) {
            if (pick < e.weight) {
                if (e.make(m))
                    return e.name;
                break;
            }
            pick -= e.weight;
        }
    }
}

// ---- Layouts ----------------------------------------------------------------

// How a version lays its tokens out. Where a line breaks depends on the
// tokens around the place and on the layout's own seed, not on the place's
// position, so that an edit leaves the lines around it as they were.
struct Layout {
    std::uint32_t seed = 0;
    std::string indent = "    ";
    bool braceAlone = false; // a function's or statement's { on a line of its own
    bool tight = false;      // no blank but where two tokens would run together
    int joinPercent = 0;     // statements that share the line before's
    int splitPercent = 0;    // places inside a statement where its line breaks
    int notePercent = 0;     // statements after a line comment of the layout's own
};

std::uint32_t Mix(std::uint32_t seed, const std::string &a, const std::string &b) {
    std::uint32_t h = 2166136261u ^ seed;
    for (const std::string *s : {&a, &b}) {
        for (const char c : *s)
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        h = (h ^ 0xff) * 16777619u;
    }
    return h;
}

bool Chance(const Layout &l, const std::string &a, const std::string &b, int percent) {
    return static_cast<int>(Mix(l.seed, a, b) % 100) < percent;
}

bool IsIdentifierByte(char c) { return IsWordLike(std::string(1, c)) || (c >= '0' && c <= '9') || c == '.'; }
bool IsBracket(const std::string &t) {
    return t == "(" || t == ")" || t == "{" || t == "}" || t == ";" || t == "," || IsComment(t);
}

// Whether two tokens written together would read as others.
bool MustPart(const std::string &a, const std::string &b) {
    if (IsIdentifierByte(a.back()) && IsIdentifierByte(b[0]))
        return true;
    if (a.back() == '"' && IsIdentifierByte(b[0]))
        return true;
    return !IsBracket(a) && !IsBracket(b) && !IsWordLike(a) && !IsWordLike(b) && !IsLiteral(a) && !IsLiteral(b);
}

bool Glued(const Layout &l, const std::string &a, const std::string &b) {
    if (MustPart(a, b))
        return false;
    if (l.tight)
        return true;
    return b == ";" || b == "," || b == ")" || a == "(" || (b == "(" && IsWordLike(a) && !IsKeyword(a));
}

// The text of the tokens in a layout: a statement a line, but for those
// joined, and lines split inside statements; braces where the layout
// puts them; indented by the braces open.
std::string Render(const Tokens &t, const Layout &l) {
    std::string text;
    int braces = 0, parens = 0;
    bool lineStart = true, continued = false;
    const auto newLine = [&]() {
        if (!lineStart)
            text += '\n';
        lineStart = true;
    };
    for (std::size_t i = 0; i < t.size(); i++) {
        const std::string &before = i > 0 ? t[i - 1] : std::string("^");
        if (t[i] == "}") {
            braces--;
            if (!(i > 0 && t[i - 1] == "{"))
                newLine();
        } else if (t[i] == "{" && parens == 0 && l.braceAlone) {
            newLine();
        }
        // A statement's line that goes on is indented twice more.
        if (lineStart) {
            for (int k = 0; k < braces + (continued ? 2 : 0); k++)
                text += l.indent;
        } else if (!Glued(l, before, t[i])) {
            text += ' ';
        }
        text += t[i];
        lineStart = false;
        continued = false;
        braces += t[i] == "{" ? 1 : 0;
        parens += t[i] == "(" ? 1 : t[i] == ")" ? -1 : 0;
        if (i + 1 == t.size())
            break;
        const std::string &next = t[i + 1];
        if (parens == 0 && EndsStatement(t[i])) {
            const bool join = braces > 0 && next != "}" && Chance(l, t[i], next, l.joinPercent);
            if (t[i] == "}" && next == "else" && !l.braceAlone)
                continue;
            if (!join)
                newLine();
            if (!join && braces > 0 && next != "}" && Chance(l, next, t[i], l.notePercent)) {
                for (int k = 0; k < braces; k++)
                    text += l.indent;
                text += "// see " + std::to_string(Mix(l.seed, next, t[i]) % 1000) + "\n";
            }
        } else if (next != ";" && next != ")" && t[i] != "(" && Chance(l, t[i], next, l.splitPercent)) {
            newLine();
            continued = true;
        }
    }
    text += '\n';
    return text;
}

Layout AnotherLayout(Maker &m) {
    const char *const indents[] = {"  ", "    ", "\t", "   "};
    Layout l;
    l.seed = static_cast<std::uint32_t>(m.random());
    l.indent = indents[Below(m, 4)];
    l.braceAlone = OneIn(m, 3);
    l.tight = OneIn(m, 4);
    l.joinPercent = OneIn(m, 2) ? 0 : 10 + Below(m, 30);
    l.splitPercent = OneIn(m, 2) ? 0 : 2 + Below(m, 8);
    l.notePercent = OneIn(m, 2) ? 0 : 5 + Below(m, 20);
    return l;
}

// ---- The histories, and their copies a token a line -----------------------

struct Version {
    std::string subject;
    std::string text; // as the history writes it
    Tokens meant;     // the tokens that it was written from, comments left out
    Tokens tokens;    // as clang reads it, a token a line
};

std::string Joined(const Tokens &tokens) {
    std::string lines;
    for (const std::string &t : tokens)
        lines += t + "\n";
    return lines;
}

Tokens Lines(const std::string &text) {
    Tokens lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The last commit of a history: the file a token a line, without its
// comments, and a name renamed.
void WriteTokenALine(Maker &m, std::vector<Version> &history) {
    RenameOne(m);
    const Tokens final = WithoutComments(m.tokens);
    history.push_back(
        {"c" + std::to_string(history.size()) + " a token a line, no comments, rename", Joined(final), final, {}});
}

// The history of a seed: tens of commits that edit tokens inside lines
// (and comment statements out and back in), lay the file out anew (lines
// joined, split, indented otherwise, other notes in comments), or do both.
std::vector<Version> EditedHistory(std::uint32_t seed) {
    Maker m{std::mt19937(seed), 0, {}};
    for (int i = 0; i < 3; i++)
        Function(m, m.tokens);
    Layout layout = AnotherLayout(m);
    std::vector<Version> history;
    history.push_back({"c0 first", Render(m.tokens, layout), WithoutComments(m.tokens), {}});
    for (int c = 1; c < 40; c++) {
        std::string subject = "c" + std::to_string(c);
        // Two in ten lay the file out anew, one in ten also edits it, the
        // others edit it alone.
        const int kind = Below(m, 10);
        if (kind < 3) {
            layout = AnotherLayout(m);
            subject += " reformat";
        }
        if (kind >= 2)
            for (int edits = 1 + Below(m, 3); edits > 0; edits--)
                subject += " " + EditOnce(m);
        history.push_back({subject, Render(m.tokens, layout), WithoutComments(m.tokens), {}});
    }
    WriteTokenALine(m, history);
    return history;
}

// A long file of a seed, rewritten at once: thousands of tokens, of which
// the rewrite keeps some statements here and there.
std::vector<Version> RewrittenHistory(std::uint32_t seed) {
    Maker m{std::mt19937(seed), 0, {}};
    for (int i = 0; i < 60; i++)
        Function(m, m.tokens);
    const Layout layout = AnotherLayout(m);
    std::vector<Version> history;
    history.push_back({"c0 first", Render(m.tokens, layout), m.tokens, {}});
    Rewrite(m);
    history.push_back({"c1 rewrite", Render(m.tokens, layout), m.tokens, {}});
    WriteTokenALine(m, history);
    return history;
}

// A fast-import stream of the versions as a.cpp, in their order, one
// minute apart.
std::string ImportStream(const std::vector<Version> &history, bool tokenLines) {
    std::string stream;
    for (std::size_t i = 0; i < history.size(); i++) {
        const std::string content = tokenLines ? Joined(history[i].tokens) : history[i].text;
        const std::string date = std::to_string(1798761600 + 60 * (i + 1)) + " +0000";
        stream += "commit refs/heads/main\nmark :" + std::to_string(i + 1) + "\nauthor A U Thor <author@example.com> " +
                  date + "\ncommitter C O Mitter <committer@example.com> " + date + "\ndata " +
                  std::to_string(history[i].subject.size()) + "\n" + history[i].subject + "\n" +
                  (i > 0 ? "from :" + std::to_string(i) + "\n" : "") + "M 100644 inline a.cpp\ndata " +
                  std::to_string(content.size()) + "\n" + content + "\n";
    }
    return stream;
}

void Import(const Folder &folder, const std::string &name, const std::string &stream) {
    Repository r{folder.path() + "/" + name};
    Init(r);
    folder.Write(name + ".stream", stream);
    Git(r, "fast-import --quiet < " + Quote(folder.path() + "/" + name + ".stream"));
    Git(r, "checkout -q main");
}

// A blame's lines, from its porcelain form: each line's commit's subject,
// and its text.
struct BlamedLine {
    std::string subject, text;
};

std::vector<BlamedLine> ReadPorcelain(const std::string &out) {
    std::map<std::string, std::string> subjects;
    std::vector<std::pair<std::string, std::string>> lines; // commit, text
    std::string commit;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.empty())
            continue;
        if (line[0] == '\t') {
            lines.push_back({commit, line.substr(1)});
        } else if (line.compare(0, 8, "summary ") == 0) {
            subjects[commit] = line.substr(8);
        } else if (line.size() > 40 && line[40] == ' ' && line.find_first_not_of("0123456789abcdef") == 40) {
            commit = line.substr(0, 40);
        }
    }
    std::vector<BlamedLine> blamed;
    for (const auto &[id, text] : lines)
        blamed.push_back({subjects[id], text});
    return blamed;
}

// ---- The comparison -------------------------------------------------------

// The spellings that stand at most once in every version.
std::map<std::string, bool> OnceEverywhere(const std::vector<Version> &history) {
    std::map<std::string, bool> once;
    for (const Version &v : history) {
        std::map<std::string, int> count;
        for (const std::string &t : v.tokens)
            count[t]++;
        for (const auto &[t, n] : count) {
            const auto found = once.find(t);
            once[t] = (found == once.end() || found->second) && n == 1;
        }
    }
    return once;
}

struct Tally {
    int tokens = 0, alike = 0;
};

const char *ClassOf(const std::string &t, bool once) {
    if (once && IsNameOrLiteral(t))
        return "names and literals once in every version";
    if (IsNameOrLiteral(t))
        return "names and literals repeated";
    if (IsKeyword(t))
        return "keywords";
    return "punctuation";
}

// The length of a longest common subsequence of a and b.
std::size_t CommonLength(const Tokens &a, const Tokens &b) {
    std::vector<std::size_t> row(b.size() + 1, 0), next(b.size() + 1, 0);
    for (const std::string &x : a) {
        for (std::size_t j = 0; j < b.size(); j++)
            next[j + 1] = x == b[j] ? row[j] + 1 : std::max(next[j], row[j + 1]);
        std::swap(row, next);
    }
    return row[b.size()];
}

Tokens Slice(const Tokens &t, std::size_t from, std::size_t to) {
    return Tokens(t.begin() + static_cast<std::ptrdiff_t>(from), t.begin() + static_cast<std::ptrdiff_t>(to));
}

// The version that made `token`, of the last: the first of the versions,
// up to the last, that hold it.
std::size_t MadeIn(const std::vector<Version> &history, const std::string &token) {
    std::size_t v = history.size() - 1;
    while (v > 0 && std::count(history[v - 1].tokens.begin(), history[v - 1].tokens.end(), token) > 0)
        v--;
    return v;
}

// Whether a token that stands once in `child` is a tie there: one longest
// common subsequence with `parent` keeps it, and another leaves it new.
bool KeptOrNewAlike(const Tokens &parent, const Tokens &child, const std::string &token) {
    const std::size_t c = static_cast<std::size_t>(std::find(child.begin(), child.end(), token) - child.begin());
    const std::size_t p = static_cast<std::size_t>(std::find(parent.begin(), parent.end(), token) - parent.begin());
    if (p == parent.size())
        return false;
    const std::size_t longest = CommonLength(parent, child);
    const std::size_t keeping = CommonLength(Slice(parent, 0, p), Slice(child, 0, c)) + 1 +
                                CommonLength(Slice(parent, p + 1, parent.size()), Slice(child, c + 1, child.size()));
    Tokens without = child;
    without.erase(without.begin() + static_cast<std::ptrdiff_t>(c));
    return keeping == longest && CommonLength(parent, without) == longest;
}

// The tokens that no order of the tokens of one spelling would blame
// alike: for each spelling and commit, how many more tokens one blame
// gives the commit than the other, halved.
int UnlikeInAnyOrder(const Tokens &final, const std::vector<BlamedLine> &a, const std::vector<BlamedLine> &b) {
    std::map<std::pair<std::string, std::string>, int> surplus;
    for (std::size_t i = 0; i < final.size(); i++) {
        surplus[{final[i], a[i].subject}]++;
        surplus[{final[i], b[i].subject}]--;
    }
    int unlike = 0;
    for (const auto &[key, n] : surplus)
        unlike += n > 0 ? n : -n;
    return unlike / 2;
}

// The share of the tokens that, in some order of the tokens of each
// spelling, must be blamed alike. An equal choice of a subsequence leaves
// apart which of a spelling's tokens a commit kept, and, where it chose
// among a parent's (a rewrite keeps a few of many `(`), how many of them
// live on: the histories here stay above 95%, a blame that lost the
// tokens of a reformat falls to a half and less.
constexpr double kLeastAlikeInSomeOrder = 0.9;

// Runs git-code-blame and git blame of a token a line on the final
// versions; their lines, each a token of `final`.
bool BlameBoth(const Folder &folder, const Tokens &final, std::vector<BlamedLine> &byCode,
               std::vector<BlamedLine> &byLines) {
    Invocation codeBlame;
    codeBlame.argv = {GIT_CODE_BLAME_PATH, "--formatter-edits", "--porcelain", "HEAD", "--", "a.cpp"};
    codeBlame.directory = folder.path() + "/code";
    const Outcome ours = RunProgram(codeBlame);
    EXPECT_EQ(ours.status, 0) << ours.err;
    byCode = ReadPorcelain(ours.out);
    byLines = ReadPorcelain(Git(Repository{folder.path() + "/tokens"}, "blame --minimal --porcelain HEAD -- a.cpp"));
    EXPECT_EQ(byCode.size(), final.size());
    EXPECT_EQ(byLines.size(), final.size());
    for (std::size_t i = 0; i < final.size() && i < byCode.size() && i < byLines.size(); i++) {
        EXPECT_EQ(byCode[i].text, final[i]) << "line " << i + 1;
        EXPECT_EQ(byLines[i].text, final[i]) << "line " << i + 1;
    }
    return !::testing::Test::HasFailure();
}

// Keeps the repositories of a history that failed, for a closer look;
// where they are.
std::string Kept(const Folder &folder, std::uint32_t seed) {
    const char *tmp = std::getenv("TMPDIR");
    const std::string path =
        std::string(tmp != nullptr ? tmp : "/tmp") + "/kit-code-blame-seed-" + std::to_string(seed);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::copy(folder.path(), path, std::filesystem::copy_options::recursive, ignored);
    return path;
}

// Each version's tokens, as clang reads them: those that it was written
// from, where the layouts part every two tokens that would run together.
void ReadTokens(const std::string &clang, const Folder &folder, std::vector<Version> &history) {
    for (Version &v : history) {
        folder.Write("version.cpp", v.text);
        std::string text, error;
        ASSERT_TRUE(ClangTokenText(clang, folder.path() + "/version.cpp", tokens::Dialect::Cxx, text, error)) << error;
        v.tokens = Lines(text);
        ASSERT_EQ(v.tokens, v.meant) << v.subject << ":\n" << v.text;
    }
}

// Compares the blames of a history's last version, token by token.
void CompareBlames(const std::string &clang, std::uint32_t seed, std::vector<Version> history, double lostShare) {
    const Folder folder;
    ReadTokens(clang, folder, history);
    // The last version is its own copy: the lines that git-code-blame
    // blames are the tokens that git blame does.
    const Tokens &final = history.back().tokens;
    Import(folder, "code", ImportStream(history, false));
    Import(folder, "tokens", ImportStream(history, true));
    std::vector<BlamedLine> byCode, byLines;
    if (BlameBoth(folder, final, byCode, byLines)) {
        const std::map<std::string, bool> once = OnceEverywhere(history);
        std::map<std::string, std::size_t> versionOf;
        for (std::size_t v = 0; v < history.size(); v++)
            versionOf[history[v].subject] = v;
        std::map<std::string, Tally> tallies;
        int ties = 0, kept = 0, lostTokens = 0, unchecked = 0;
        for (std::size_t i = 0; i < final.size(); i++) {
            const bool unique = once.at(final[i]) && IsNameOrLiteral(final[i]);
            const bool alike = byCode[i].subject == byLines[i].subject;
            Tally &t = tallies[ClassOf(final[i], unique)];
            t.tokens++;
            t.alike += alike;
            if (alike || !unique)
                continue;
            if (::testing::Test::HasFailure()) {
                unchecked++;
                continue;
            }
            // The newer of the two commits made it, or kept it: which, a
            // longest subsequence must leave open.
            const std::size_t newer = std::max(versionOf.at(byCode[i].subject), versionOf.at(byLines[i].subject));
            const bool tie = KeptOrNewAlike(history[newer - 1].tokens, history[newer].tokens, final[i]);
            ties += tie;
            const std::string &madeBy = history[MadeIn(history, final[i])].subject;
            const bool made = madeBy == byCode[i].subject;
            kept += made && !tie;
            const bool lost = !tie && !made && madeBy == byLines[i].subject && lostShare > 0;
            lostTokens += lost;
            if (lost)
                continue;
            EXPECT_TRUE(tie || made) << final[i] << ", line " << i + 1 << ": git-code-blame blames \""
                                     << byCode[i].subject << "\", git blame of a token a line \""
                                     << byLines[i].subject << "\"";
        }
        Tally all;
        for (const auto &[name, t] : tallies) {
            std::printf("seed %u: %s: %d of %d blamed alike (%.1f%%)\n", seed, name.c_str(), t.alike, t.tokens,
                        100.0 * t.alike / t.tokens);
            all.tokens += t.tokens;
            all.alike += t.alike;
        }
        const int unlike = UnlikeInAnyOrder(final, byCode, byLines);
        const int tokens = all.tokens;
        std::printf("seed %u: all tokens: %d of %d blamed alike (%.1f%%), %d in some order of each spelling's "
                    "(%.1f%%)\n",
                    seed, all.alike, tokens, 100.0 * all.alike / tokens, tokens - unlike,
                    100.0 * (tokens - unlike) / tokens);
        EXPECT_EQ(unchecked, 0) << "more names and literals once in every version blamed apart, not looked into";
        if (ties > 0)
            std::printf("seed %u: %d names and literals once in every version blamed apart, where their commit "
                        "could keep them or not\n",
                        seed, ties);
        if (kept > 0)
            std::printf("seed %u: %d names and literals once in every version kept by git-code-blame on lines kept "
                        "whole, given up by git blame of a token a line\n",
                        seed, kept);
        const Tally &unique = tallies["names and literals once in every version"];
        std::printf("seed %u: %d names and literals once in every version new to git-code-blame past the cost bound\n",
                    seed, lostTokens);
        EXPECT_LE(lostTokens, lostShare * unique.tokens);
        EXPECT_GE(tokens - unlike, kLeastAlikeInSomeOrder * tokens);
    }
    if (::testing::Test::HasFailure())
        std::printf("seed %u: the two repositories are kept in %s\n", seed, Kept(folder, seed).c_str());
}

#define SKIP_WITHOUT_CLANG()                                                                                           \
    if (FindClang().empty())                                                                                           \
    GTEST_SKIP() << "clang is not installed here (Debian's clang package): nothing to compare with"

class GitCodeBlameTokens : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(GitCodeBlameTokens, BlamesEachTokenOfAnEditedHistoryAsGitBlameOfATokenALine) {
    SKIP_WITHOUT_CLANG();
    SCOPED_TRACE("seed " + std::to_string(GetParam()));
    CompareBlames(FindClang(), GetParam(), EditedHistory(GetParam()), 0);
}

TEST_P(GitCodeBlameTokens, BlamesEachTokenOfALongFileRewrittenAsGitBlameOfATokenALine) {
    SKIP_WITHOUT_CLANG();
    SCOPED_TRACE("seed " + std::to_string(GetParam()));
    CompareBlames(FindClang(), GetParam(), RewrittenHistory(GetParam()), 0.02);
}

INSTANTIATE_TEST_SUITE_P(Seeds, GitCodeBlameTokens, ::testing::Range(1u, 11u));

} // namespace
