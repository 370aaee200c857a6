// SPDX-License-Identifier: MIT
#include "file_fingerprinter.h"

#include "file_names.h"
#include "normalize.h"
#include "read_retrying.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace codeprintsum {
namespace {

using codeprint::kReadSize;

bool IsRegularFile(int fd) {
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// Normalizes the n bytes read into the input buffer, and the end of the
// file after them where `atEnd`, into the lane's text buffer, and gives
// the text to the lane.
void GiveToLane(FileFingerprinter &f, int lane, std::size_t n, bool atEnd) {
    LaneFile &file = f.inLane[lane];
    unsigned char *text = f.text[lane];
    unsigned char *end = codeprint::Normalize(file.state, f.oneStream.input, n, text);
    if (atEnd)
        end = codeprint::FinishNormalizing(file.state, end);
    codeprint::PutMd5Piece(f.lanes, lane, text, static_cast<std::size_t>(end - text), atEnd);
}

void Close(LaneFile &file) {
    if (file.fd >= 0)
        CloseNamedFile(file.fd);
    file.fd = -1;
}

// Reads the next piece of a lane's file and gives it to the lane. False,
// with the lane given up and the job's error noted, where the read failed.
bool ReadNextPiece(FileFingerprinter &f, int lane) {
    LaneFile &file = f.inLane[lane];
    const ssize_t n = kit::ReadRetrying(file.fd, f.oneStream.input, kReadSize);
    if (n < 0) {
        file.job->error = errno;
        Close(file);
        codeprint::DropMd5Lane(f.lanes, lane);
        return false;
    }
    if (n == 0)
        Close(file);
    GiveToLane(f, lane, static_cast<std::size_t>(n), n == 0);
    return true;
}

} // namespace

void StartFileFingerprinter(FileFingerprinter &f) { codeprint::StartMd5Lanes(f.lanes); }

bool HasFreeLane(const FileFingerprinter &f) { return codeprint::FreeMd5Lane(f.lanes) >= 0; }

bool AnyInLanes(const FileFingerprinter &f) { return codeprint::AnyMd5LaneInUse(f.lanes); }

Started StartFingerprint(FileFingerprinter &f, Job &job, std::uint64_t ticket, bool othersWait) {
    const int fd = OpenNamedFile(job.name);
    if (fd < 0) {
        job.error = errno;
        return Started::Done;
    }
    // Standard input is read from where it stands, once, by itself.
    if (job.name == "-" || !IsRegularFile(fd)) {
        f.wholeFile = fd;
        return Started::Whole;
    }
    const ssize_t n = kit::ReadRetrying(fd, f.oneStream.input, kReadSize);
    if (n < 0) {
        job.error = errno;
        CloseNamedFile(fd);
        return Started::Done;
    }
    // A read of a regular file that gives less than it asked for has
    // reached the end. A larger file shares the lanes only with other
    // files; alone, it is read again from its start, and fingerprinted
    // whole.
    const bool atEnd = static_cast<std::size_t>(n) < kReadSize;
    if (!atEnd && !othersWait) {
        if (lseek(fd, 0, SEEK_SET) != 0) {
            job.error = errno;
            CloseNamedFile(fd);
            return Started::Done;
        }
        f.wholeFile = fd;
        return Started::Whole;
    }
    const int lane = codeprint::FreeMd5Lane(f.lanes);
    LaneFile &file = f.inLane[lane];
    file = LaneFile{&job, ticket, atEnd ? -1 : fd, codeprint::InCode};
    if (atEnd)
        CloseNamedFile(fd);
    GiveToLane(f, lane, static_cast<std::size_t>(n), atEnd);
    return Started::InLane;
}

void FingerprintWhole(FileFingerprinter &f, Job &job, codeprint::SecondThreadPays pays) {
    job.error = codeprint::Fingerprint(f.oneStream, f.wholeFile, pays, job.digest);
    CloseNamedFile(f.wholeFile);
    f.wholeFile = -1;
}

int FinishInLanes(FileFingerprinter &f, std::uint64_t done[codeprint::kMostMd5Lanes]) {
    int count = 0;
    while (count == 0 && AnyInLanes(f)) {
        unsigned char digests[codeprint::kMostMd5Lanes][16];
        const codeprint::Md5LanesEvents events = codeprint::RunMd5Lanes(f.lanes, digests);
        for (int lane = 0; lane < codeprint::kMostMd5Lanes; lane++) {
            LaneFile &file = f.inLane[lane];
            if (events.finished >> lane & 1) {
                for (int i = 0; i < 16; i++)
                    file.job->digest[i] = digests[lane][i];
                done[count++] = file.ticket;
            } else if ((events.hungry >> lane & 1) && !ReadNextPiece(f, lane)) {
                done[count++] = file.ticket;
            }
        }
    }
    return count;
}

} // namespace codeprintsum
