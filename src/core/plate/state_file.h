// Saving the plate's whole state to a file and loading it back, so a run
// goes on exactly where it stopped. The format is in docs/STATE_FORMAT.md.
#pragma once

#include <array>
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

// The file's first bytes: the magic, then these fields, little-endian, in
// this order. Writing, reading and the tests all go through it.
struct StateFileHeader {
  static constexpr char kMagic[16] = {'M', 'O', 'V', 'E', 'P', 'L', 'A', 'T', 'E', ' ', 'S', 'T', 'A', 'T', 'E', '\n'};
  std::uint32_t version = kStateFormatVersion;
  std::uint32_t flags = 0;       // none yet
  std::uint64_t rawSize = 0;     // the payload unpacked
  std::uint64_t packedSize = 0;  // the payload as it follows the header
  std::uint32_t crc = 0;         // CRC-32 of the unpacked payload

  // Each field with its width in bytes, in file order.
  template <typename H, typename F>
  static void EachField(H& header, F&& f) {
    f(header.version, 4);
    f(header.flags, 4);
    f(header.rawSize, 8);
    f(header.packedSize, 8);
    f(header.crc, 4);
  }
  static constexpr std::size_t kSize = sizeof kMagic + 4 + 4 + 8 + 8 + 4;

  std::array<std::uint8_t, kSize> Bytes() const;
  // Whether the first n bytes begin with the magic.
  static bool HasMagic(const std::uint8_t* bytes, std::size_t n);
  // The fields of kSize bytes that begin with the magic.
  static StateFileHeader From(const std::uint8_t* bytes);
};

// The state file's bytes, made in pieces: the payload is packed as it is
// made, never held whole.
using StatePieces = std::function<void(const std::uint8_t*, std::size_t)>;
using StateHeader = std::array<std::uint8_t, StateFileHeader::kSize>;
class StateStream {
 public:
  explicit StateStream(Plate& plate);  // paints a picture that is behind
  // The file's size in bytes, from a pass that keeps nothing.
  std::uint64_t Measure();
  // The header, then the packed payload. The header written is right if
  // Measure() ran before; the one returned is right in any case (for an
  // output that can put it in place afterwards).
  StateHeader Write(const StatePieces& out);

 private:
  void WritePayload(const StatePieces& out);
  StateHeader Header() const;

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
