/*
 * Buffers trace bytes and writes them out when the buffer fills or is synced; the first error
 * stops all later writes.
 */
#include "trace_output.h"

#include <unistd.h>

#include <cerrno>

namespace mp {

bool TraceOutput::Drain() {
  const char* from = pbase();
  while (!error_ && from < pptr()) {
    const ssize_t n = ::write(fd_, from, static_cast<std::size_t>(pptr() - from));
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno, so EIO ends the loop.
    if (n <= 0) error_ = n < 0 ? errno : EIO;
    else from += n;
  }
  setp(buffer_, buffer_ + sizeof buffer_);  // what could not be written is dropped
  return !error_;
}

TraceOutput::int_type TraceOutput::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  // An eof argument only flushes, with nothing to store.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int TraceOutput::sync() { return Drain() ? 0 : -1; }

}  // namespace mp
