// SPDX-License-Identifier: MIT
// Objects read from the repository through one `git cat-file --batch-command`
// that lives as long as the reader: an object's header, then its bytes a
// buffer at a time, so that a file of any size is read in bounded memory,
// and no process is started per commit or per file. A cat-file that dies
// or answers out of step throws Trouble (process.h); the reader is then
// of no more use.
#ifndef GIT_OBJECT_READER_H
#define GIT_OBJECT_READER_H

#include "git/process.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace git {

struct ObjectReader {
    Process git;
    std::size_t start = 0, end = 0; // the bytes read and not yet taken
    unsigned char buffer[64 * 1024];
};

void StartObjectReader(ObjectReader &reader);

// Ends the cat-file; throws Trouble where it did not end well.
void StopObjectReader(ObjectReader &reader);

// What cat-file has said on its standard error since this was last asked
// (why an object is missing: "error: inflate: data stream error").
std::string TakeSaid(ObjectReader &reader);

struct ObjectHeader {
    bool found = false; // false: missing, or an ambiguous name
    std::string id;     // the object's whole id, where found
    std::string type;   // "blob", "commit", ...; what git said, where not found
    std::uint64_t size = 0;
};

// Asks for the object that `name` names; its bytes are to be read next,
// with ReadObject, where it was found.
ObjectHeader OpenObject(ObjectReader &reader, std::string_view name);

// What an object is, without its bytes: its type and size, to know what
// reading it will hold before it is opened.
ObjectHeader LookUpObject(ObjectReader &reader, std::string_view name);

// Receives an object's bytes, a piece at a time, in order.
using ObjectPieces = void (*)(void *context, const unsigned char *bytes, std::size_t n);

// Reads the `size` bytes of the object just opened.
void ReadObject(ObjectReader &reader, std::uint64_t size, ObjectPieces pieces, void *context);

// Reads an object whole into `bytes` (commits: a few hundred bytes).
ObjectHeader ReadWholeObject(ObjectReader &reader, std::string_view name, std::string &bytes);

} // namespace git

#endif
