// Every file the program writes goes through here, so an output never
// replaces what it should not and a failure names its real cause.
//
// The target decides how it is written:
//   - nothing there, or a regular file: written to a temporary file in the
//     same folder and renamed over it when complete, so the old contents stay
//     whole until the new ones are;
//   - a symbolic link: followed to its final target, which is then written as
//     above; the link stays;
//   - a character device or a FIFO: written directly (a terminal, /dev/null,
//     a pipe to another program), and so is a file reached through a link
//     the system makes up for it (/proc/self/fd/N of a file in memory);
//   - the regular file standard output or error is written to: written
//     through that descriptor, after what is there (the trace stays whole);
//   - anything else (a folder, a socket, a block device, a path with a NUL
//     byte): refused.
// Every new file gets mode 0666 less the umask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/unique_fd.h"
#include "model/reason.h"

namespace mp {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // an output not committed is abandoned

  bool Open(const std::string& path, Reason& why);
  // As Open, but a regular file (or nothing yet) is written under a name of
  // its own beside its target, TARGET.partial, taken over when it is there
  // already (its bytes kept, the writer at its end) and left in place when
  // the output is not committed: what a stopped or killed writer wrote
  // stays for the next to take up. Commit puts it in place as Open's does.
  bool OpenResumable(const std::string& path, Reason& why);
  // The partial file's path, empty when the output is written directly.
  const std::string& PartialPath() const { return resumable_ ? temp_ : kNone; }
  // Keeps the first size bytes of the partial file and writes after them.
  bool Truncate(std::uint64_t size, Reason& why);
  bool IsOpen() const { return fd_.Valid(); }
  // The path the bytes go to now: the temporary file, or the target itself
  // when it is written directly.
  const std::string& WritingPath() const { return direct_ ? target_ : temp_; }
  bool Write(const void* data, std::size_t size, Reason& why);
  // Whether bytes already written can be written again (a new file, not a
  // FIFO, device or the trace's own file), and doing so.
  bool CanRewrite() const { return IsOpen() && !direct_; }
  bool WriteAt(std::uint64_t offset, const void* data, std::size_t size, Reason& why);
  // Makes the output durable and puts it in place.
  bool Commit(Reason& why);
  // Closes without putting anything in place; a temporary file is removed.
  void Abandon();

 private:
  bool OpenAs(const std::string& path, bool resumable, Reason& why);
  bool OpenDirectly(const std::string& path, int flags, Reason& why);
  bool CreateBeside(bool resumable, Reason& why);
  bool WriteThrough(int standard, const std::string& path, Reason& why);

  UniqueFd fd_;
  bool direct_ = false;
  bool resumable_ = false;
  std::string target_, temp_;
  static inline const std::string kNone;
};

// Open, Write and Commit in one; why, when given, says what went wrong.
bool WriteOutputFile(const std::string& path, const void* data, std::size_t size, Reason* why = nullptr);

// Whether writing to output would write over the file at input: the same
// file, reached by another name or through links. False when either is not
// there.
bool WritesOver(const std::string& output, const std::string& input);

// The final target of path: symbolic links followed, the last one allowed to
// dangle. False with the reason for a loop of links.
bool FollowLinks(const std::string& path, std::string& target, Reason& why);

}  // namespace mp
