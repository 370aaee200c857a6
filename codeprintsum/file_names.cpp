// SPDX-License-Identifier: MIT
#include "file_names.h"

#include "codeprintsum/quote.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace codeprintsum {

// Names come from one of two sources, which `reader` tells apart: unset, they are taken from argv
// in order; set, they are read as NUL-separated records. StartFileNames settles which before the
// first ReadNextName. The list is opened as any named file is, so "-" makes standard input the
// list.
bool StartFileNames(FileNames &names, bool fromFile, const std::string &from, char **argv, int first, int argc,
                    kit::LineOutput &output) {
    if (!fromFile) {
        names.operands = argv + first;
        names.count = argc - first;
        names.onlyStdin = first == argc;
        return true;
    }
    const int fd = OpenNamedFile(from);
    if (fd < 0) {
        // Kept before quoting, which may change errno.
        const int error = errno;
        kit::Complain(output, "cannot open " + QuoteAlways(from) + " for reading: " + std::strerror(error));
        return false;
    }
    names.from = from;
    names.reader = std::make_unique<kit::RecordReader>(fd);
    return true;
}

NextName ReadNextName(FileNames &names, std::string &name, std::string &problem) {
    if (!names.reader) {
        if (names.onlyStdin) {
            // Cleared at once, so that the next call finds `next` and `count` both 0 and ends.
            names.onlyStdin = false;
            name = "-";
            return NextName::Name;
        }
        if (names.next == names.count)
            return NextName::End;
        name = names.operands[names.next++];
        return NextName::Name;
    }
    const kit::Record record = kit::ReadRecord(*names.reader, '\0', name);
    const int error = errno;
    // Refused entries count too: of a, an empty name and b, the empty one is number 2.
    const std::string where = QuoteForMessage(names.from) + ":" + std::to_string(++names.number) + ": ";
    switch (record) {
    case kit::Record::End: return NextName::End;
    case kit::Record::Failed:
        problem = QuoteForMessage(names.from) + ": read error: " + std::strerror(error);
        return NextName::Failed;
    case kit::Record::TooLong: problem = where + std::strerror(ENAMETOOLONG); return NextName::Refused;
    case kit::Record::Read: break;
    }
    // Entries of a list only: an empty operand is passed on, and open fails on it.
    if (name.empty()) {
        problem = where + "invalid zero-length file name";
        return NextName::Refused;
    }
    // Standard input already holds the names.
    if (names.from == "-" && name == "-") {
        problem = "when reading file names from standard input, no file name of '-' allowed";
        return NextName::Refused;
    }
    return NextName::Name;
}

int OpenNamedFile(const std::string &name) {
    // O_NOCTTY keeps a terminal opened by name from becoming the controlling one.
    return name == "-" ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
}

void CloseNamedFile(int fd) {
    // Were descriptor 0 closed, a later open could return it for another file, which would then
    // pass for standard input.
    if (fd != STDIN_FILENO)
        close(fd);
}

} // namespace codeprintsum
