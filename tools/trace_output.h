// The runner's trace on a file descriptor, with the reason of a failed write
// kept, so a lost trace is reported instead of passing silently.
#pragma once

#include <streambuf>

namespace mp {

class TraceOutput : public std::streambuf {
 public:
  explicit TraceOutput(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }
  TraceOutput(const TraceOutput&) = delete;
  TraceOutput& operator=(const TraceOutput&) = delete;

  // The errno of the first failed write, 0 while every write succeeded.
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Drain();

  int fd_;
  int error_ = 0;
  char buffer_[1 << 16];
};

}  // namespace mp
