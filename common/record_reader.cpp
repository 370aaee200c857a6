// SPDX-License-Identifier: MIT
#include "common/record_reader.h"

#include "common/read_retrying.h"

#include <cstring>

namespace kit {
namespace {

// Reads more into an empty buffer; false at the end or when the read failed
// (then `failed` is set, and errno says why).
bool Refill(RecordReader &reader, bool &failed) {
    failed = false;
    // Nothing is read again after the end or a failure, so a failure is reported once and later
    // calls give End.
    if (reader.ended)
        return false;
    const ssize_t n = ReadRetrying(reader.fd, reader.buffer, sizeof reader.buffer);
    if (n <= 0) {
        reader.ended = true;
        failed = n < 0;
        return false;
    }
    reader.start = 0;
    reader.end = static_cast<std::size_t>(n);
    return true;
}

} // namespace

Piece ReadPiece(RecordReader &reader, char delimiter, std::string_view &piece) {
    bool failed = false;
    if (reader.start == reader.end && !Refill(reader, failed))
        return failed ? Piece::Failed : Piece::End;
    const char *from = reader.buffer + reader.start;
    const std::size_t available = reader.end - reader.start;
    const void *found = std::memchr(from, delimiter, available);
    const std::size_t length = found ? static_cast<std::size_t>(static_cast<const char *>(found) - from) : available;
    piece = std::string_view(from, length);
    // With "ab\ncd" buffered and a line feed as delimiter, the first call gives "ab" and moves
    // start by 3; the next gives "cd" as a Part, since its delimiter may come with the next
    // refill.
    reader.start += found ? length + 1 : length;
    return found ? Piece::Last : Piece::Part;
}

Record ReadRecord(RecordReader &reader, char delimiter, std::string &record) {
    record.clear();
    bool any = false, tooLong = false;
    for (;;) {
        std::string_view piece;
        const Piece read = ReadPiece(reader, delimiter, piece);
        if (read == Piece::Failed)
            return Record::Failed;
        // End after some piece closes a last record that lacks its delimiter; input that ends in
        // the delimiter gives no extra empty record.
        if (read == Piece::End && !any)
            return Record::End;
        any = true;
        // Once tooLong is set, pieces are still taken up to the delimiter, so the next call starts
        // on a new record and a short tail is never kept as one.
        if (!tooLong && record.size() + piece.size() <= reader.longest) {
            record.append(piece);
        } else {
            tooLong = true;
            record.clear();
        }
        if (read != Piece::Part)
            return tooLong ? Record::TooLong : Record::Read;
    }
}

} // namespace kit
