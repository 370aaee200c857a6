// SPDX-License-Identifier: MIT
// freshtag: prints one fresh random identifier, a version-4 UUID in its
// canonical lowercase text form.
#include <boost/random/mersenne_twister.hpp>
// Boost 1.86 and later seed through std::random_device and no longer bring
// in entropy_error with the generator, though older ones still throw it.
#include <boost/uuid/entropy_error.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "common/close_stdout.h"
#include "common/program_name.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>

namespace {

// Makes the identifier with a generator of its own, seeded by the library
// from the system's randomness, and gone before anything is written.
bool MakeIdentifier(boost::uuids::uuid &id) {
    try {
        boost::uuids::basic_random_generator<boost::random::mt19937> generate;
        id = generate();
        return true;
    } catch (const boost::uuids::entropy_error &error) {
        std::fprintf(stderr, "%s: %s: %s\n", kit::ProgramName(), error.what(),
                     std::strerror(static_cast<int>(error.errcode())));
        return false;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s: %s\n", kit::ProgramName(), error.what());
        return false;
    }
}

} // namespace

int main(int argc, char *argv[]) {
    kit::SetProgramName(argc, argv, "freshtag");
    boost::uuids::uuid id;
    if (!MakeIdentifier(id))
        return 1;
    // Held in stdio's buffer until CloseStdout flushes it, so that a failed
    // write is reported with its reason.
    std::cout << id << '\n';
    kit::NoteWriteError();
    // A caller that captures the identifier must never get an empty one with
    // status 0, so a failed write is a failure. The standard output stream
    // writes through stdio, whose error flag covers it.
    return kit::CloseStdout() ? 0 : 1;
}
