// SPDX-License-Identifier: MIT
// git-code-blame: git blame by tokens. Each line of a C or C++ file is
// given the last commit that changed what it says, its tokens and the
// words of its comments, so that reformats are looked through without a
// list. Installed as git-code-blame, so that `git code-blame` runs it.
#include "blame.h"
#include "blame_config.h"
#include "final_version.h"
#include "ignored_commits.h"
#include "line_ranges.h"
#include "options.h"
#include "output.h"

#include "common/close_stdout.h"
#include "common/descriptors.h"
#include "common/fail.h"
#include "common/line_output.h"
#include "common/program_name.h"
#include "git/process.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace codeblame {
namespace {

// Hands the file to git blame itself, with the same arguments: what is
// not C or C++ is blamed by lines.
[[noreturn]] void HandOver(const Options &options) {
    std::vector<char *> argv;
    std::string git = "git", blame = "blame";
    argv.push_back(git.data());
    argv.push_back(blame.data());
    std::vector<std::string> arguments = options.forGitBlame;
    for (std::string &a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp("git", argv.data());
    kit::Tell(std::string("cannot run git: ") + std::strerror(errno));
    std::exit(kTrouble);
}

std::size_t ObjectDigits() {
    const std::string format = git::Run({"rev-parse", "--show-object-format"}, git::Failing::Quietly);
    return format == "sha256\n" ? 64 : 40;
}

int Blame(Options &options, kit::LineOutput &output) {
    const Repository repository = FindRepository();
    const BlameConfig config = ReadBlameConfig(repository.top);
    git::ObjectReader objects;
    git::StartObjectReader(objects);
    FinalVersion final = FindFinalVersion(options, repository, objects);
    if (!final.tokens) {
        git::StopObjectReader(objects);
        HandOver(options);
    }
    options.showEmail = options.showEmail || config.showEmail;
    options.blankBoundary = options.blankBoundary || config.blankBoundary;

    const OutputSetup out{options,
                          final.path,
                          ObjectDigits(),
                          config.quoteHighBytes,
                          config.markIgnored,
                          config.markUnblamable,
                          !options.date.empty() ? options.date : !config.date.empty() ? config.date : "iso",
                          ReadLineRanges(options.ranges, final.bytes, final.path)};
    std::vector<std::string> lists = config.ignoreRevsFiles;
    lists.insert(lists.end(), options.ignoreRevsFiles.begin(), options.ignoreRevsFiles.end());
    BlameSetup setup;
    setup.start = final.start;
    setup.path = final.path;
    setup.finalBytes = std::move(final.bytes);
    setup.workTreeParent = final.parent;
    setup.hexDigits = out.hexDigits;
    setup.walking = options.walking;
    setup.ignored = ReadIgnoredCommits(lists, options.ignoreRevs, out.hexDigits, objects);
    setup.moves = options.moves;
    setup.root = options.root || config.showRoot;
    setup.dialect = final.dialect;
    setup.lines = out.lines;
    Scoreboard board;
    AssignBlame(setup, objects, board);
    WriteBlame(out, board, objects, output);
    git::StopObjectReader(objects);
    return 0;
}

} // namespace
} // namespace codeblame

int main(int argc, char *argv[]) {
    kit::SetProgramName(argc, argv, "git-code-blame");
    kit::SetFailureStatus(codeblame::kTrouble);
    // As git's commands do: no pipe or file that this opens may take the
    // number of a closed standard stream.
    kit::KeepStandardStreamsOpen();
    codeblame::Options options = codeblame::ParseOptions(argc, argv);
    kit::LineOutput output;
    int status;
    try {
        status = codeblame::Blame(options, output);
    } catch (const git::Trouble &trouble) {
        kit::FlushOutput(output);
        git::Tell(trouble);
        status = codeblame::kTrouble;
    }
    kit::FlushOutput(output);
    return kit::CloseStdout() ? status : codeblame::kTrouble;
}
