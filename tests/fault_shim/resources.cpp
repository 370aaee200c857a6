// SPDX-License-Identifier: MIT
// What the system gives, made to run out: randomness and memory:
//   KIT_FAIL_GETRANDOM=1        getrandom fails with EIO
//   KIT_FAIL_NEW_OVER=N         operator new of more than N bytes throws
//                               std::bad_alloc, as when memory runs out
#include "shim.h"

#include <sys/random.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <new>
#include <type_traits>

using fault_shim::RealFunction;
using fault_shim::Setting;

namespace {

// Read once the library is loaded: operator new runs before main.
long failNewOver = 0;

__attribute__((constructor)) void ReadSettings() { failNewOver = Setting("KIT_FAIL_NEW_OVER"); }

} // namespace

extern "C" ssize_t getrandom(void *buffer, size_t length, unsigned int flags) {
    if (Setting("KIT_FAIL_GETRANDOM")) {
        errno = EIO;
        return -1;
    }
    using GetRandom = ssize_t (*)(void *, size_t, unsigned int);
    static std::atomic<GetRandom> cachedGetRandom{nullptr};
    const GetRandom real = RealFunction(cachedGetRandom, "getrandom");
    return real(buffer, length, flags);
}

void *operator new(std::size_t size) {
    const long limit = failNewOver;
    if (limit > 0 && size > static_cast<std::size_t>(limit))
        throw std::bad_alloc();
    using New = void *(*)(std::size_t);
    // The name of operator new(std::size_t) as the C++ library exports it:
    // std::size_t is unsigned long (m) or, on some 32-bit processors,
    // unsigned int (j).
    static std::atomic<New> cachedNew{nullptr};
    const New real = RealFunction(cachedNew, std::is_same_v<std::size_t, unsigned long> ? "_Znwm" : "_Znwj");
    return real(size);
}
