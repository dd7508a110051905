#include "io/fd_io.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

#include <cerrno>

#include "io/unique_fd.h"

namespace mp {

namespace {

// At the descriptor's position when offset is negative.
bool WriteAllFrom(int fd, const void* data, std::size_t n, off_t offset) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t k = offset < 0 ? ::write(fd, p, n) : ::pwrite(fd, p, n, offset);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) {
      if (k == 0) errno = EIO;
      return false;
    }
    p += k;
    n -= static_cast<std::size_t>(k);
    if (offset >= 0) offset += k;
  }
  return true;
}

}  // namespace

bool WriteAll(int fd, const void* data, std::size_t n) { return WriteAllFrom(fd, data, n, -1); }

bool WriteAllAt(int fd, const void* data, std::size_t n, off_t offset) { return WriteAllFrom(fd, data, n, offset); }

std::size_t ReadUpTo(int fd, void* to, std::size_t n, int& error) {
  error = 0;
  std::size_t got = 0;
  while (got < n) {
    const ssize_t k = ReadSome(fd, static_cast<char*>(to) + got, n - got);
    if (k < 0) error = errno;
    if (k <= 0) break;
    got += static_cast<std::size_t>(k);
  }
  return got;
}

ssize_t ReadSome(int fd, void* to, std::size_t n) {
  using Clock = std::chrono::steady_clock;
  // A FIFO that no writer has opened yet reads as its end, so a descriptor
  // that does not block is asked first whether anything comes.
#ifdef __EMSCRIPTEN__
  const bool waits = false;  // Node's files are read as they are; its file system cannot poll
#else
  const int flags = ::fcntl(fd, F_GETFL);
  const bool waits = flags >= 0 && (flags & O_NONBLOCK) != 0;
#endif
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kInputWaitSeconds);
  for (;;) {
    if (waits) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd wait{fd, POLLIN, 0};
      const int ready = left <= 0 ? 0 : ::poll(&wait, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        errno = ETIMEDOUT;
        return -1;
      }
    }
    const ssize_t k = ::read(fd, to, n);
    if (k >= 0) return k;
    if (errno != EINTR && !(waits && (errno == EAGAIN || errno == EWOULDBLOCK))) return k;
  }
}

int UniqueFd::Close() {
  if (fd_ < 0) return 0;
  const int result = ::close(std::exchange(fd_, -1));
  return result == 0 ? 0 : errno;
}

}  // namespace mp
