#pragma once

// Disk faults on demand. The test binary that links FileFaults.cpp replaces open(), read(), write()
// and fsync(): while a fault is armed, calls on a file whose path contains a given piece fail with a
// chosen error (EIO, EMFILE, ENOSPC), or a write stops half-way and waits there to be killed. Every
// other call goes to the C library unchanged.

#include <string_view>

namespace brisel::test::fileFaults {

enum class Call { open, read, write, fsync };

// From now on, every `call` on a path containing `pathPart` fails with `error`.
void fail(Call call, std::string_view pathPart, int error);
// The first write to a path containing `pathPart` writes half of its bytes, writes one byte to
// `notifyFd` and then never returns: the process stays inside the write until it is killed.
void stopInsideWrite(std::string_view pathPart, int notifyFd);
// Back to the C library for every call.
void disarm();

}  // namespace brisel::test::fileFaults
