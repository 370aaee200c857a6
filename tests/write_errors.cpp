// SPDX-License-Identifier: MIT
#include "write_errors.h"

#include <gtest/gtest.h>

void ExpectWriteErrorsReported(const Invocation &how, const std::string &program) {
    const struct {
        const char *what;
        bool closed;
        bool lineBuffered;
    } cases[] = {{"full device", false, false}, {"line-buffered full device", false, true},
                 {"closed descriptor", true, false}};
    const std::string prefix = program + ": write error: ";
    for (const auto &c : cases) {
        if (c.lineBuffered && RunsUnderEmulator())
            continue;
        Invocation unwritable = how;
        unwritable.closeStdout = c.closed;
        unwritable.stdoutPath = c.closed ? "" : "/dev/full";
        unwritable.lineBuffered = c.lineBuffered;
        const Outcome run = RunProgram(unwritable);
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        // A closed descriptor's reason depends on what the program opened.
        if (c.closed) {
            EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << c.what << ": " << run.err;
        } else {
            EXPECT_EQ(run.err, prefix + "No space left on device\n") << c.what;
        }
    }
}
