/*
 * Encodes a bitmap as a PNG in memory, and can pass the bytes on to be written to a file. The
 * pixels are laid out as one raw buffer of rows, which zlib packs whole into a single IDAT chunk
 * between IHDR and IEND.
 */
#include "raster/png.h"

#include <zlib.h>

#include <cstdint>
#include "io/output_file.h"
#include "raster/canvas.h"

namespace mp {

namespace {

// Highest byte first, the order PNG asks for: 258 goes out as 0, 0, 1, 2.
void PutU32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void PutChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The checksum covers type and data but not the length, hence the start at typeAt; for the empty
  // IEND it runs over 4 bytes.
  const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
  PutU32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<unsigned char> EncodePng(const Bitmap& bitmap, int level) {
  const int w = bitmap.Width(), h = bitmap.Height();
  std::vector<unsigned char> raw;
  // One filter byte per row plus three per pixel: 2 x 2 pixels take 2 * (1 + 6) = 14 bytes.
  raw.reserve(static_cast<std::size_t>(h) * (1 + 3 * static_cast<std::size_t>(w)));
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    const std::uint32_t* row = bitmap.Bits() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      // Bits 24 to 31 of a pixel are dropped.
      raw.push_back(static_cast<unsigned char>(row[x] >> 16));
      raw.push_back(static_cast<unsigned char>(row[x] >> 8));
      raw.push_back(static_cast<unsigned char>(row[x]));
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(packedSize);
  compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), level);
  packed.resize(packedSize);

  std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  PutU32(header, static_cast<std::uint32_t>(w));
  PutU32(header, static_cast<std::uint32_t>(h));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter, no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

bool WritePng(const Bitmap& bitmap, const std::string& path, Reason* why) {
  const std::vector<unsigned char> data = EncodePng(bitmap);
  return WriteOutputFile(path, data.data(), data.size(), why);
}

}  // namespace mp
