// SPDX-License-Identifier: MIT
#include "git/attributes.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace git {
namespace {

// The next NUL-ended field of check-attr's answers.
std::string NextField(AttributeReader &r) {
    std::string field;
    switch (kit::ReadRecord(*r.answers, '\0', field)) {
    case kit::Record::Read: return field;
    case kit::Record::Failed: {
        // Saved first, as building the message may itself change errno.
        const int error = errno;
        Fail(r.git, "read from git check-attr: " + std::string(std::strerror(error)));
    }
    // Each request is owed three whole fields, so an end of output is a failure here even between
    // two fields.
    case kit::Record::End:
    case kit::Record::TooLong: break;
    }
    Fail(r.git);
}

} // namespace

AttributeReader NewAttributeReader(std::string attribute) {
    AttributeReader reader;
    reader.attribute = std::move(attribute);
    return reader;
}

std::string ValueOf(AttributeReader &r, std::string_view path) {
    if (!r.started) {
        // With -z both requests and answers are NUL-ended, so a path holding a newline or a quote
        // goes through unescaped.
        r.git = Start({"check-attr", "--stdin", "-z", r.attribute}, kPipedInput);
        r.answers = std::make_unique<kit::RecordReader>(r.git.output);
        r.answers->longest = SIZE_MAX;
        r.started = true;
    }
    std::string request(path);
    request.push_back('\0');
    if (!Write(r.git, request))
        Fail(r.git);
    // "<path> NUL <attribute> NUL <value> NUL"
    const std::string said = NextField(r);
    // All three fields are taken before any is checked, which leaves the stream at the start of
    // the next path's answer.
    const std::string attribute = NextField(r);
    const std::string value = NextField(r);
    if (said != path || attribute != r.attribute)
        Fail(r.git, "git check-attr answered out of step");
    return value;
}

std::string TakeSaid(AttributeReader &r) { return r.started ? TakeSaid(r.git) : std::string(); }

void StopAttributeReader(AttributeReader &r) {
    if (!r.started)
        return;
    // check-attr answers until its input ends, so this has to come before Finish.
    EndInput(r.git);
    const std::string ended = Finish(r.git);
    if (!ended.empty())
        Fail(r.git, ended);
    close(r.git.errors);
    // A later ValueOf then starts a new process with a new record reader, and a second stop does
    // nothing.
    r.started = false;
}

} // namespace git
