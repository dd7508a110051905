#include "io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "io/fd_io.h"
#include "io/input_file.h"

namespace mp {

namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// 0666 less the umask, read without changing it (umask(2) would race with
// other threads creating files).
mode_t CreateMode() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) == 0) return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool FollowLinks(const std::string& path, std::string& target, Reason& why) {
  target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n < 0) {
      why = Reason::FromErrno(errno);
      return false;
    }
    link.resize(static_cast<std::size_t>(n));
    target = link.front() == '/' ? link : FolderOf(target) + "/" + link;
  }
  why = Reason::FromErrno(ELOOP);
  return false;
}

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::OpenAs(const std::string& path, bool resumable, Reason& why) {
  Abandon();
  if (path.empty()) {
    why = Reason::FromErrno(ENOENT);
    return false;
  }
  if (HoldsNul(path)) {
    why = Reason(ReasonCode::PathHasNul);
    return false;
  }
  if (!FollowLinks(path, target_, why)) return false;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      why = Reason::FromErrno(errno);
      return false;
    }
    return CreateBeside(resumable, why);  // nothing there yet, or a dangling link
  }
  if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) return OpenDirectly(path, 0, why);
  if (S_ISDIR(info.st_mode)) {
    why = Reason::FromErrno(EISDIR);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    why = Reason(ReasonCode::NotWritableKind);
    return false;
  }
  // The file standard output or error writes to (the trace, by its name or
  // as /dev/stdout) is written through that descriptor, after what is
  // there: replacing it would lose what was written before.
  for (const int standard : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat used {};
    if (::fstat(standard, &used) == 0 && S_ISREG(used.st_mode) && used.st_dev == info.st_dev && used.st_ino == info.st_ino)
      return WriteThrough(standard, path, why);
  }
  // A file reached through a link the system makes up (/proc/self/fd/N of
  // a file in memory or one already deleted) has no folder to replace it in:
  // it is rewritten in place.
  struct stat found {};
  if (::lstat(target_.c_str(), &found) != 0 || found.st_dev != info.st_dev || found.st_ino != info.st_ino)
    return OpenDirectly(path, O_TRUNC, why);
  return CreateBeside(resumable, why);
}

bool OutputFile::Open(const std::string& path, Reason& why) { return OpenAs(path, false, why); }

bool OutputFile::OpenResumable(const std::string& path, Reason& why) { return OpenAs(path, true, why); }

bool OutputFile::Truncate(std::uint64_t size, Reason& why) {
  if (!resumable_ || ::ftruncate(fd_.Get(), static_cast<off_t>(size)) != 0 ||
      ::lseek(fd_.Get(), static_cast<off_t>(size), SEEK_SET) < 0) {
    why = Reason::FromErrno(resumable_ ? errno : EINVAL);
    return false;
  }
  return true;
}

bool OutputFile::OpenDirectly(const std::string& path, int flags, Reason& why) {
  direct_ = true;
  target_ = path;
  // Not blocking on the open: a FIFO nobody reads is refused ("No such
  // device or address") instead of waiting for ever. Writes then block as usual.
  fd_.Reset(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | flags));
  if (!fd_.Valid()) {
    why = Reason::FromErrno(errno);
    return false;
  }
  const int mode = ::fcntl(fd_.Get(), F_GETFL);
  if (mode < 0 || ::fcntl(fd_.Get(), F_SETFL, mode & ~O_NONBLOCK) != 0) {
    why = Reason::FromErrno(errno);
    Abandon();
    return false;
  }
  return true;
}

bool OutputFile::WriteThrough(int standard, const std::string& path, Reason& why) {
  std::fflush(nullptr);
  direct_ = true;
  target_ = path;
  fd_.Reset(::fcntl(standard, F_DUPFD_CLOEXEC, 0));
  if (!fd_.Valid()) {
    why = Reason::FromErrno(errno);
    return false;
  }
  return true;
}

bool OutputFile::CreateBeside(bool resumable, Reason& why) {
  direct_ = false;
  resumable_ = resumable;
  if (resumable) {
    // A name a later writer finds, taken over with what it holds.
    temp_ = target_ + ".partial";
    fd_.Reset(::open(temp_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, CreateMode()));
    struct stat info {};
    if (!fd_.Valid() || ::fstat(fd_.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        ::lseek(fd_.Get(), 0, SEEK_END) < 0) {
      why = fd_.Valid() && !S_ISREG(info.st_mode) ? Reason(ReasonCode::NotWritableKind) : Reason::FromErrno(errno);
      fd_.Reset();
      temp_.clear();
      resumable_ = false;
      return false;
    }
    return true;
  }
  temp_ = FolderOf(target_) + "/.moveplate-XXXXXX";
  fd_.Reset(::mkstemp(temp_.data()));
  if (!fd_.Valid()) {
    why = Reason::FromErrno(errno);
    return false;
  }
  if (::fchmod(fd_.Get(), CreateMode()) != 0) {
    why = Reason::FromErrno(errno);
    Abandon();
    return false;
  }
  return true;
}

bool OutputFile::Write(const void* data, std::size_t size, Reason& why) {
  if (WriteAll(fd_.Get(), data, size)) return true;
  why = Reason::FromErrno(errno);
  return false;
}

bool OutputFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size, Reason& why) {
  if (WriteAllAt(fd_.Get(), data, size, static_cast<off_t>(offset))) return true;
  why = Reason::FromErrno(errno);
  return false;
}

bool OutputFile::Commit(Reason& why) {
  if (!fd_.Valid()) return true;
  // Devices and FIFOs need not support fsync; a new file must be on disk
  // before it replaces the old one.
  int error = !direct_ && ::fsync(fd_.Get()) != 0 ? errno : 0;
  const int closed = fd_.Close();
  if (error == 0) error = closed;
  if (error == 0 && !direct_ && ::rename(temp_.c_str(), target_.c_str()) != 0) error = errno;
  if (error != 0) {
    why = Reason::FromErrno(error);
    if (!direct_ && !resumable_) ::unlink(temp_.c_str());
    return false;
  }
  temp_.clear();
  resumable_ = false;
  return true;
}

void OutputFile::Abandon() {
  if (!fd_.Valid()) return;
  fd_.Reset();
  if (!direct_ && !resumable_) ::unlink(temp_.c_str());  // a partial file stays to be taken up
  temp_.clear();
  resumable_ = false;
}

bool WriteOutputFile(const std::string& path, const void* data, std::size_t size, Reason* why) {
  OutputFile out;
  Reason reason;
  const bool ok = out.Open(path, reason) && out.Write(data, size, reason) && out.Commit(reason);
  if (!ok && why) *why = reason;
  return ok;
}

bool WritesOver(const std::string& output, const std::string& input) {
  struct stat out {}, in {};
  if (::stat(output.c_str(), &out) != 0 || ::stat(input.c_str(), &in) != 0) return false;
  return out.st_dev == in.st_dev && out.st_ino == in.st_ino;
}

}  // namespace mp
