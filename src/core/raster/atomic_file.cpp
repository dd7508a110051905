/*
 * Bytes go to a temporary sibling file, and only after write, fsync and close have all succeeded
 * does a rename give it the target's name.
 */
#include "raster/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mp {

namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may be partial: if 4 of 10 bytes go out, the next pass offers the remaining 6.
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The mode a plain create would give: 0666 less the umask.
mode_t CreateMode() {
  // umask can be read only by setting it, so the second call puts the old mask back; 022 gives
  // 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

int CreateBeside(const std::string& path, std::string& temp, std::string& why) {
  const std::size_t slash = path.rfind('/');
  temp = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/.moveplate-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  // mkstemp creates the file as 0600, hence the fchmod.
  if (fd < 0 || ::fchmod(fd, CreateMode()) != 0) {
    why = std::strerror(errno);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(temp.c_str());
    }
    return -1;
  }
  return fd;
}

bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size, std::string* why) {
  std::string temp, reason;
  const int fd = CreateBeside(path, temp, reason);
  if (fd < 0) {
    if (why) *why = reason;
    return false;
  }
  bool ok = WriteAll(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
  // Saved now, since close and unlink may overwrite errno.
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    if (why) *why = std::strerror(error);
  }
  return ok;
}

}  // namespace mp
