// SPDX-License-Identifier: MIT
// git-code-blame looks through reformats: a history of whole-line edits
// (line_history.h), laid out as no formatter would, is made again with
// pure reformats between its commits (clang-format in five styles, with
// and without the sorting of includes; astyle and GNU indent in a few
// styles; a final line end added), and one commit that reformats and
// edits one token. Every line of the last version must then be blamed on
// the commit that git blame gives the line that it came from in the
// history without the reformats, the commits of the two histories known
// by their subjects: no pure reformat shows, and the commit that mixed a
// reformat with an edit shows on the edited line alone.
//
// Which lines of a formatter's output came from which line before it is
// read from the names and numbers that each line holds, which no other
// line holds; a line that holds none (a brace, a return type, a comment's
// marker) belongs to the line that it continues or to the one that it
// starts. Such a line is blamed on the commit of its tokens, which may be
// that of a line that its own line replaced (whose `int` and braces blame
// by tokens keeps): it must only not be a reformat's, nor the mixed
// commit's unless it came from that commit.
#include "folder.h"
#include "git_repository.h"
#include "line_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// What one commit of the history without reformats does.
struct Step {
    std::string subject;
    Edit edit;
    int tokenLine = -1; // the line whose one token the commit edits, where it does
    std::string oldValue, newValue;
};

struct Plain {
    Folder folder;
    Repository repo;
    std::string file;
    bool finalNewline = true;
    std::vector<Step> steps;
    Lines last; // the last version's lines
};

// The history without reformats: commits of whole-line edits, and one that
// edits a token of one line.
constexpr std::size_t kSteps = 20;
constexpr std::size_t kTokenStep = 12;
const std::string kTokenSubject = "Edit one token";

// The last number of a text: a variable's value.
std::string LastNumber(const std::string &text) {
    const std::size_t end = text.find_last_of("0123456789") + 1;
    const std::size_t start = text.find_last_not_of("0123456789", end - 1) + 1;
    return text.substr(start, end - start);
}

// The step's edit of a value, in whatever layout its line has.
void EditValue(const Step &step, Lines &lines) {
    for (Line &line : lines)
        if (line.id == step.tokenLine)
            line.text.replace(line.text.rfind(step.oldValue), step.oldValue.size(), step.newValue);
}

std::unique_ptr<Plain> MakePlain(unsigned seed, const std::string &file, bool cxx, bool finalNewline) {
    auto p = std::make_unique<Plain>();
    p->repo.path = p->folder.path() + "/plain";
    Init(p->repo);
    p->file = file;
    p->finalNewline = finalNewline;
    LineMaker maker = MakeLines(seed, cxx, true);
    maker.finalNewline = finalNewline;
    // The edits first, so that the token edited is one that stays to the end.
    Lines lines, atTokenStep;
    for (std::size_t n = 0; n < kSteps; n++) {
        Step step;
        if (n == 0) {
            step.subject = "Start";
            step.edit.added = FreshBlock(maker, 16);
        } else if (n == kTokenStep) {
            step.subject = kTokenSubject;
            atTokenStep = lines;
        } else {
            step.subject = "Edit " + std::to_string(n);
            step.edit = RandomEdit(maker, lines);
        }
        Apply(step.edit, lines);
        p->steps.push_back(step);
    }
    Step &tokenStep = p->steps[kTokenStep];
    for (Line line : atTokenStep) {
        const bool stays = std::any_of(lines.begin(), lines.end(), [&](const Line &l) { return l.id == line.id; });
        if (line.kind != LineKind::Variable || !stays)
            continue;
        tokenStep.tokenLine = line.id;
        tokenStep.oldValue = LastNumber(line.text);
        EditOneToken(maker, line);
        tokenStep.newValue = LastNumber(line.text);
        break;
    }
    if (tokenStep.tokenLine < 0)
        throw std::runtime_error("no line that stays to the end has a value to edit");
    lines.clear();
    for (const Step &step : p->steps) {
        Apply(step.edit, lines);
        EditValue(step, lines);
        Put(p->repo, file, TextOf(lines, finalNewline));
        Commit(p->repo, step.subject);
    }
    p->last = lines;
    return p;
}

// ---- Lines read as the test reads them ----------------------------------

// The tokens of a line: names and numbers, string literals, other
// characters one by one, and the words of comments; whether it starts
// within a block comment.
struct LexedLine {
    std::vector<std::string> tokens;
    bool inComment = false;
    bool blank = true;
};

std::vector<LexedLine> Lex(const std::string &text) {
    std::vector<LexedLine> lines;
    bool comment = false;
    for (const std::string &line : SplitLines(text)) {
        LexedLine lexed;
        lexed.inComment = comment;
        for (std::size_t i = 0; i < line.size();) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (!std::isspace(c))
                lexed.blank = false;
            if (comment) {
                const std::size_t end = line.find("*/", i);
                const std::size_t stop = end == std::string::npos ? line.size() : end;
                for (std::size_t k = i; k < stop;) {
                    if (!std::isalnum(static_cast<unsigned char>(line[k]))) {
                        k++;
                        continue;
                    }
                    std::size_t e = k;
                    while (e < stop && std::isalnum(static_cast<unsigned char>(line[e])))
                        e++;
                    lexed.tokens.push_back(line.substr(k, e - k));
                    k = e;
                }
                comment = end == std::string::npos;
                i = end == std::string::npos ? line.size() : end + 2;
            } else if (line.compare(i, 2, "/*") == 0) {
                comment = true;
                i += 2;
            } else if (line.compare(i, 2, "//") == 0) {
                LexedLine rest = Lex("/*" + line.substr(i + 2) + "*/").front();
                lexed.tokens.insert(lexed.tokens.end(), rest.tokens.begin(), rest.tokens.end());
                i = line.size();
            } else if (c == '"') {
                const std::size_t end = line.find('"', i + 1);
                lexed.tokens.push_back(line.substr(i, end + 1 - i));
                i = end + 1;
            } else if (std::isalnum(c) || c == '_') {
                std::size_t e = i;
                while (e < line.size() && (std::isalnum(static_cast<unsigned char>(line[e])) || line[e] == '_'))
                    e++;
                lexed.tokens.push_back(line.substr(i, e - i));
                i = e;
            } else {
                if (!std::isspace(c))
                    lexed.tokens.push_back(std::string(1, line[i]));
                i++;
            }
        }
        lines.push_back(lexed);
    }
    return lines;
}

bool HasDigit(const std::string &token) { return token.find_first_of("0123456789") != std::string::npos; }

std::vector<std::string> TokensOf(const std::string &text) {
    std::vector<std::string> tokens;
    for (const LexedLine &l : Lex(text))
        tokens.insert(tokens.end(), l.tokens.begin(), l.tokens.end());
    return tokens;
}

// The lines after a formatter ran: which line before each of its lines
// came from, each a line of `before` (by its id) with the text that the
// formatter made of it, in the formatter's order.
Lines FollowFormatter(const Lines &before, const std::string &formatted) {
    std::map<std::string, int> owner; // by a token with a digit, the line that holds it
    std::map<int, std::size_t> size;  // by line, how many tokens it holds
    std::vector<int> blanks;          // the blank lines, in order
    for (const Line &line : before) {
        const std::vector<std::string> tokens = TokensOf(line.text);
        size[line.id] = tokens.size();
        if (line.kind == LineKind::Blank)
            blanks.push_back(line.id);
        for (const std::string &t : tokens)
            if (HasDigit(t))
                owner[t] = line.id;
    }
    const std::vector<std::string> texts = SplitLines(formatted);
    const std::vector<LexedLine> lexed = Lex(formatted);
    std::vector<int> ids(texts.size(), 0);
    std::map<int, std::size_t> taken; // by line, the tokens that its new lines hold so far
    std::vector<std::size_t> waiting; // lines that start what the next line with a name goes on with
    std::size_t blank = 0;
    int current = 0; // the line that the last line with a name came from
    for (std::size_t k = 0; k < texts.size(); k++) {
        const LexedLine &l = lexed[k];
        if (l.blank && !l.inComment) {
            if (blank == blanks.size())
                throw std::runtime_error("the formatter added a blank line, at line " + std::to_string(k + 1));
            ids[k] = blanks[blank++];
            continue;
        }
        std::set<int> owners;
        for (const std::string &t : l.tokens)
            if (HasDigit(t) && owner.count(t))
                owners.insert(owner.at(t));
        if (owners.size() > 1)
            throw std::runtime_error("the formatter joined lines, at line " + std::to_string(k + 1) + ": " + texts[k]);
        if (owners.empty() && current != 0 && (l.inComment || taken[current] < size[current])) {
            ids[k] = current;
            taken[current] += l.tokens.size();
        } else if (owners.empty()) {
            waiting.push_back(k);
        } else {
            current = *owners.begin();
            for (const std::size_t w : waiting) {
                ids[w] = current;
                taken[current] += lexed[w].tokens.size();
            }
            waiting.clear();
            ids[k] = current;
            taken[current] += l.tokens.size();
        }
    }
    if (!waiting.empty() || blank != blanks.size())
        throw std::runtime_error("the formatter's lines do not follow the lines before it");
    Lines after;
    for (std::size_t k = 0; k < texts.size(); k++) {
        if (after.empty() || after.back().id != ids[k]) {
            const auto was = std::find_if(before.begin(), before.end(), [&](const Line &b) { return b.id == ids[k]; });
            after.push_back({ids[k], texts[k], was->kind});
        } else {
            after.back().text += "\n" + texts[k];
        }
    }
    // Each line's tokens, as they were, but for the namespace comment
    // that clang-format adds after a namespace's brace.
    for (const Line &line : after) {
        const auto was = std::find_if(before.begin(), before.end(), [&](const Line &b) { return b.id == line.id; });
        std::vector<std::string> tokens = TokensOf(line.text), old = TokensOf(was->text);
        if (tokens != old && !(tokens.size() == old.size() + 2 && tokens[old.size()] == "namespace" &&
                               std::equal(old.begin(), old.end(), tokens.begin())))
            throw std::runtime_error("the formatter changed the tokens of a line, now:\n" + line.text);
        if (std::count(ids.begin(), ids.end(), line.id) !=
            static_cast<std::ptrdiff_t>(std::count(line.text.begin(), line.text.end(), '\n') + 1))
            throw std::runtime_error("the formatter moved a line apart from the rest of its own:\n" + line.text);
    }
    return after;
}

// ---- Formatters ---------------------------------------------------------

struct Formatter {
    const char *name;
    std::string program;           // what must be installed
    std::vector<std::string> runs; // shell commands, one for each reformat in turn, that write the
                                   // formatted FILE on their output
};

bool Installed(const std::string &program) {
    return program.empty() || !Sh("command -v " + Quote(program) + " || true").empty();
}

std::string Formatted(const Folder &folder, const std::string &file, const std::string &text,
                      const std::string &command) {
    // Outside the repository, with the file's name, which says its language.
    const std::string path = folder.path() + "/formatting/" + file;
    folder.Write("formatting/" + file, text);
    std::string run = command;
    for (std::size_t at; (at = run.find("FILE")) != std::string::npos;)
        run.replace(at, 4, Quote(path));
    return Sh(run);
}

std::string ClangFormat(const std::string &style, bool sortIncludes) {
    // The include blocks as they are: regrouped, they would come with
    // blank lines of the formatter's own.
    return "clang-format --style=" +
           Quote("{BasedOnStyle: " + style + ", SortIncludes: " + (sortIncludes ? "true" : "false") +
                 ", IncludeBlocks: Preserve}") +
           " FILE";
}

// The reformats come after these steps; the step that edits a token
// comes with one too.
const std::set<std::size_t> kReformatsAfter = {4, 8, 15};

struct Reformatted {
    Folder folder;
    Repository repo;
    Lines last;
};

// The history again, with the formatter's reformats between its commits.
std::unique_ptr<Reformatted> Reformat(const Plain &p, const Formatter &f) {
    auto result = std::make_unique<Reformatted>();
    Reformatted &r = *result;
    r.repo.path = r.folder.path() + "/reformatted";
    Init(r.repo);
    Lines lines;
    bool finalNewline = p.finalNewline;
    std::size_t reformats = 0;
    const auto reformat = [&] {
        const std::string command = f.runs[reformats++ % f.runs.size()];
        if (command.empty()) {
            finalNewline = true;
            return;
        }
        const std::string before = TextOf(lines, finalNewline);
        const std::string after = Formatted(r.folder, p.file, before, command);
        if (after == before)
            throw std::runtime_error("the formatter left the file as it was");
        lines = FollowFormatter(lines, after);
    };
    for (std::size_t n = 0; n < p.steps.size(); n++) {
        const Step &step = p.steps[n];
        Apply(step.edit, lines);
        if (step.tokenLine >= 0) {
            reformat();
            EditValue(step, lines);
        }
        Put(r.repo, p.file, TextOf(lines, finalNewline));
        Commit(r.repo, step.subject);
        if (kReformatsAfter.count(n)) {
            reformat();
            Put(r.repo, p.file, TextOf(lines, finalNewline));
            Commit(r.repo, std::string("Reformat with ") + f.name + " (" + std::to_string(reformats) + ")");
        }
    }
    r.last = lines;
    return result;
}

// The subject of the commit that each line is blamed on, from blame's
// output with -l -s --root (each line's whole commit name first).
std::vector<std::string> BlamedSubjects(const Repository &repo, const std::string &out) {
    std::map<std::string, std::string> subjects;
    for (const std::string &line : SplitLines(Git(repo, "log --format='%H %s'")))
        subjects[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
    std::vector<std::string> blamed;
    for (const std::string &line : SplitLines(out))
        blamed.push_back(subjects.count(line.substr(0, 40)) ? subjects.at(line.substr(0, 40)) : line.substr(0, 40));
    return blamed;
}

const std::vector<std::string> kOptions = {"-l", "-s", "--root", "--"};

// Each line of the reformatted history's last version, with the subject
// that git blame gives the line that it came from, and the one that
// git-code-blame gives it.
void ExpectReformatsLookedThrough(const Plain &p, const Formatter &f) {
    SCOPED_TRACE(f.name);
    std::unique_ptr<Reformatted> reformatted;
    try {
        reformatted = Reformat(p, f);
    } catch (const std::exception &e) {
        FAIL() << f.name << ": " << e.what();
    }
    const Reformatted &r = *reformatted;
    std::vector<std::string> args = kOptions;
    args.push_back(p.file);
    const Blamed git = GitBlame(p.repo.path, args);
    ASSERT_EQ(git.status, 0);
    const std::vector<std::string> plainSubjects = BlamedSubjects(p.repo, git.out);
    ASSERT_NE(std::find(plainSubjects.begin(), plainSubjects.end(), kTokenSubject), plainSubjects.end())
        << "the line whose token was edited is gone";
    std::map<int, std::string> byLine;
    for (std::size_t k = 0; k < p.last.size(); k++)
        byLine[p.last[k].id] = plainSubjects.at(k);

    const Blamed kit = CodeBlame(GIT_CODE_BLAME_PATH, r.repo.path, args);
    ASSERT_EQ(kit.status, 0) << kit.err;
    const std::vector<std::string> subjects = BlamedSubjects(r.repo, kit.out);
    std::string expected, actual;
    std::size_t k = 0;
    for (const Line &line : r.last) {
        const std::vector<std::string> texts = SplitLines(line.text + "\n");
        const std::vector<LexedLine> lexed = Lex(line.text + "\n");
        for (std::size_t at = 0; at < texts.size(); at++, k++) {
            std::string want = byLine.at(line.id), got = k < subjects.size() ? subjects[k] : "(none)";
            if (!lexed[at].blank && std::none_of(lexed[at].tokens.begin(), lexed[at].tokens.end(), HasDigit) &&
                got.rfind("Reformat with ", 0) != 0 && (got != kTokenSubject || want == kTokenSubject))
                want = got = "(the commit of its tokens)";
            expected += want + " | " + texts[at] + "\n";
            actual += got + " | " + texts[at] + "\n";
        }
    }
    EXPECT_EQ(k, subjects.size());
    if (expected != actual)
        ADD_FAILURE() << f.name << ": "
                      << FirstDifference(expected, actual, "the history without reformats", "git code-blame");
}

const Plain &CxxHistory() {
    static const std::unique_ptr<Plain> p = MakePlain(21, "code.cpp", true, true);
    return *p;
}

const Plain &CHistory() {
    static const std::unique_ptr<Plain> p = MakePlain(22, "code.c", false, true);
    return *p;
}

TEST(CodeBlameReformats, ClangFormatStylesAreLookedThrough) {
    if (!Installed("clang-format"))
        GTEST_SKIP() << "clang-format is not installed";
    for (const char *style : {"LLVM", "GNU", "Google", "WebKit", "Mozilla"}) {
        for (const bool sort : {false, true}) {
            const std::string name = std::string("clang-format ") + style + (sort ? ", includes sorted" : "");
            ExpectReformatsLookedThrough(CxxHistory(), {name.c_str(), "clang-format", {ClangFormat(style, sort)}});
        }
    }
    // One style after another.
    ExpectReformatsLookedThrough(CxxHistory(), {"clang-format in turns",
                                                "clang-format",
                                                {ClangFormat("GNU", false), ClangFormat("LLVM", true),
                                                 ClangFormat("Mozilla", false), ClangFormat("WebKit", true)}});
}

TEST(CodeBlameReformats, AstyleStylesAreLookedThrough) {
    if (!Installed("astyle"))
        GTEST_SKIP() << "astyle is not installed";
    for (const char *options : {"--style=allman", "--style=java --pad-oper", "--style=gnu --pad-oper --unpad-paren",
                                "--style=linux --pad-oper --align-pointer=name"}) {
        const std::string name = std::string("astyle ") + options;
        ExpectReformatsLookedThrough(CxxHistory(),
                                     {name.c_str(), "astyle", {"astyle -q " + std::string(options) + " < FILE"}});
    }
}

TEST(CodeBlameReformats, IndentStylesAreLookedThrough) {
    if (!Installed("indent"))
        GTEST_SKIP() << "indent is not installed";
    // -nbap: no blank line added after each function, which would stand
    // beside others where the next edits leave blank lines.
    for (const char *options : {"-gnu -nbap", "-kr -nbap", "-linux -nbap", "-orig -nbap"}) {
        const std::string name = std::string("indent ") + options;
        ExpectReformatsLookedThrough(CHistory(),
                                     {name.c_str(), "indent", {"indent " + std::string(options) + " -st FILE"}});
    }
}

TEST(CodeBlameReformats, AFinalLineEndAddedIsLookedThrough) {
    static const std::unique_ptr<Plain> p = MakePlain(23, "ends.c", false, false);
    ExpectReformatsLookedThrough(*p, {"a final line end", "", {""}});
}

} // namespace
