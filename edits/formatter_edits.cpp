// SPDX-License-Identifier: MIT
#include "edits/formatter_edits.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace edits {
namespace {

using tokens::Unit;
using tokens::Units;

// ---- A side's token stream ------------------------------------------------

// A line that a block may move: its tokens, and the comment that ends it.
struct Line {
    std::string tokens; // the tokens' texts, a line feed after each
    std::string words;  // the same for the words of its comments
    std::vector<std::uint32_t> wordUnits;
};

struct Block {
    Edits kind = kIncludes;
    std::vector<Line> lines;
    bool commentLines = false; // comments stand alone on lines among the includes
};

// One element of a side's tokens: a token, or a block of lines.
struct Element {
    std::string_view text;  // a token's (a block's: empty)
    std::uint32_t unit = 0; // the unit that it stands for (a block's first; an added brace's neighbour)
    bool inDirective = false;
    bool startsDirective = false;
    bool glued = false;      // written with no blank after the token before (F( in #define F(x))
    std::int32_t block = -1; // into Side::blocks
};

struct Side {
    const Units *units = nullptr;
    std::vector<Element> elements;
    std::vector<Block> blocks;
    std::vector<bool> setAside; // by unit: words compared elsewhere, or not at all
};

bool IsToken(const Unit &u) { return u.kind == tokens::UnitKind::Token; }

std::string_view Text(const Side &s, std::uint32_t unit) { return tokens::TextOf(*s.units, s.units->units[unit]); }

bool StartsInclude(const Unit &u) {
    return IsToken(u) && (u.flags & tokens::kStartsDirective) && u.directive == tokens::DirectiveName::Include;
}

bool ContinuesDirective(const Unit &u) {
    return IsToken(u) && (u.flags & tokens::kInDirective) && !(u.flags & tokens::kStartsDirective);
}

// An #include (or #include_next, #import) of a header named as <a.h> or
// "a.h": an #include of a macro's expansion, which formatters leave where
// it stands, is none that a block may move.
bool NamesAHeader(const Side &s, std::uint32_t unit) {
    const std::vector<Unit> &units = s.units->units;
    if (!StartsInclude(units[unit]))
        return false;
    for (std::uint32_t at = unit + 1, tokens = 0;
         at < units.size() && (ContinuesDirective(units[at]) || !IsToken(units[at])); at++) {
        if (!IsToken(units[at]) || ++tokens < 2)
            continue;
        const std::string_view name = Text(s, at);
        return !name.empty() && (name.front() == '<' || name.front() == '"');
    }
    return false;
}

// The words of the comment that starts at `unit`, taken into `line`;
// returns the unit after them.
std::uint32_t TakeComment(const Side &s, std::uint32_t unit, Line &line) {
    const std::vector<Unit> &units = s.units->units;
    do {
        line.words.append(Text(s, unit)).push_back('\n');
        line.wordUnits.push_back(unit);
        unit++;
    } while (unit < units.size() && !IsToken(units[unit]) && !(units[unit].flags & tokens::kStartsComment));
    return unit;
}

// Takes the comments that start on `lastLine` or before, after a line's
// tokens: those that end the line.
std::uint32_t TakeEndingComments(const Side &s, std::uint32_t unit, std::uint32_t lastLine, Line &line) {
    const std::vector<Unit> &units = s.units->units;
    while (unit < units.size() && !IsToken(units[unit]) && units[unit].line <= lastLine)
        unit = TakeComment(s, unit, line);
    return unit;
}

void TakeToken(const Side &s, std::uint32_t unit, Line &line, std::uint32_t &lastLine) {
    line.tokens.append(Text(s, unit)).push_back('\n');
    lastLine = std::max(lastLine, s.units->units[unit].lastLine);
}

// An include directive from `unit`, with the comments within it and at its
// end; returns the unit after it.
std::uint32_t ReadIncludeLine(const Side &s, std::uint32_t unit, Line &line) {
    const std::vector<Unit> &units = s.units->units;
    std::uint32_t lastLine = 0;
    TakeToken(s, unit++, line, lastLine);
    for (;;) {
        unit = TakeEndingComments(s, unit, lastLine, line);
        if (unit == units.size() || !ContinuesDirective(units[unit]))
            return unit;
        TakeToken(s, unit++, line, lastLine);
    }
}

// Whether a unit may begin a declaration: the text's first token, or one
// after a semicolon, a brace or a directive.
bool AtDeclarationStart(const Side &s, std::uint32_t unit) {
    const std::vector<Unit> &units = s.units->units;
    for (std::uint32_t before = unit; before-- > 0;) {
        if (!IsToken(units[before]))
            continue;
        if (units[before].flags & tokens::kInDirective)
            return true;
        const std::string_view t = Text(s, before);
        return t == ";" || t == "{" || t == "}" || t == "<%" || t == "%>";
    }
    return true;
}

// A using-declaration from `unit` (using ns::name;), with its comments;
// returns the unit after it, or `unit` where none stands there.
std::uint32_t ReadUsingLine(const Side &s, std::uint32_t unit, Line &line) {
    const std::vector<Unit> &units = s.units->units;
    if (Text(s, unit) != "using" || !AtDeclarationStart(s, unit))
        return unit;
    Line read;
    std::uint32_t lastLine = 0, at = unit;
    bool qualified = false;
    TakeToken(s, at++, read, lastLine);
    for (;;) {
        at = TakeEndingComments(s, at, lastLine, read);
        if (at == units.size() || (units[at].flags & tokens::kInDirective))
            return unit;
        const std::string_view t = Text(s, at);
        if (t == "=" || t == "namespace" || t == "enum" || t == "{" || t == "}" || t == "(" || t == "<%" ||
            t == "operator" || t == "template" || t == "<")
            return unit;
        qualified = qualified || t == "::";
        TakeToken(s, at++, read, lastLine);
        if (t == ";")
            break;
    }
    if (!qualified)
        return unit;
    line = std::move(read);
    return TakeEndingComments(s, at, lastLine, line);
}

// Reads one line of the kind `kind` from `unit`: the unit after it, or
// `unit` where none stands there.
std::uint32_t ReadLine(const Side &s, Edits kind, std::uint32_t unit, Line &line) {
    if (kind == kIncludes)
        return NamesAHeader(s, unit) ? ReadIncludeLine(s, unit, line) : unit;
    return ReadUsingLine(s, unit, line);
}

// A block of lines of one kind from `unit`, as an element; the unit after
// it, or `unit` where none stands there.
std::uint32_t ReadBlock(Side &s, Edits kind, std::uint32_t unit) {
    const std::vector<Unit> &units = s.units->units;
    Block block;
    block.kind = kind;
    std::uint32_t at = unit;
    while (at < units.size()) {
        // Using-declarations stand on lines that follow one another: a
        // blank line ends their block, as it ends clang-format's.
        if (kind == kUsings && at != unit && units[at].line > units[at - 1].lastLine + 1)
            break;
        // A comment on lines of its own between two includes is no code:
        // its words are compared with the rest, and the includes on
        // either side stay in one block, in their order.
        if (kind == kIncludes && at != unit && !IsToken(units[at])) {
            std::uint32_t after = at;
            while (after < units.size() && !IsToken(units[after]))
                after++;
            Line probe;
            if (after == units.size() || ReadLine(s, kind, after, probe) == after)
                break;
            block.commentLines = true;
            at = after;
            continue;
        }
        Line line;
        const std::uint32_t next = ReadLine(s, kind, at, line);
        if (next == at)
            break;
        block.lines.push_back(std::move(line));
        at = next;
    }
    if (at == unit)
        return unit;
    Element e;
    e.unit = unit;
    e.inDirective = kind == kIncludes;
    e.block = static_cast<std::int32_t>(s.blocks.size());
    s.blocks.push_back(std::move(block));
    s.elements.push_back(e);
    return at;
}

void ReadElements(Side &s) {
    const std::vector<Unit> &units = s.units->units;
    s.setAside.assign(units.size(), false);
    for (std::uint32_t unit = 0; unit < units.size();) {
        if (!IsToken(units[unit])) {
            unit++;
            continue;
        }
        std::uint32_t next = ReadBlock(s, kIncludes, unit);
        if (next == unit)
            next = ReadBlock(s, kUsings, unit);
        if (next != unit) {
            unit = next;
            continue;
        }
        Element e;
        e.text = Text(s, unit);
        e.unit = unit;
        e.inDirective = units[unit].flags & tokens::kInDirective;
        e.startsDirective = units[unit].flags & tokens::kStartsDirective;
        e.glued = units[unit].flags & tokens::kGlued;
        s.elements.push_back(e);
        unit++;
    }
}

// ---- Comparing elements ---------------------------------------------------

std::vector<std::string> TokensOf(const Block &b) {
    std::vector<std::string> keys;
    for (const Line &line : b.lines)
        keys.push_back(line.tokens);
    return keys;
}

std::vector<std::pair<std::string, std::string>> LinesOf(const Block &b) {
    std::vector<std::pair<std::string, std::string>> keys;
    for (const Line &line : b.lines)
        keys.emplace_back(line.tokens, line.words);
    return keys;
}

template <class T> std::vector<T> Sorted(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v;
}

template <class T> std::vector<T> Unique(std::vector<T> sorted) {
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

// Two blocks alike but for their order, which `made` then says; where
// their lines moved with their comments, those comments are set aside,
// compared here.
bool SameBlock(Side &a, const Block &x, Side &b, const Block &y, Edits &made) {
    if (x.kind != y.kind)
        return false;
    const std::vector<std::string> xs = TokensOf(x), ys = TokensOf(y);
    if (xs == ys)
        return true;
    // No formatter moves an include across a comment line.
    if (x.commentLines || y.commentLines)
        return false;
    const auto lines = [](const Block &block) { return Sorted(LinesOf(block)); };
    if (Sorted(xs) != Sorted(ys)) {
        // clang-format drops an include, or a using-declaration, that
        // another, the same to its comment, repeats in the block.
        if (Unique(lines(x)) != Unique(lines(y)))
            return false;
        made |= x.kind;
        return true;
    }
    made |= x.kind;
    if (lines(x) == lines(y)) {
        for (const Line &line : x.lines)
            for (const std::uint32_t unit : line.wordUnits)
                a.setAside[unit] = true;
        for (const Line &line : y.lines)
            for (const std::uint32_t unit : line.wordUnits)
                b.setAside[unit] = true;
    }
    return true;
}

bool SameElement(Side &a, const Element &x, Side &b, const Element &y, Edits &made) {
    if (x.block >= 0 || y.block >= 0)
        return x.block >= 0 && y.block >= 0 &&
               SameBlock(a, a.blocks[static_cast<std::size_t>(x.block)], b, b.blocks[static_cast<std::size_t>(y.block)],
                         made);
    return x.text == y.text && x.inDirective == y.inDirective && x.glued == y.glued;
}

// The first place where two streams of elements part; their sizes where
// none.
std::pair<std::size_t, std::size_t> FirstParting(Side &a, const std::vector<Element> &x, Side &b,
                                                 const std::vector<Element> &y, Edits &made) {
    std::size_t i = 0;
    while (i < x.size() && i < y.size() && SameElement(a, x[i], b, y[i], made))
        i++;
    return {i, i};
}

// ---- Reading a side as if every body were braced ----------------------------

// The elements read as code: the code of the text, where directives are
// foreign, or a #define's body, all of whose elements are its directive's;
// in the dialect of the side that they come from.
struct View {
    const std::vector<Element> &e;
    bool directive = false;
    tokens::Dialect dialect = tokens::Dialect::Cxx;
};

bool Foreign(const View &v, std::size_t i) { return v.e[i].inDirective != v.directive; }

bool Is(const View &v, std::size_t i, std::string_view text) {
    return v.e[i].block < 0 && !Foreign(v, i) && v.e[i].text == text;
}
bool IsOpening(const View &v, std::size_t i) { return Is(v, i, "{") || Is(v, i, "<%"); }
bool IsClosing(const View &v, std::size_t i) { return Is(v, i, "}") || Is(v, i, "%>"); }

// C has no namespaces: there, namespace is a name like any other (int
// namespace;).
bool IsNamespaceKeyword(const View &v, std::size_t i) {
    return v.dialect == tokens::Dialect::Cxx && Is(v, i, "namespace");
}

constexpr std::size_t kNoStatement = static_cast<std::size_t>(-1);

// The element after the brackets that open at `at` (`open` and `close`
// their spellings), foreign ones aside; none where they do not close.
std::size_t AfterBrackets(const View &v, std::size_t at, std::size_t end, std::string_view open, std::string_view close,
                          std::string_view open2 = {}, std::string_view close2 = {}) {
    if (at >= end || !(Is(v, at, open) || (!open2.empty() && Is(v, at, open2))))
        return kNoStatement;
    int depth = 0;
    for (std::size_t i = at; i < end; i++) {
        if (Is(v, i, open) || (!open2.empty() && Is(v, i, open2)))
            depth++;
        else if ((Is(v, i, close) || (!close2.empty() && Is(v, i, close2))) && --depth == 0)
            return i + 1;
    }
    return kNoStatement;
}

std::size_t AfterParentheses(const View &v, std::size_t at, std::size_t end) {
    return AfterBrackets(v, at, end, "(", ")");
}

std::size_t CompoundEnd(const View &v, std::size_t at, std::size_t end) {
    return AfterBrackets(v, at, end, "{", "}", "<%", "%>");
}

// The end of an expression or a declaration: its semicolon, with every
// bracket before it closed; none where a brace closes first, a foreign
// element stands in it, or the span ends.
std::size_t SimpleStatementEnd(const View &v, std::size_t at, std::size_t end) {
    int depth = 0;
    for (std::size_t i = at; i < end; i++) {
        if (Foreign(v, i))
            return kNoStatement;
        if (v.e[i].block >= 0)
            continue;
        if (Is(v, i, "(") || Is(v, i, "[") || Is(v, i, "<:") || IsOpening(v, i))
            depth++;
        else if (Is(v, i, ")") || Is(v, i, "]") || Is(v, i, ":>") || IsClosing(v, i))
            depth--;
        if (depth < 0)
            return kNoStatement;
        if (depth == 0 && Is(v, i, ";"))
            return i + 1;
    }
    return kNoStatement;
}

// Where the statement from `at` ends, read as C and C++'s grammar reads
// statements; none where it cannot be read so (it runs out, or a
// directive stands in it, which no formatter braces across).
std::size_t StatementEnd(const View &v, std::size_t at, std::size_t end) {
    if (at >= end || Foreign(v, at))
        return kNoStatement;
    if (v.e[at].block >= 0)
        return at + 1;
    if (IsOpening(v, at))
        return CompoundEnd(v, at, end);
    if (Is(v, at, "if")) {
        std::size_t i = at + 1;
        if (i < end && Is(v, i, "constexpr"))
            i++;
        i = AfterParentheses(v, i, end);
        i = i == kNoStatement ? i : StatementEnd(v, i, end);
        if (i != kNoStatement && i < end && Is(v, i, "else"))
            i = StatementEnd(v, i + 1, end);
        return i;
    }
    if (Is(v, at, "for") || Is(v, at, "while") || Is(v, at, "switch")) {
        const std::size_t i = AfterParentheses(v, at + 1, end);
        return i == kNoStatement ? i : StatementEnd(v, i, end);
    }
    if (Is(v, at, "do")) {
        std::size_t i = StatementEnd(v, at + 1, end);
        if (i == kNoStatement || i >= end || !Is(v, i, "while"))
            return kNoStatement;
        i = AfterParentheses(v, i + 1, end);
        return i != kNoStatement && i < end && Is(v, i, ";") ? i + 1 : kNoStatement;
    }
    if (Is(v, at, "try")) {
        std::size_t i = CompoundEnd(v, at + 1, end);
        while (i != kNoStatement && i < end && Is(v, i, "catch")) {
            i = AfterParentheses(v, i + 1, end);
            i = i == kNoStatement ? i : CompoundEnd(v, i, end);
        }
        return i;
    }
    if (Is(v, at, "else"))
        return kNoStatement;
    return SimpleStatementEnd(v, at, end);
}

struct Braced {
    View in;
    std::vector<Element> out;
};

void Copy(Braced &b, std::size_t at) { b.out.push_back(b.in.e[at]); }

void CopyTo(Braced &b, std::size_t at, std::size_t to) {
    for (; at < to; at++)
        Copy(b, at);
}

// A brace that the braced reading adds, before the element at `next`.
void AddBrace(Braced &b, std::string_view text, std::size_t next) {
    Element brace;
    brace.text = text;
    brace.inDirective = b.in.directive;
    const std::vector<Element> &e = b.in.e;
    brace.unit = next < e.size() ? e[next].unit : e.back().unit;
    b.out.push_back(brace);
}

void BraceSpan(Braced &b, std::size_t at, std::size_t end);

// A control statement's body from `at`, braced where it is a single
// statement that can be read; returns where it ends, or `at` where it
// cannot be read, which then goes on as it stands.
std::size_t BraceBody(Braced &b, std::size_t at, std::size_t end) {
    if (at < end && IsOpening(b.in, at)) {
        const std::size_t after = CompoundEnd(b.in, at, end);
        if (after == kNoStatement)
            return at;
        Copy(b, at);
        BraceSpan(b, at + 1, after - 1);
        Copy(b, after - 1);
        return after;
    }
    const std::size_t after = StatementEnd(b.in, at, end);
    if (after == kNoStatement)
        return at;
    AddBrace(b, "{", at);
    BraceSpan(b, at, after);
    AddBrace(b, "}", after);
    return after;
}

// The statements whose single-statement bodies formatters brace: not
// switch, whose body is its cases.
bool IsControl(const View &v, std::size_t i) {
    return Is(v, i, "if") || Is(v, i, "else") || Is(v, i, "for") || Is(v, i, "while") || Is(v, i, "do");
}

// A control statement from `at`; returns where to go on.
std::size_t BraceControl(Braced &b, std::size_t at, std::size_t end) {
    const View &v = b.in;
    Copy(b, at);
    std::size_t i = at + 1;
    if (Is(v, at, "else"))
        // else if is read as else { if }, which formatters write either way.
        return BraceBody(b, i, end);
    if (Is(v, at, "do")) {
        i = BraceBody(b, i, end);
        if (i < end && Is(v, i, "while")) {
            const std::size_t after = AfterParentheses(v, i + 1, end);
            if (after == kNoStatement)
                return i;
            CopyTo(b, i, after);
            i = after;
        }
        return i;
    }
    if (Is(v, at, "if") && i < end && Is(v, i, "constexpr"))
        Copy(b, i++);
    const std::size_t after = AfterParentheses(v, i, end);
    if (after == kNoStatement)
        return i;
    CopyTo(b, i, after);
    return BraceBody(b, after, end);
}

void BraceSpan(Braced &b, std::size_t at, std::size_t end) {
    while (at < end) {
        if (IsControl(b.in, at))
            at = BraceControl(b, at, end);
        else
            Copy(b, at++);
    }
}

// ---- Scopes: what each brace opens, and which semicolons do nothing ---------

enum class Scope : std::uint8_t { File, Namespace, Linkage, Class, Function, Compound, Initializer };

bool IsBlockScope(Scope s) { return s == Scope::Function || s == Scope::Compound; }

struct Frame {
    Scope scope = Scope::File;
    bool empty = true; // no token since the statement's start
    std::size_t statementStart = 0;
    int brackets = 0;
};

struct Scoping {
    std::vector<bool> idle;                   // by element: a semicolon that declares or does nothing
    std::vector<std::uint32_t> namespaceEnds; // the units of the braces that close namespaces
};

bool IsClassKey(std::string_view t) { return t == "class" || t == "struct" || t == "union" || t == "enum"; }

// Past a template's parameters, which say nothing of what it declares.
std::size_t AfterTemplateHead(const View &v, std::size_t first, std::size_t at) {
    if (!Is(v, first, "template") || first + 1 >= at || !Is(v, first + 1, "<"))
        return first;
    int depth = 0;
    for (std::size_t i = first + 1; i < at; i++) {
        depth += Is(v, i, "<") ? 1 : Is(v, i, ">") ? -1 : 0;
        if (depth == 0)
            return i + 1;
    }
    return first;
}

// What the brace at `at` opens, by the statement that it stands in.
Scope Opens(const View &v, const Frame &f, std::size_t at) {
    if (f.empty)
        return IsBlockScope(f.scope) ? Scope::Compound : Scope::Initializer;
    const std::size_t first = AfterTemplateHead(v, f.statementStart, at);
    bool equals = false, parenthesis = false, classKey = false, named = false;
    for (std::size_t i = first; i < at; i++) {
        equals = equals || Is(v, i, "=");
        parenthesis = parenthesis || Is(v, i, ")");
        classKey = classKey || (v.e[i].block < 0 && !Foreign(v, i) && IsClassKey(v.e[i].text));
        named = named || IsNamespaceKeyword(v, i);
    }
    if (named && !IsBlockScope(f.scope))
        return Scope::Namespace;
    if (Is(v, first, "extern") && first + 1 < at && v.e[first + 1].text.substr(0, 1) == "\"")
        return Scope::Linkage;
    if (IsBlockScope(f.scope)) {
        if (Is(v, at - 1, "else") || Is(v, at - 1, "do") || Is(v, at - 1, "try"))
            return Scope::Compound;
        const bool control = Is(v, first, "if") || Is(v, first, "for") || Is(v, first, "while") ||
                             Is(v, first, "switch") || Is(v, first, "catch");
        if (Is(v, at - 1, ")") && control)
            return Scope::Compound;
    }
    if (classKey && !equals && !parenthesis)
        return Scope::Class;
    if (!IsBlockScope(f.scope) && !equals && parenthesis)
        return Scope::Function;
    return Scope::Initializer;
}

// Whether the colon at `at` ends a label, a case or an access specifier.
bool EndsLabel(const View &v, const Frame &f, std::size_t at) {
    if (f.empty || f.brackets != 0)
        return false;
    const std::size_t first = f.statementStart;
    if (f.scope == Scope::Class)
        return Is(v, first, "public") || Is(v, first, "private") || Is(v, first, "protected");
    return IsBlockScope(f.scope) && (Is(v, first, "case") || Is(v, first, "default") || at == first + 1);
}

void StartStatement(Frame &f, std::size_t next) {
    f.empty = true;
    f.statementStart = next;
}

// Reads the scopes of the elements [from, to), which stand in `outer`.
void ReadScopes(const View &v, std::size_t from, std::size_t to, Scope outer, Scoping &s) {
    std::vector<Frame> frames{Frame{outer, true, from, 0}};
    for (std::size_t i = from; i < to; i++) {
        if (Foreign(v, i))
            continue;
        Frame &f = frames.back();
        if (v.e[i].block >= 0) {
            StartStatement(f, i + 1);
            continue;
        }
        if (IsOpening(v, i)) {
            const Scope opened = Opens(v, f, i);
            f.empty = false;
            frames.push_back(Frame{opened, true, i + 1, 0});
            continue;
        }
        if (IsClosing(v, i)) {
            if (frames.size() == 1)
                continue;
            const Scope closed = frames.back().scope;
            frames.pop_back();
            if (closed == Scope::Namespace)
                s.namespaceEnds.push_back(v.e[i].unit);
            if (closed != Scope::Class && closed != Scope::Initializer)
                StartStatement(frames.back(), i + 1);
            continue;
        }
        if (Is(v, i, "(") || Is(v, i, "[") || Is(v, i, "<:"))
            f.brackets++;
        else if ((Is(v, i, ")") || Is(v, i, "]") || Is(v, i, ":>")) && f.brackets > 0)
            f.brackets--;
        if (Is(v, i, ";") && f.brackets == 0) {
            s.idle[i] = f.empty;
            StartStatement(f, i + 1);
        } else if (Is(v, i, ":") && EndsLabel(v, f, i)) {
            StartStatement(f, i + 1);
        } else {
            if (f.empty)
                f.statementStart = i;
            f.empty = false;
        }
    }
}

// ---- Each #define's body, read as code ---------------------------------------

struct Definition {
    std::size_t body, end; // its body's elements, from after its name and parameters
};

// The #defines among the elements.
std::vector<Definition> Definitions(const std::vector<Element> &e) {
    std::vector<Definition> found;
    for (std::size_t i = 0; i < e.size(); i++) {
        if (!e[i].startsDirective || i + 2 >= e.size() || e[i + 1].text != "define")
            continue;
        std::size_t end = i + 1;
        while (end < e.size() && e[end].inDirective && !e[end].startsDirective && e[end].block < 0)
            end++;
        // The name, and the parameters that a parenthesis glued to it opens.
        std::size_t body = std::min(i + 3, end);
        if (body < end && e[body].glued) {
            while (body < end && e[body].text != ")")
                body++;
            body = std::min(body + 1, end);
        }
        found.push_back({body, end});
        i = end - 1;
    }
    return found;
}

// A side read as if every body were braced, in code and in each #define's
// body, without the semicolons that declare or do nothing.
std::vector<Element> BracedForm(const Side &s, std::vector<std::uint32_t> *namespaceEnds) {
    const std::vector<Element> &elements = s.elements;
    const tokens::Dialect dialect = s.units->dialect;
    Braced code{View{elements, false, dialect}, {}};
    const std::vector<Definition> definitions = Definitions(elements);
    // The code first, directives copied as they stand; then each #define's
    // body in its place.
    std::size_t at = 0;
    for (const Definition &d : definitions) {
        BraceSpan(code, at, d.body);
        Braced body{View{elements, true, dialect}, {}};
        BraceSpan(body, d.body, d.end);
        code.out.insert(code.out.end(), body.out.begin(), body.out.end());
        at = d.end;
    }
    BraceSpan(code, at, elements.size());
    Scoping scoping;
    scoping.idle.assign(code.out.size(), false);
    ReadScopes(View{code.out, false, dialect}, 0, code.out.size(), Scope::File, scoping);
    for (const Definition &d : Definitions(code.out))
        ReadScopes(View{code.out, true, dialect}, d.body, d.end, Scope::Function, scoping);
    if (namespaceEnds != nullptr)
        *namespaceEnds = scoping.namespaceEnds;
    std::vector<Element> kept;
    for (std::size_t i = 0; i < code.out.size(); i++)
        if (!scoping.idle[i])
            kept.push_back(code.out[i]);
    return kept;
}

// ---- Comments after the braces that close namespaces -------------------------

// Sets aside the namespace comments of a side, and gives their texts, by
// the closing brace that each follows (its number among them).
std::string SetAsideNamespaceComments(Side &s, const std::vector<std::uint32_t> &ends) {
    const std::vector<Unit> &units = s.units->units;
    std::string said;
    for (std::size_t n = 0; n < ends.size(); n++) {
        const std::uint32_t brace = ends[n];
        std::uint32_t at = brace + 1;
        if (at < units.size() && IsToken(units[at]) && Text(s, at) == ";")
            at++;
        if (at >= units.size() || IsToken(units[at]) || !(units[at].flags & tokens::kStartsComment) ||
            units[at].line != units[brace].lastLine)
            continue;
        Line comment;
        const std::uint32_t after = TakeComment(s, at, comment);
        std::vector<std::string_view> words;
        for (std::uint32_t unit = at; unit < after; unit++)
            words.push_back(Text(s, unit));
        if (!IsNamespaceComment(words))
            continue;
        for (std::uint32_t unit = at; unit < after; unit++)
            s.setAside[unit] = true;
        said += std::to_string(n) + ":" + comment.words;
    }
    return said;
}

// ---- The comparison ---------------------------------------------------------

std::uint32_t LineAt(const Side &s, const std::vector<Element> &e, std::size_t i) {
    return i < e.size() ? s.units->units[e[i].unit].line : s.units->lastLine;
}

void CompareTokens(Side &a, Side &b, Comparison &c, std::vector<std::uint32_t> ends[2]) {
    Edits made = 0;
    const auto [i, j] = FirstParting(a, a.elements, b, b.elements, made);
    std::vector<Element> x = BracedForm(a, &ends[0]);
    std::vector<Element> y = BracedForm(b, &ends[1]);
    if (i == a.elements.size() && j == b.elements.size()) {
        c.made |= made;
        return;
    }
    const auto [k, l] = FirstParting(a, x, b, y, made);
    c.made |= made;
    if (k == x.size() && l == y.size()) {
        c.made |= kBraces;
        return;
    }
    // Where code changed, no brace before it is said to be a formatter's:
    // whether it moved a statement, the code after it may tell.
    c.codeChanged = true;
    c.codeBefore = LineAt(a, x, k);
    c.codeAfter = LineAt(b, y, l);
}

std::vector<std::uint32_t> FreeWords(const Side &s) {
    std::vector<std::uint32_t> words;
    for (std::uint32_t unit = 0; unit < s.units->units.size(); unit++)
        if (!IsToken(s.units->units[unit]) && !s.setAside[unit])
            words.push_back(unit);
    return words;
}

std::uint32_t WordLine(const Side &s, const std::vector<std::uint32_t> &words, std::size_t i) {
    return i < words.size() ? s.units->units[words[i]].line : s.units->lastLine;
}

void CompareWords(Side &a, Side &b, Comparison &c, const std::vector<std::uint32_t> ends[2]) {
    if (SetAsideNamespaceComments(a, ends[0]) != SetAsideNamespaceComments(b, ends[1]))
        c.made |= kNamespaceComments;
    const std::vector<std::uint32_t> x = FreeWords(a), y = FreeWords(b);
    std::size_t i = 0;
    while (i < x.size() && i < y.size() && Text(a, x[i]) == Text(b, y[i]))
        i++;
    if (i == x.size() && i == y.size())
        return;
    c.commentsChanged = true;
    c.commentsBefore = WordLine(a, x, i);
    c.commentsAfter = WordLine(b, y, i);
}

} // namespace

bool IsFormatterPunctuation(std::string_view token) {
    return token == "{" || token == "}" || token == ";" || token == "<%" || token == "%>";
}

bool IsNamespaceComment(const std::vector<std::string_view> &words) {
    std::size_t i = 0;
    if (i < words.size() && words[i] == "end") {
        i++;
        if (i < words.size() && words[i] == "of")
            i++;
    }
    if (i < words.size() && (words[i] == "anonymous" || words[i] == "unnamed"))
        i++;
    if (i == words.size() || words[i] != "namespace")
        return false;
    i++;
    if (i == words.size())
        return true;
    std::string_view name = words[i];
    if (!name.empty() && name.back() == '.')
        name.remove_suffix(1);
    const bool identifier = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':';
    });
    return identifier && i + 1 == words.size();
}

Comparison CompareSides(const Units &before, const Units &after, bool compareWords) {
    Side a, b;
    a.units = &before;
    b.units = &after;
    ReadElements(a);
    ReadElements(b);
    Comparison c;
    std::vector<std::uint32_t> ends[2];
    CompareTokens(a, b, c, ends);
    if (compareWords)
        CompareWords(a, b, c, ends);
    return c;
}

std::string DescribeEdits(Edits edits) {
    std::string said;
    const auto add = [&](Edits kind, const char *words) {
        if (!(edits & kind))
            return;
        if (!said.empty())
            said += ", ";
        said += words;
    };
    add(kIncludes, "includes reordered");
    add(kUsings, "using-declarations reordered");
    add(kBraces, "braces or semicolons only");
    add(kNamespaceComments, "namespace comments");
    add(kComments, "comments changed");
    return said;
}

} // namespace edits
