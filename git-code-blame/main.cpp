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
#include "repository_path.h"

#include "common/close_stdout.h"
#include "common/descriptors.h"
#include "common/fail.h"
#include "common/line_output.h"
#include "common/program_name.h"
#include "git/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace codeblame {
namespace {

// Hands the file to git blame itself, with the same arguments, in the
// folder where the command was run (`here`): what is not C or C++ is
// blamed by lines.
[[noreturn]] void HandOver(const Options &options, int here) {
    if (fchdir(here) != 0) {
        kit::Tell(std::string("cannot go back to the current folder: ") + std::strerror(errno));
        std::exit(kTrouble);
    }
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
    // As git's commands do, this runs at the work tree's top, so that the
    // repository's paths are paths from here; the names of the files to
    // read, given from the current folder, are made absolute first.
    const int here = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (here < 0)
        throw git::Trouble("cannot open the current folder: " + std::string(std::strerror(errno)));
    std::vector<ListFile> givenLists;
    for (const std::string &list : options.ignoreRevsFiles)
        givenLists.push_back({repository.workTree ? FromCurrentFolder(list) : list, list});
    if (repository.workTree) {
        options.contents = FromCurrentFolder(options.contents);
        if (chdir(repository.top.c_str()) != 0)
            throw git::Trouble("cannot go to the work tree's top: " + std::string(std::strerror(errno)));
    }
    const BlameConfig config = ReadBlameConfig();
    git::ObjectReader objects;
    git::StartObjectReader(objects);
    FinalVersion final = FindFinalVersion(options, repository, objects);
    if (!final.tokens) {
        git::StopObjectReader(objects);
        HandOver(options, here);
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
    std::vector<ListFile> lists;
    for (const std::string &list : config.ignoreRevsFiles)
        lists.push_back({list, list});
    lists.insert(lists.end(), givenLists.begin(), givenLists.end());
    BlameSetup setup;
    setup.start = final.start;
    setup.path = final.path;
    setup.finalBytes = std::move(final.bytes);
    setup.workTreeParent = final.parent;
    setup.hexDigits = out.hexDigits;
    setup.walking = options.walking;
    setup.ignored = ReadIgnoredCommits(lists, options.ignoreRevs, out.hexDigits, objects);
    setup.rules.moves = options.moves;
    setup.rules.keepReordered = !options.formatterEdits;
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
    } catch (const codeblame::BadLineRange &) {
        // The ranges are read before anything is printed: nothing to flush.
        codeblame::ExitWithUsage();
    }
    kit::FlushOutput(output);
    return kit::CloseStdout() ? status : codeblame::kTrouble;
}
