/*
 * Inflates a zlib stream from a descriptor through two fixed buffers and sums the output with
 * CRC-32 as it appears. Read copies out of the current window and calls Fill when that is used up;
 * Finish drains the rest and only then compares size, checksum and end of stream. The first fault
 * is kept and stops further unpacking.
 */
#include "plate/packed_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io/fd_io.h"
#include "io/input_file.h"

namespace mp {

namespace {

constexpr std::size_t kWindow = 1 << 18;

Reason Mismatch() { return Reason(ReasonCode::ChecksumMismatch).Within(ReasonCode::Damaged); }

}  // namespace

PackedInput::PackedInput(int fd, std::uint64_t packed, std::uint64_t unpacked, std::uint32_t crc)
    : fd_(fd), packedLeft_(packed), unpacked_(unpacked), crc_(crc), sum_(static_cast<std::uint32_t>(crc32_z(0L, nullptr, 0))),
      in_(1 << 16), out_(kWindow) {
  if (inflateInit(&zs_) != Z_OK) Fail(Reason(ReasonCode::OutOfMemory));
}

PackedInput::~PackedInput() { inflateEnd(&zs_); }

void PackedInput::Fail(Reason fault) {
  // After a Read past the end no fault is recorded: short_ alone makes Failed() true, and Finish
  // clears it to judge the data by itself.
  if (fault_.Empty() && !short_) fault_ = std::move(fault);
}

// Unpacks the next window.
bool PackedInput::Fill() {
  if (Failed()) return false;
  outAt_ = outEnd_ = 0;
  zs_.next_out = out_.data();
  zs_.avail_out = static_cast<uInt>(out_.size());
  while (zs_.avail_out > 0 && !ended_) {
    if (zs_.avail_in == 0 && packedLeft_ > 0) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(in_.size(), packedLeft_));
      const ssize_t got = ReadSome(fd_, in_.data(), want);
      if (got < 0) {
        Fail(ReadFailure(errno));
        return false;
      }
      if (got == 0) break;  // cut short: the sizes below tell
      packedLeft_ -= static_cast<std::uint64_t>(got);
      zs_.next_in = in_.data();
      zs_.avail_in = static_cast<uInt>(got);
    }
    const uInt before = zs_.avail_out;
    const int result = inflate(&zs_, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      ended_ = true;
    } else if (result == Z_BUF_ERROR && zs_.avail_in == 0) {
      break;  // needs input the file does not have
    } else if (result != Z_OK) {
      Fail(Mismatch());
      return false;
    }
    if (zs_.avail_out == before && zs_.avail_in == 0 && packedLeft_ == 0 && !ended_) break;
  }
  outEnd_ = out_.size() - zs_.avail_out;
  produced_ += outEnd_;
  // Never more than announced: a bomb stops here.
  if (produced_ > unpacked_) {
    Fail(Mismatch());
    return false;
  }
  sum_ = static_cast<std::uint32_t>(crc32_z(sum_, out_.data(), outEnd_));
  // False without a fault when nothing came out, which is what ends the loop in Finish.
  return outEnd_ > 0;
}

bool PackedInput::Read(void* to, std::size_t n) {
  auto* p = static_cast<unsigned char*>(to);
  if (n > Left()) {
    short_ = true;
    return false;
  }
  while (n > 0) {
    if (outAt_ == outEnd_ && !Fill()) {
      // Fail keeps an earlier fault, so this records a mismatch only when Fill simply ran out of
      // data.
      Fail(Mismatch());
      return false;
    }
    const std::size_t take = std::min(n, outEnd_ - outAt_);
    std::memcpy(p, out_.data() + outAt_, take);
    outAt_ += take;
    p += take;
    n -= take;
    handedOut_ += take;
  }
  return true;
}

Reason PackedInput::Finish() {
  // A fault of the data outranks what was made of it so far.
  if (fault_.Empty()) {
    short_ = false;
    while (Fill()) {
    }
  }
  if (Failed()) return fault_;
  if (!ended_ || produced_ != unpacked_ || sum_ != crc_) return Mismatch();
  // The stream may end before the packed bytes do: with 100 announced and the end after 90,
  // avail_in is still 10 here.
  if (zs_.avail_in > 0 || packedLeft_ > 0) return Reason(ReasonCode::DataAfterEnd).Within(ReasonCode::Damaged);
  return {};
}

}  // namespace mp
