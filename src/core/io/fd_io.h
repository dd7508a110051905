// Reading and writing whole buffers on a descriptor: a signal's interruption
// (EINTR) is retried here; elsewhere only a wait for input (poll) that a
// signal ends goes round again, to look whether it was a stop.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace mp {

// Writes all n bytes; false with errno set (EIO when nothing could be written).
bool WriteAll(int fd, const void* data, std::size_t n);
// The same at offset, leaving the descriptor's position where it is.
bool WriteAllAt(int fd, const void* data, std::size_t n, off_t offset);
// Reads until n bytes or the end; the count read. error is the errno of a
// failed read, else 0.
std::size_t ReadUpTo(int fd, void* to, std::size_t n, int& error);
// One read of at most n bytes, retried when a signal interrupts it. On a
// descriptor that does not block (an input opened by OpenInput), it waits
// at most kInputWaitSeconds for something to read; then it fails with
// ETIMEDOUT.
ssize_t ReadSome(int fd, void* to, std::size_t n);

inline constexpr int kInputWaitSeconds = 3;

}  // namespace mp
