// SPDX-License-Identifier: MIT
#include "write_errors.h"

#include <gtest/gtest.h>

void ExpectWriteErrorsReported(const Invocation &how, const std::string &program) {
    const std::string failed = program + ": write error";
    const struct {
        const char *what;
        bool closed;
        bool lineBuffered;
        bool closeFails;
        std::string err;  // empty: the reason depends on what the program opened
    } cases[] = {
        {"full device", false, false, false, failed + ": No space left on device\n"},
        // A write that failed at a line end is remembered by the stream's
        // error flag alone: its reason may be stale by the end, and is not
        // given.
        {"line-buffered full device", false, true, false, failed + "\n"},
        {"closed descriptor", true, false, false, ""},
        {"failed close", false, false, true, failed + ": Input/output error\n"},
    };
    for (const auto &c : cases) {
        if (c.lineBuffered && RunsUnderEmulator())
            continue;
        Invocation unwritable = how;
        unwritable.closeStdout = c.closed;
        unwritable.stdoutPath = c.closed || c.closeFails ? "" : "/dev/full";
        unwritable.lineBuffered = c.lineBuffered;
        if (c.closeFails)
            unwritable.faults.push_back("KIT_FAIL_CLOSE_STDOUT=1");
        const Outcome run = RunProgram(unwritable);
        EXPECT_EQ(run.status, 1) << c.what;
        if (!c.closeFails) {
            EXPECT_EQ(run.out, "") << c.what;
        }
        if (c.err.empty()) {
            EXPECT_EQ(run.err.rfind(failed, 0), 0u) << c.what << ": " << run.err;
        } else {
            EXPECT_EQ(run.err, c.err) << c.what;
        }
    }
}
