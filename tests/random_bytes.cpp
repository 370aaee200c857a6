// SPDX-License-Identifier: MIT
// random-bytes SEED SIZE: writes SIZE bytes drawn from a Mersenne Twister
// (std::mt19937, whose sequence the C++ standard fixes) seeded with SEED.
// The same seed gives the same bytes on every machine, so that a script's
// random inputs can be made again from the seed that it printed.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

int main(int argc, char *argv[]) {
    char *end = nullptr;
    errno = 0;
    const unsigned long seed = argc == 3 ? std::strtoul(argv[1], &end, 10) : 0;
    const bool seedRead = argc == 3 && errno == 0 && *end == '\0' && end != argv[1];
    const unsigned long long size = seedRead ? std::strtoull(argv[2], &end, 10) : 0;
    if (!seedRead || errno != 0 || *end != '\0' || end == argv[2]) {
        std::fprintf(stderr, "usage: random-bytes SEED SIZE\n");
        return 2;
    }
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    for (unsigned long long i = 0; i < size; i++)
        std::putchar(static_cast<int>(random() & 0xFF));
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "random-bytes: write error: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
