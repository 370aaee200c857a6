// SPDX-License-Identifier: MIT
// What one thread does with the files that it takes: a JobWorker over the
// MD5 lanes (md5_lanes.h), whose lanes digest several files at once. A
// regular file that one read takes whole is normalized whole into its
// lane, and a larger one piece by piece, each read as its lane wants it. A
// file that could not share the lanes with others (a large file when no
// other file waits, or when no descriptor is to spare for it to wait with)
// and a stream (standard input, a pipe, anything but a regular file) are
// fingerprinted whole, by the one-stream fingerprint that codeprint uses,
// its digest on a second thread where that pays.
#ifndef CODEPRINTSUM_LANE_WORKER_H
#define CODEPRINTSUM_LANE_WORKER_H

#include "descriptors.h"
#include "codeprintsum/scheduler.h"

namespace codeprintsum {

// A worker for one thread, its lanes on the chosen path, its files in lanes
// holding descriptors from `descriptors`. Its buffers, a few mebibytes,
// are touched only as its files need them.
//
// It looks a file up before it opens it. A stream is whatever is not a
// regular file, and standard input: read from where it stands, once. A
// name that cannot be looked up is no stream: opening it tells why. On a
// file system that keeps the sizes of regular files exact (the local disk
// and memory file systems), a file ends at its size, with no read to find
// its end; elsewhere (/proc, FUSE, network file systems, where a size may
// be 0, a page, or old) only a read that gives nothing ends it.
JobWorker NewLaneWorker(LaneDescriptors &descriptors);

} // namespace codeprintsum

#endif
