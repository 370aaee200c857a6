// SPDX-License-Identifier: MIT
#include "write_errors.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace {

// A link named `name` to the program at `target`, in a folder of its own,
// removed with it.
class RenamedProgram {
public:
    RenamedProgram(const std::string &target, const std::string &name) {
        // mkdtemp writes the unique letters over the Xs, so the template has to be a writable
        // array, not a string literal.
        char folder[] = "/tmp/kit-renamed-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        folder_ = folder;
        path_ = folder_ + "/" + name;
        if (symlink(target.c_str(), path_.c_str()) != 0)
            throw std::runtime_error("symlink failed");
    }
    ~RenamedProgram() {
        // The link goes first, since rmdir removes only an empty folder; unlink takes the link
        // away and leaves its target alone.
        unlink(path_.c_str());
        rmdir(folder_.c_str());
    }
    const std::string &path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

} // namespace

std::string ExpectWriteErrorsReported(const Invocation &how, const std::string &builtInName) {
    std::string notTried;
    // Made once, for it must outlive the runs that use its path. A symlink resolves a relative
    // target from its own folder, so argv[0] has to be an absolute path to be found through it.
    const RenamedProgram renamed(how.argv[0], "renamed-" + BaseName(how.argv[0]));
    const std::string full = ": No space left on device\n";
    const struct {
        const char *what;
        bool closed;
        bool lineBuffered;
        bool closeFails;
        bool runAsRenamed;
        const char *argv0;  // when set, the program's argv[0]
        std::string reason; // empty: it depends on what the program opened
    } cases[] = {
        {"full device", false, false, false, false, nullptr, full},
        // A write that failed at a line end is remembered by the stream's
        // error flag, and its reason by the program, which notes it then.
        {"line-buffered full device", false, true, false, false, nullptr, full},
        {"closed descriptor", true, false, false, false, nullptr, ""},
        {"failed close", false, false, true, false, nullptr, ": Input/output error\n"},
        {"full device, run by another name", false, false, false, true, nullptr, full},
        {"full device, run by an empty name", false, false, false, false, "", full},
        {"full device, run by a name that ends in a slash", false, false, false, false, "tools/", full},
    };
    for (const auto &c : cases) {
        if (c.lineBuffered && RunsUnderEmulator()) {
            notTried = std::string(c.what) + ": stdbuf's library cannot reach a program under an emulator";
            continue;
        }
        // A fresh copy for each case, so that a fault or a name set for one does not leak into the
        // next.
        Invocation unwritable = how;
        if (c.runAsRenamed)
            unwritable.argv[0] = renamed.path();
        // An empty name is still a set one: "" is a non-null pointer, unlike the nullptr of the
        // cases that keep the usual argv[0].
        unwritable.argv0 = c.argv0;
        unwritable.closeStdout = c.closed;
        unwritable.stdoutPath = c.closed || c.closeFails ? "" : "/dev/full";
        unwritable.lineBuffered = c.lineBuffered;
        if (c.closeFails)
            unwritable.faults.push_back("KIT_FAIL_CLOSE_STDOUT=1");
        const Outcome run = RunProgram(unwritable);
        // The pointer is tested, not the text, so both "" and "tools/" expect the built-in name.
        // Otherwise the name comes from the path run: for /bin/foo through the link,
        // "renamed-foo".
        const std::string name = c.argv0 ? builtInName : BaseName(unwritable.argv[0]);
        const std::string failed = name + ": write error";
        EXPECT_EQ(run.status, 1) << c.what;
        // Where only the close fails, the writes before it may succeed, so output is no error
        // there.
        if (!c.closeFails) {
            EXPECT_EQ(run.out, "") << c.what;
        }
        // With no fixed reason, only the start of the message is checked: rfind from position 0
        // can match nowhere else, and gives 0 when it does.
        if (c.reason.empty()) {
            EXPECT_EQ(run.err.rfind(failed, 0), 0u) << c.what << ": " << run.err;
        } else {
            EXPECT_EQ(run.err, failed + c.reason) << c.what;
        }
    }
    return notTried;
}
