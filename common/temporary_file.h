// SPDX-License-Identifier: MIT
// A file of the process's own that no name leads to: what a child writes
// and the parent reads back later, whatever its size, with nothing to
// clean up however the run ends.
#ifndef KIT_TEMPORARY_FILE_H
#define KIT_TEMPORARY_FILE_H

namespace kit {

// A new empty file, open for reading and writing and closed on exec,
// in $TMPDIR or /tmp; -1 with errno set where none can be made.
int OpenTemporaryFile();

} // namespace kit

#endif
