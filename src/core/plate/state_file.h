// Saving the plate's whole state to a file and loading it back, so a run
// goes on exactly where it stopped. The format is in docs/STATE_FORMAT.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/reason.h"

namespace mp {

class Plate;

// 2: format 1 and, last, the longest the list has been.
inline constexpr unsigned kStateFormatVersion = 2;

// The state file's bytes, made in pieces: the payload is made twice (once to
// measure it for the header, once to write it), never held whole.
using StatePieces = std::function<void(const std::uint8_t*, std::size_t)>;
class StateStream {
 public:
  explicit StateStream(Plate& plate);  // paints a picture that is behind, then measures
  std::uint64_t Size() const;          // the file's size in bytes
  void Write(const StatePieces& out) const;

 private:
  Plate& plate_;
  std::uint64_t rawSize_ = 0, packedSize_ = 0;
  std::uint32_t crc_ = 0;
};

// Writes through the safe output (io/output_file.h).
// The picture is painted first if it is behind: it is part of the state.
bool SaveState(Plate& plate, const std::string& path, Reason& why);
// The bytes SaveState writes.
std::vector<std::uint8_t> EncodeState(Plate& plate);

// Checks the file as it reads it, within bounds its header cannot stretch,
// before anything changes: on failure the plate is as it was and why says
// what is wrong with the file.
bool LoadState(Plate& plate, const std::string& path, Reason& why);
// The same from bytes in memory (what EncodeState gave).
bool LoadStateFromBytes(Plate& plate, const std::uint8_t* data, std::size_t size, Reason& why);

}  // namespace mp
