// SPDX-License-Identifier: MIT
// What the fault shim's files share: its settings read from the
// environment, and the C library's functions behind its own. The shim
// (loaded with LD_PRELOAD) makes system calls fail on demand in a program
// under test, for failures that cannot be brought about for real from
// outside, one file per concern: reads and descriptors, polls, clocks,
// threads, and what the system gives (randomness, memory). Each file lists
// the settings that it reads; every other call goes to the real function.
//
// No static here needs a guard on its first use: where the processor lacks
// atomic instructions (armel), the C++ library guards such a static with a
// mutex, whose calls come back here, and would fail once locks are made to
// fail. So settings that calls read often are read once the library is
// loaded, into plain data, and the real functions are kept in atomics.
// Atomics are of a word, not of a byte: a byte's exchange needs libatomic
// on some processors (RISC-V), which a preloaded library cannot count on.
#ifndef KIT_TESTS_FAULT_SHIM_SHIM_H
#define KIT_TESTS_FAULT_SHIM_SHIM_H

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

namespace fault_shim {

inline int Setting(const char *name) {
    const char *value = std::getenv(name);
    return value ? std::atoi(value) : 0;
}

template <typename Function> Function Real(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The C library's function behind one of the shim's, looked up at its
// first call and kept in `cache`.
template <typename Function> Function RealFunction(std::atomic<Function> &cache, const char *name) {
    Function function = cache.load(std::memory_order_relaxed);
    if (function == nullptr) {
        function = Real<Function>(name);
        cache.store(function, std::memory_order_relaxed);
    }
    return function;
}

// Set while a read of the failing descriptor waits (reads.cpp), and
// cleared by the first monotonic reading meanwhile (clocks.cpp), for
// KIT_CLOCK_STEPS.
extern std::atomic<int> inputAwaited;

} // namespace fault_shim

#endif
