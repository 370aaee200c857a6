// SPDX-License-Identifier: MIT
// Records ended by a delimiter (the lines of a list, the names of a
// --files0-from file), read from a descriptor a buffer at a time, as they
// come: a list of any length is never held whole. A record longer than a
// bound is passed over rather than kept, so that memory stays bounded
// whatever the input.
#ifndef KIT_RECORD_READER_H
#define KIT_RECORD_READER_H

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

// Longer than any file name can be (the system refuses paths longer than
// 4096 bytes), even escaped, in a line of a list.
constexpr std::size_t kLongestRecord = 64 * 1024;

struct RecordReader {
    explicit RecordReader(int descriptor) : fd(descriptor) {}
    RecordReader(const RecordReader &) = delete;
    RecordReader &operator=(const RecordReader &) = delete;

    int fd;
    // The longest record kept; a reader of what a program of ours asked
    // for (git's answers) takes records of any length.
    std::size_t longest = kLongestRecord;
    std::size_t start = 0, end = 0; // the bytes read and not yet taken
    bool ended = false;
    char buffer[64 * 1024];
};

enum class Record {
    Read,    // a record, its delimiter taken off; the last one may lack it
    TooLong, // a record longer than the reader's longest, passed over
    End,     // no record is left
    Failed,  // a read failed; errno says why
};

Record ReadRecord(RecordReader &reader, char delimiter, std::string &record);

// For records that are read as they come, whatever their length, rather
// than held: the next piece of the record under way, as the buffer holds
// it, valid until the next read.
enum class Piece {
    Part,   // more of the record follows
    Last,   // the record's last piece: its delimiter came next, and is taken off
    End,    // no byte is left: a record under way ends without its delimiter
    Failed, // a read failed; errno says why
};

Piece ReadPiece(RecordReader &reader, char delimiter, std::string_view &piece);

} // namespace kit

#endif
