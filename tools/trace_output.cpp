/*
 * Buffers trace characters and writes them out through Drain when the buffer fills or the stream
 * syncs; after the first failed write nothing more is written.
 */
#include "trace_output.h"

#include <cerrno>

#include "io/fd_io.h"

namespace mp {

bool TraceOutput::Drain() {
  if (!error_ && pptr() > pbase() && !WriteAll(fd_, pbase(), static_cast<std::size_t>(pptr() - pbase())))
    error_ = errno;
  // Resetting even after a failure keeps room for overflow's character.
  setp(buffer_, buffer_ + sizeof buffer_);  // what could not be written is dropped
  return !error_;
}

TraceOutput::int_type TraceOutput::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int TraceOutput::sync() { return Drain() ? 0 : -1; }

}  // namespace mp
