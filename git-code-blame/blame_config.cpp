// SPDX-License-Identifier: MIT
#include "blame_config.h"

#include "git/process.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace codeblame {
namespace {

std::string Lowered(std::string text) {
    // tolower is undefined for a negative char, so each byte goes through unsigned char first.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A path as git expands one of its settings: ~/ from $HOME.
std::string ExpandedPath(const std::string &path) {
    // Nothing but a leading ~/ is expanded; ~name/ and other paths come back as they are.
    // substr(1) keeps the slash, so with HOME=/home/me, ~/revs becomes /home/me/revs, and with
    // HOME unset, /revs.
    if (path.compare(0, 2, "~/") != 0)
        return path;
    const char *home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + path.substr(1);
}

// A key that stands without a value means true, while one with an empty value goes on to
// ReadBoolean, which reads it as false. Both arrive here with an empty string, so `valued` alone
// tells them apart.
void TakeBoolean(const std::string &key, const std::string &value, bool valued, bool &setting) {
    if (!valued) {
        setting = true;
        return;
    }
    if (!ReadBoolean(value, setting))
        throw git::Trouble("bad boolean config value '" + value + "' for '" + key + "'");
}

} // namespace

bool ReadBoolean(const std::string &text, bool &value) {
    const std::string word = Lowered(text);
    if (word.empty() || word == "false" || word == "no" || word == "off") {
        value = false;
        return true;
    }
    if (word == "true" || word == "yes" || word == "on") {
        value = true;
        return true;
    }
    // A number, with git's k, m or g after it.
    char *end = nullptr;
    // Base 0 takes 0x10 and 010 too. The suffix is checked but not multiplied in, since only zero
    // or not zero counts: 2k is true, 0k is false, and 2kb or a word without digits is refused
    // with `value` untouched.
    const long long n = std::strtoll(word.c_str(), &end, 0);
    if (end == word.c_str() || (*end != '\0' && !((*end == 'k' || *end == 'm' || *end == 'g') && end[1] == '\0')))
        return false;
    value = n != 0;
    return true;
}

BlameConfig ReadBlameConfig() {
    BlameConfig c;
    // -z: each setting is its key, then a line feed and its value where it
    // has one, then a NUL. Keys come lowered.
    const std::string list = git::Run({"config", "-z", "--list"});
    // A key listed again overwrites its earlier value, so the last one wins, except that
    // blame.ignorerevsfile gathers its values in order.
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = list.find('\0', at);
        if (end == std::string::npos)
            end = list.size();
        const std::string_view entry = std::string_view(list).substr(at, end - at);
        at = end + 1;
        // The first line feed parts key from value; later ones belong to the value.
        const std::size_t feed = entry.find('\n');
        const bool valued = feed != std::string_view::npos;
        const std::string key(entry.substr(0, feed));
        const std::string value = valued ? std::string(entry.substr(feed + 1)) : std::string();
        if (key == "blame.date")
            c.date = value;
        else if (key == "blame.showemail")
            TakeBoolean(key, value, valued, c.showEmail);
        else if (key == "blame.blankboundary")
            TakeBoolean(key, value, valued, c.blankBoundary);
        else if (key == "blame.showroot")
            TakeBoolean(key, value, valued, c.showRoot);
        else if (key == "blame.markignoredlines")
            TakeBoolean(key, value, valued, c.markIgnored);
        else if (key == "blame.markunblamablelines")
            TakeBoolean(key, value, valued, c.markUnblamable);
        else if (key == "core.quotepath")
            TakeBoolean(key, value, valued, c.quoteHighBytes);
        else if (key == "blame.ignorerevsfile")
            c.ignoreRevsFiles.push_back(ExpandedPath(value));
    }
    return c;
}

} // namespace codeblame
