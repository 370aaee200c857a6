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

Record ReadRecord(RecordReader &reader, char delimiter, std::string &record) {
    record.clear();
    bool any = false, tooLong = false, failed = false;
    for (;;) {
        if (reader.start == reader.end && !Refill(reader, failed)) {
            if (failed)
                return Record::Failed;
            if (!any)
                return Record::End;
            return tooLong ? Record::TooLong : Record::Read;
        }
        any = true;
        const char *from = reader.buffer + reader.start;
        const std::size_t available = reader.end - reader.start;
        const void *found = std::memchr(from, delimiter, available);
        const std::size_t length = found ? static_cast<std::size_t>(static_cast<const char *>(found) - from) : available;
        if (!tooLong && record.size() + length <= reader.longest) {
            record.append(from, length);
        } else {
            tooLong = true;
            record.clear();
        }
        reader.start += length;
        if (found) {
            reader.start++;
            return tooLong ? Record::TooLong : Record::Read;
        }
    }
}

} // namespace kit
