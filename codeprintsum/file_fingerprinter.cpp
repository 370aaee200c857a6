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

// Whether `fd` is a regular file that one read takes whole: a read of a
// regular file that returns less than it asked for has reached the end.
bool IsSmallRegularFile(int fd) {
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size < static_cast<off_t>(kReadSize);
}

// Reads the small file at `fd` whole and puts its normalized text into a
// free lane. False, with `job.error` set where a read failed, when it
// could not: the file was larger than it said, and is read again from its
// start by the one-stream fingerprint.
bool PutIntoLane(FileFingerprinter &f, int fd, Job &job, std::uint64_t ticket) {
    const ssize_t n = kit::ReadRetrying(fd, f.oneStream.input, kReadSize);
    if (n < 0) {
        job.error = errno;
        return false;
    }
    if (static_cast<std::size_t>(n) == kReadSize)
        return false;
    const int lane = codeprint::FreeMd5Lane(f.lanes);
    codeprint::State state = codeprint::InCode;
    unsigned char *text = f.text[lane];
    unsigned char *end = codeprint::Normalize(state, f.oneStream.input, static_cast<std::size_t>(n), text);
    end = codeprint::FinishNormalizing(state, end);
    codeprint::PutMd5Message(f.lanes, lane, text, static_cast<std::uint64_t>(end - text));
    f.inLane[lane] = &job;
    f.ticket[lane] = ticket;
    return true;
}

} // namespace

void StartFileFingerprinter(FileFingerprinter &f) { codeprint::StartMd5Lanes(f.lanes); }

bool HasFreeLane(const FileFingerprinter &f) { return codeprint::FreeMd5Lane(f.lanes) >= 0; }

Started StartFingerprint(FileFingerprinter &f, Job &job, std::uint64_t ticket) {
    const int fd = OpenNamedFile(job.name);
    if (fd < 0) {
        job.error = errno;
        return Started::Done;
    }
    // Standard input is read from where it stands, once.
    if (job.name != "-" && IsSmallRegularFile(fd)) {
        if (PutIntoLane(f, fd, job, ticket)) {
            CloseNamedFile(fd);
            return Started::InLane;
        }
        if (job.error == 0 && lseek(fd, 0, SEEK_SET) != 0)
            job.error = errno;
        if (job.error != 0) {
            CloseNamedFile(fd);
            return Started::Done;
        }
    }
    f.wholeFile = fd;
    return Started::Whole;
}

void FingerprintWhole(FileFingerprinter &f, Job &job, codeprint::SecondThreadPays pays) {
    job.error = codeprint::Fingerprint(f.oneStream, f.wholeFile, pays, job.digest);
    CloseNamedFile(f.wholeFile);
    f.wholeFile = -1;
}

bool AnyInLanes(const FileFingerprinter &f) { return codeprint::AnyMd5LaneBusy(f.lanes); }

int FinishInLanes(FileFingerprinter &f, std::uint64_t done[codeprint::kMostMd5Lanes]) {
    unsigned char digests[codeprint::kMostMd5Lanes][16];
    const unsigned finished = codeprint::RunMd5Lanes(f.lanes, digests);
    int count = 0;
    for (int lane = 0; lane < codeprint::kMostMd5Lanes; lane++) {
        if (!(finished >> lane & 1))
            continue;
        Job &job = *f.inLane[lane];
        for (int i = 0; i < 16; i++)
            job.digest[i] = digests[lane][i];
        f.inLane[lane] = nullptr;
        done[count++] = f.ticket[lane];
    }
    return count;
}

} // namespace codeprintsum
