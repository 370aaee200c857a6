// SPDX-License-Identifier: MIT
#include "lane_worker.h"

#include "file_names.h"
#include "codeprint/fingerprint.h"
#include "codeprint/md5_lanes.h"
#include "codeprintsum/normalization.h"
#include "common/read_retrying.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>

namespace codeprintsum {
namespace {

using codeprint::kReadSize;

// A file in a lane.
struct LaneFile {
    Job *job = nullptr;
    std::uint64_t ticket = 0;
    int fd = -1;                 // still to read, or -1
    Normalization normalization; // of its text
};

// One thread's: made by NewLaneWorker, never copied.
struct LaneWorker {
    codeprint::Fingerprinter oneStream;
    codeprint::Md5Lanes lanes;
    LaneFile inLane[codeprint::kMostMd5Lanes];
    unsigned char text[codeprint::kMostMd5Lanes][TextCapacity(kReadSize)];
    int wholeFile = -1;                     // the descriptor that a Whole job reads
    LaneDescriptors *descriptors = nullptr; // what the files in lanes may hold
    // The file system last met, and whether it keeps sizes exact.
    dev_t lastDevice = 0;
    bool lastDeviceExact = false;
    // Standard input, which a name read from it must not name.
    bool stdinKnown = false;
    struct stat stdinStatus {};
};

// Reads until `size` bytes are in or the file ends: a read may give less
// than it was asked for anywhere in a file (a large file of /proc, FUSE
// with direct I/O, some network file systems), and only a read that gives
// nothing ends it, or, where the size is exact, the last of its bytes.
// Returns the bytes read, or -1 with errno set; `atEnd` says whether the
// end was reached.
ssize_t ReadFull(int fd, unsigned char *buffer, std::size_t size, long long exactSize, bool &atEnd) {
    std::size_t total = 0;
    atEnd = false;
    while (total < size) {
        const ssize_t n = kit::ReadRetrying(fd, buffer + total, size - total);
        if (n < 0)
            return -1;
        total += static_cast<std::size_t>(n);
        if (n == 0 || static_cast<long long>(total) == exactSize) {
            atEnd = true;
            break;
        }
    }
    return static_cast<ssize_t>(total);
}

// Whether the file system of `path`, on `device`, keeps the sizes of
// regular files exact: the local disk and memory file systems. Asked once
// for each device that a thread meets in a row.
bool SizesAreExact(LaneWorker &f, const char *path, dev_t device) {
    if (device == f.lastDevice && device != 0)
        return f.lastDeviceExact;
    struct statfs system;
    if (statfs(path, &system) != 0)
        return false;
    static constexpr unsigned long kExact[] = {
        EXT4_SUPER_MAGIC,  XFS_SUPER_MAGIC,   BTRFS_SUPER_MAGIC,     TMPFS_MAGIC,
        RAMFS_MAGIC,       F2FS_SUPER_MAGIC,  OVERLAYFS_SUPER_MAGIC, SQUASHFS_MAGIC,
        ISOFS_SUPER_MAGIC, MSDOS_SUPER_MAGIC, EXFAT_SUPER_MAGIC,
    };
    f.lastDevice = device;
    f.lastDeviceExact =
        std::find(std::begin(kExact), std::end(kExact), static_cast<unsigned long>(system.f_type)) != std::end(kExact);
    return f.lastDeviceExact;
}

// Normalizes the n bytes read into the input buffer, and the end of the
// file after them where `atEnd`, into the lane's text buffer, and gives
// the text to the lane.
void GiveToLane(LaneWorker &f, int lane, std::size_t n, bool atEnd) {
    LaneFile &file = f.inLane[lane];
    unsigned char *text = f.text[lane];
    unsigned char *end = NormalizePiece(file.normalization, f.oneStream.input, n, text);
    if (atEnd)
        end = FinishNormalization(file.normalization, end);
    codeprint::PutMd5Piece(f.lanes, lane, text, static_cast<std::size_t>(end - text), atEnd);
}

void Close(LaneWorker &f, LaneFile &file) {
    if (file.fd < 0)
        return;
    CloseNamedFile(file.fd);
    file.fd = -1;
    GiveBackLaneDescriptor(*f.descriptors);
}

// Reads the next piece of a lane's file and gives it to the lane. False,
// with the lane given up and the job's error noted, where the read failed.
bool ReadNextPiece(LaneWorker &f, int lane) {
    LaneFile &file = f.inLane[lane];
    const ssize_t n = kit::ReadRetrying(file.fd, f.oneStream.input, kReadSize);
    if (n < 0) {
        file.job->error = errno;
        Close(f, file);
        codeprint::DropMd5Lane(f.lanes, lane);
        return false;
    }
    if (n == 0)
        Close(f, file);
    GiveToLane(f, lane, static_cast<std::size_t>(n), n == 0);
    return true;
}

// Fails a job that started on `fd` with the error of the call that just
// failed.
Started GiveUp(Job &job, int fd) {
    job.error = errno;
    CloseNamedFile(fd);
    return Started::Done;
}

bool ReadsAStream(LaneWorker &f, Job &job) {
    struct stat status;
    if (job.name == "-")
        return true;
    if (stat(job.name.c_str(), &status) != 0)
        return false;
    // Read, it would take the names after its own, or the list's lines.
    if (job.namedOnStdin && f.stdinKnown && status.st_dev == f.stdinStatus.st_dev &&
        status.st_ino == f.stdinStatus.st_ino) {
        job.isStdin = true;
        return false;
    }
    if (!S_ISREG(status.st_mode))
        return true;
    if (SizesAreExact(f, job.name.c_str(), status.st_dev))
        job.exactSize = status.st_size;
    return false;
}

bool HasFreeLane(const LaneWorker &f) { return codeprint::FreeMd5Lane(f.lanes) >= 0; }

bool AnyInLanes(const LaneWorker &f) { return codeprint::AnyMd5LaneInUse(f.lanes); }

Started StartFingerprint(LaneWorker &f, Job &job, std::uint64_t ticket, bool othersWait, bool stream) {
    if (job.isStdin)
        return Started::Done;
    const int fd = OpenNamedFile(job.name);
    if (fd < 0) {
        job.error = errno;
        return Started::Done;
    }
    if (stream) {
        f.wholeFile = fd;
        return Started::Whole;
    }
    bool atEnd = false;
    const ssize_t n = ReadFull(fd, f.oneStream.input, kReadSize, job.exactSize, atEnd);
    if (n < 0)
        return GiveUp(job, fd);
    // A larger file waits in a lane, holding its descriptor, only beside
    // other files and with a descriptor to spare; else it is read again
    // from its start, and fingerprinted whole.
    if (!atEnd && !(othersWait && TakeLaneDescriptor(*f.descriptors))) {
        if (lseek(fd, 0, SEEK_SET) != 0)
            return GiveUp(job, fd);
        f.wholeFile = fd;
        return Started::Whole;
    }
    const int lane = codeprint::FreeMd5Lane(f.lanes);
    LaneFile &file = f.inLane[lane];
    file = LaneFile{&job, ticket, atEnd ? -1 : fd, StartNormalization(job.kind, job.dialect)};
    if (atEnd)
        CloseNamedFile(fd);
    GiveToLane(f, lane, static_cast<std::size_t>(n), atEnd);
    return Started::InHand;
}

void FingerprintWhole(LaneWorker &f, Job &job, codeprint::SecondThreadPays pays) {
    Normalization normalization = StartNormalization(job.kind, job.dialect);
    job.error = codeprint::Fingerprint(f.oneStream, f.wholeFile, pays, AsPieceNormalizer(normalization), job.digest);
    CloseNamedFile(f.wholeFile);
    f.wholeFile = -1;
}

// Runs the lanes, reading the next piece of each file that wants one,
// until at least one file in them is done (fingerprinted, or its error
// noted); puts the tickets of the jobs done in `done` and returns how many;
// 0 when no lane was in use.
int FinishInLanes(LaneWorker &f, std::uint64_t *done) {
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

} // namespace

JobWorker NewLaneWorker(LaneDescriptors &descriptors) {
    // Not make_unique, which would zero every buffer, megabytes a thread,
    // before any file needs them.
    LaneWorker *const f = new LaneWorker;
    JobWorker worker;
    worker.state = {f, [](void *state) { delete static_cast<LaneWorker *>(state); }};
    codeprint::StartMd5Lanes(f->lanes);
    f->descriptors = &descriptors;
    f->stdinKnown = fstat(STDIN_FILENO, &f->stdinStatus) == 0;
    worker.readsAStream = [f](Job &job) { return ReadsAStream(*f, job); };
    worker.hasRoom = [f] { return HasFreeLane(*f); };
    worker.holdsJobs = [f] { return AnyInLanes(*f); };
    worker.start = [f](Job &job, std::uint64_t ticket, bool othersWait, bool stream) {
        return StartFingerprint(*f, job, ticket, othersWait, stream);
    };
    worker.finishSome = [f](std::uint64_t *done) { return FinishInLanes(*f, done); };
    worker.doWhole = [f](Job &job, codeprint::SecondThreadPays pays) { FingerprintWhole(*f, job, pays); };
    worker.mostInHand = codeprint::kMostMd5Lanes;
    return worker;
}

} // namespace codeprintsum
