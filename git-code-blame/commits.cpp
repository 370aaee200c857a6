// SPDX-License-Identifier: MIT
#include "commits.h"

#include <algorithm>
#include <cstdlib>

namespace codeblame {
namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

} // namespace

Person ReadPerson(std::string_view line) {
    Person p;
    const std::size_t open = line.find('<');
    // Without a '<', `close` takes npos from `open`, so the one test below catches either bracket
    // missing; the time then stays 0.
    const std::size_t close = open == std::string_view::npos ? open : line.find('>', open);
    if (close == std::string_view::npos) {
        p.name = p.mail = p.zone = "(unknown)";
        return p;
    }
    p.name = std::string(Trimmed(line.substr(0, open)));
    p.mail = std::string(line.substr(open, close - open + 1));
    std::string_view rest = Trimmed(line.substr(close + 1));
    const std::size_t blank = rest.find(' ');
    // Without a blank, substr(0, npos) takes all that is left as the time. Text that starts with
    // no number gives 0 rather than an error.
    p.time = std::strtoll(std::string(rest.substr(0, blank)).c_str(), nullptr, 10);
    p.zone = blank == std::string_view::npos ? "(unknown)" : std::string(Trimmed(rest.substr(blank + 1)));
    return p;
}

CommitInfo ReadCommitInfo(git::ObjectReader &objects, const std::string &id) {
    std::string bytes;
    const git::ObjectHeader header = git::ReadWholeObject(objects, id, bytes);
    if (!header.found || header.type != "commit")
        throw git::Trouble("commit " + id + " is missing or corrupt", git::TakeSaid(objects));
    return ReadCommitObject(bytes, id);
}

CommitInfo ReadCommitObject(std::string_view bytes, const std::string &id) {
    CommitInfo c;
    // Where no blank line ends the header, npos is cut down to the size and the whole object is
    // read as header.
    const std::size_t headerEnd = std::min(bytes.find("\n\n"), bytes.size());
    for (std::size_t at = 0; at < headerEnd;) {
        const std::size_t end = std::min(bytes.find('\n', at), headerEnd);
        const std::string_view line = bytes.substr(at, end - at);
        // The match is at the line's very start, so the continuation lines of a signature, which
        // git indents by a blank, are passed over. Parents keep the order of their lines.
        if (line.substr(0, 7) == "parent ")
            c.parents.emplace_back(line.substr(7));
        else if (line.substr(0, 7) == "author ")
            c.author = ReadPerson(line.substr(7));
        else if (line.substr(0, 10) == "committer ")
            c.committer = ReadPerson(line.substr(10));
        at = end + 1;
    }
    // The subject: the message's first line, past blank lines.
    std::size_t at = headerEnd + 2;
    // Where no blank line was found, `at` starts 2 past the end, so this loop and the test after
    // it check the size before they index.
    while (at < bytes.size() && bytes[at] == '\n')
        at++;
    if (at < bytes.size())
        c.summary = std::string(bytes.substr(at, std::min(bytes.find('\n', at), bytes.size()) - at));
    if (c.summary.empty())
        c.summary = "(" + id + ")";
    return c;
}

} // namespace codeblame
