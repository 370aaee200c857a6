// SPDX-License-Identifier: MIT
#include "git/object_reader.h"

#include "common/read_retrying.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace git {
namespace {

// Fills the buffer anew, once every byte that it held has been taken (as
// each caller takes them all first); the output ending here means that
// cat-file failed (a corrupt object ends it), which ends the run.
void Refill(ObjectReader &r) {
    const ssize_t n = kit::ReadRetrying(r.git.output, r.buffer, sizeof r.buffer);
    if (n < 0) {
        // errno is saved first, because building the message may change it.
        const int error = errno;
        Fail(r.git, std::string("read from git cat-file: ") + std::strerror(error));
    }
    if (n == 0)
        Fail(r.git);
    r.start = 0;
    r.end = static_cast<std::size_t>(n);
}

// The next line of cat-file's answers, its end taken off.
std::string ReadLine(ObjectReader &r) {
    std::string line;
    for (;;) {
        // Computed anew each round, as Refill moves start back to 0. A line split between two
        // reads is gathered in `line` piece by piece.
        const unsigned char *from = r.buffer + r.start;
        const void *found = std::memchr(from, '\n', r.end - r.start);
        const std::size_t length =
            found ? static_cast<std::size_t>(static_cast<const unsigned char *>(found) - from) : r.end - r.start;
        line.append(reinterpret_cast<const char *>(from), length);
        r.start += length;
        if (found) {
            r.start++;
            return line;
        }
        Refill(r);
    }
}

void TakeByte(ObjectReader &r, unsigned char expected) {
    if (r.start == r.end)
        Refill(r);
    if (r.buffer[r.start] != expected)
        Fail(r.git, "git cat-file answered out of step");
    r.start++;
}

// The ObjectPieces callback of ReadWholeObject; context must point to a std::string.
void AppendTo(void *context, const unsigned char *bytes, std::size_t n) {
    static_cast<std::string *>(context)->append(reinterpret_cast<const char *>(bytes), n);
}

} // namespace

void StartObjectReader(ObjectReader &reader) { reader.git = Start({"cat-file", "--batch-command"}, kPipedInput); }

void StopObjectReader(ObjectReader &reader) {
    // cat-file goes on waiting for commands until its input ends, so this has to come before
    // Finish.
    EndInput(reader.git);
    const std::string ended = Finish(reader.git);
    if (!ended.empty())
        Fail(reader.git, ended);
    close(reader.git.errors);
}

std::string TakeSaid(ObjectReader &reader) { return TakeSaid(reader.git); }

namespace {

// Asks `command` of the object that `name` names: "<id> <type> <size>" for
// an object found; "<name> missing" or "<name> ambiguous" otherwise.
ObjectHeader Ask(ObjectReader &reader, std::string_view command, std::string_view name) {
    ObjectHeader header;
    header.type = "missing";
    // Commands are parted by line feeds. A name holding one would be sent as two requests, and the
    // answers would no longer match the questions, so nothing is sent and the name counts as
    // missing.
    if (name.find('\n') != std::string_view::npos)
        return header;
    std::string request(command);
    request += ' ';
    request += name;
    request += '\n';
    if (!Write(reader.git, request))
        Fail(reader.git);
    const std::string line = ReadLine(reader);
    const std::size_t last = line.rfind(' ');
    const std::size_t first = line.find(' ');
    if (last == std::string::npos)
        Fail(reader.git, "git cat-file answered out of step");
    if (first == last) {
        header.type = line.substr(last + 1);
        return header;
    }
    header.found = true;
    // In "1f2e blob 42" first is 4 and last is 9: the id is the 4 characters before first, the
    // type starts at 5 and has 9 - 4 - 1 = 4 characters, and the size is read from 10 on.
    header.id = line.substr(0, first);
    header.type = line.substr(first + 1, last - first - 1);
    char *end = nullptr;
    header.size = std::strtoull(line.c_str() + last + 1, &end, 10);
    return header;
}

} // namespace

// Where the object is found, its bytes already follow in the output. They must be read with
// ReadObject before the next request, or they would be taken for its answer.
ObjectHeader OpenObject(ObjectReader &reader, std::string_view name) { return Ask(reader, "contents", name); }

ObjectHeader LookUpObject(ObjectReader &reader, std::string_view name) { return Ask(reader, "info", name); }

// `size` must be the one from the object's header. Each piece points into the reader's buffer,
// which the next Refill overwrites, so the callback has to copy what it wants to keep.
void ReadObject(ObjectReader &reader, std::uint64_t size, ObjectPieces pieces, void *context) {
    while (size > 0) {
        if (reader.start == reader.end)
            Refill(reader);
        // The buffer may hold more than the object's own bytes; what lies past `size` is left for
        // TakeByte and the next answer.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, reader.end - reader.start));
        pieces(context, reader.buffer + reader.start, n);
        reader.start += n;
        size -= n;
    }
    // cat-file ends the contents with a line feed that the size does not count. It is taken even
    // for an empty object, so that the next answer starts at its first byte.
    TakeByte(reader, '\n');
}

ObjectHeader ReadWholeObject(ObjectReader &reader, std::string_view name, std::string &bytes) {
    const ObjectHeader header = OpenObject(reader, name);
    // Cleared even where the object is not found, so that the caller never sees the bytes of an
    // earlier one.
    bytes.clear();
    if (header.found)
        ReadObject(reader, header.size, AppendTo, &bytes);
    return header;
}

} // namespace git
