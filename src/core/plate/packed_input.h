// Reading a state file's packed payload without trusting its header: the
// packed bytes are read as they are unpacked, never more than the header
// announces, and the unpacked bytes are handed out a window at a time, so
// memory stays bounded whatever the file claims.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/reason.h"

namespace mp {

class PackedInput {
 public:
  // fd is read from its current offset; packed and unpacked are the sizes
  // the header announces, crc the checksum of the unpacked bytes.
  PackedInput(int fd, std::uint64_t packed, std::uint64_t unpacked, std::uint32_t crc);
  ~PackedInput();
  PackedInput(const PackedInput&) = delete;
  PackedInput& operator=(const PackedInput&) = delete;

  // The next n unpacked bytes; false (and Failed()) past the announced end or
  // when the packed data is damaged.
  bool Read(void* to, std::size_t n);
  std::uint64_t Left() const { return unpacked_ - handedOut_; }
  bool Failed() const { return short_ || !fault_.Empty(); }

  // Unpacks what is left (bounded by the announced size) and checks it all:
  // empty if the payload is whole and matches its checksum, else the fault.
  Reason Finish();

 private:
  bool Fill();
  void Fail(Reason fault);

  int fd_;
  std::uint64_t packedLeft_, unpacked_, handedOut_ = 0, produced_ = 0;
  std::uint32_t crc_, sum_;
  z_stream zs_{};
  bool ended_ = false;
  std::vector<unsigned char> in_, out_;
  std::size_t outAt_ = 0, outEnd_ = 0;
  Reason fault_;
  bool short_ = false;  // asked for more than announced: the data itself may still be whole
};

}  // namespace mp
