// SPDX-License-Identifier: MIT
// codeprint on more than half a gigabyte, a test program of its own so that
// its label (large) goes with it: under an emulator or a sanitizer it takes
// long and proves nothing that Md5.BitCountCarries* does not.
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Past 2^29 bytes the digest's bit count carries into its high word: the
// whole program, its pieces handed from thread to thread, must still give
// MD5's digest of all of it, as md5sum and Python's hashlib compute it.
TEST(Codeprint, InputLargerThan512MiB) {
    const size_t total = (size_t{1} << 29) + 4099;
    // Single blanks between letters are kept as they are, so the normalized
    // text is the input itself.
    std::string block(1 << 20, 'q');
    for (size_t i = 63; i < block.size(); i += 64)
        block[i] = ' ';
    Invocation how;
    how.argv = {CODEPRINT_PATH};
    how.secondsLimit = 30;
    const Outcome run = RunProgramFedByPipe(how, [&](int fd) {
        for (size_t sent = 0; sent < total;) {
            const size_t n = std::min(block.size(), total - sent);
            if (!WriteAll(fd, block.data(), n))
                return;
            sent += n;
        }
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "fada4626810d431efa04100419cec705\n");
}

} // namespace
