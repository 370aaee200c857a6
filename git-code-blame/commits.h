// SPDX-License-Identifier: MIT
// What the output says of a commit, read from its object as git blame
// reads it: author and committer (name, mail, time, time zone), the
// subject, and the parents it has.
#ifndef CODE_BLAME_COMMITS_H
#define CODE_BLAME_COMMITS_H

#include "git/object_reader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace codeblame {

struct Person {
    std::string name, mail;  // the mail with its angle brackets
    std::int64_t time = 0;
    std::string zone;        // "+0100", as written
};

struct CommitInfo {
    Person author, committer;
    std::string summary;
    std::vector<std::string> parents;
};

// The commit `id` as its object says; throws Trouble where it is missing.
CommitInfo ReadCommitInfo(git::ObjectReader &objects, const std::string &id);

// The same, read from the object's bytes; "(<id>)" stands for a subject
// that the message lacks.
CommitInfo ReadCommitObject(std::string_view object, const std::string &id);

// Splits "Name <mail> 1234567890 +0100" as git does; "(unknown)" where
// it cannot.
Person ReadPerson(std::string_view line);

} // namespace codeblame

#endif
