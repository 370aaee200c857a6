// SPDX-License-Identifier: MIT
// What git's attributes say of paths, read as `git diff` reads them (the
// work tree's .gitattributes, $GIT_DIR/info/attributes, the user's own),
// through one `git check-attr --stdin -z` that starts when first asked and
// lives as long as the reader, so that no process is started per path.
#ifndef GIT_ATTRIBUTES_H
#define GIT_ATTRIBUTES_H

#include "git/process.h"
#include "common/record_reader.h"

#include <memory>
#include <string>
#include <string_view>

namespace git {

struct AttributeReader {
    std::string attribute; // the one attribute asked for, "diff"
    bool started = false;
    Process git;
    std::unique_ptr<kit::RecordReader> answers;
};

// A reader of one attribute; nothing is started yet.
AttributeReader NewAttributeReader(std::string attribute);

// The attribute's value for `path`: "cpp", "set", "unset", "unspecified".
// Throws Trouble where check-attr fails.
std::string ValueOf(AttributeReader &reader, std::string_view path);

// What check-attr has said on its standard error since this was last
// asked (a warning of a .gitattributes line that it passes over).
std::string TakeSaid(AttributeReader &reader);

// Ends the check-attr, where one was started; throws Trouble where it did
// not end well.
void StopAttributeReader(AttributeReader &reader);

} // namespace git

#endif
