// SPDX-License-Identifier: MIT
// The settings that git blame reads from git's configuration (the
// repository's, the user's, the system's, and `git -c`, which reaches
// this process through the environment), read as git reads them, from one
// `git config --list`.
#ifndef CODE_BLAME_BLAME_CONFIG_H
#define CODE_BLAME_BLAME_CONFIG_H

#include <string>
#include <vector>

namespace codeblame {

struct BlameConfig {
    std::string date;                          // blame.date
    bool showEmail = false;                    // blame.showEmail
    bool blankBoundary = false;                // blame.blankBoundary
    bool showRoot = false;                     // blame.showRoot
    bool markIgnored = false;                  // blame.markIgnoredLines
    bool markUnblamable = false;               // blame.markUnblamableLines
    std::vector<std::string> ignoreRevsFiles;  // blame.ignoreRevsFile, in order; "" empties the list
    bool quoteHighBytes = true;                // core.quotePath
};

// Reads the settings. Throws Trouble where a setting is no boolean.
BlameConfig ReadBlameConfig();

// A boolean as git reads one: true, yes, on, or a number not 0; false, no,
// off, the empty value, or 0. False where it is none of these.
bool ReadBoolean(const std::string &text, bool &value);

} // namespace codeblame

#endif
