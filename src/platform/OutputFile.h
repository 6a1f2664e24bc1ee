#pragma once

#include <functional>
#include <string>

#include "platform/TextSink.h"

namespace org::velmora {

// Writes the output file at `path` with the text that `render` puts into
// the sink it is given, a buffer at a time. Every failure is an IoFailure
// with the text the tool prints.
//
// A regular file, or a path where nothing exists yet, is replaced whole or
// not at all: the text goes to a new file next to the target, named
// ".<name>.dtsslots-XXXXXX", which is synced and then renamed over the
// target, and the rename is synced (the directory, or where the directory
// cannot be opened, its whole file system). A failure is thrown only while
// the target still holds its old content; once the rename is made, the
// write has succeeded. The new file is removed on any failure and on any
// signal that ends the process and can be caught (see TemporaryFile.h).
//   - A symbolic link is written through: the link stays and the file it
//     points to is replaced.
//   - A replaced file keeps its permission bits, its owner where the process
//     may set it (a privileged one), and its group where the process may set
//     it (privileged, or a member of that group); a new file gets 0666 less
//     the umask. Access control lists and extended attributes are not
//     carried over. Until it has the old owner, group and mode, the new file
//     is open to its creator alone (0600), and it gets no text before.
//   - A target with several hard links is replaced at the path given; its
//     other names keep the old content.
//   - The target must be writable (a read-only file is refused),
//     and its directory must be writable too.
// Anything else that exists at `path` (a device, a pipe) is opened and
// written in place.
void writeOutputFile(const std::string& path, const std::function<void(TextSink&)>& render);

}  // namespace org::velmora
