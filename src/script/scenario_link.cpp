/*
 * Packs bytes into link text and unpacks them again. On the way out they pass through deflate and
 * then ToBase64; on the way in through FromBase64 and then inflate, piece by piece, so that the
 * size limit is checked before a piece is kept. The scenario functions are the byte functions,
 * with the scenario's limit and its error filled in for reading.
 */
#include "script/scenario_link.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <vector>

#include "script/script_input.h"

namespace mp {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int ValueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-' || c == '+') return 62;  // '+' and '/': links made with plain base64
  if (c == '_' || c == '/') return 63;
  return -1;
}

bool FromBase64(std::string_view text, std::vector<std::uint8_t>& bytes) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  // Four characters carry three bytes, so two or three may be left over, but a single one holds 6
  // bits and cannot make a byte.
  if (text.size() % 4 == 1) return false;
  bytes.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t bits = 0;
  int held = 0;
  for (const char c : text) {
    const int v = ValueOf(c);
    if (v < 0) return false;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    held += 6;
    if (held >= 8) {
      held -= 8;
      // Older bits may shift out at the top: only the lowest held ones are still wanted, and the
      // cast keeps the 8 above them.
      bytes.push_back(static_cast<std::uint8_t>(bits >> held));
    }
  }
  return true;
}

std::string ToBase64(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::uint32_t bits = 0;
  int held = 0;
  for (const std::uint8_t b : bytes) {
    bits = (bits << 8) | b;
    held += 8;
    while (held >= 6) {
      held -= 6;
      text += kAlphabet[(bits >> held) & 63];
    }
  }
  // Zeros fill up the last character. A single byte 255 gives 63 and then 48, written "_w".
  if (held > 0) text += kAlphabet[(bits << (6 - held)) & 63];
  return text;
}

}  // namespace

std::string BytesToLink(std::string_view bytes) {
  z_stream z{};
  // Window bits of -15 mean raw deflate, with no header or checksum; BytesFromLink must ask for
  // the same.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound allows for the worst case, so the one call with Z_FINISH has room for the whole
  // output.
  std::vector<std::uint8_t> packed(deflateBound(&z, static_cast<uLong>(bytes.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  return ToBase64(packed);
}

std::string ScenarioToLink(std::string_view scenario) { return BytesToLink(scenario); }

bool BytesFromLink(std::string_view link, std::size_t most, const Reason& tooLarge, std::string& bytes, Reason& why) {
  // The most bytes, packed as badly as deflate can, are hardly more: a
  // longer link cannot hold them.
  if (link.size() > most / 3 * 4 + 4096) {
    why = tooLarge;
    return false;
  }
  std::vector<std::uint8_t> packed;
  // Even an empty text packs to two bytes, so a link that holds none is damaged.
  if (!FromBase64(link, packed) || packed.empty()) {
    why = Reason(ReasonCode::LinkDamaged);
    return false;
  }
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) {
    why = Reason(ReasonCode::OutOfMemory);
    return false;
  }
  z.next_in = packed.data();
  z.avail_in = static_cast<uInt>(packed.size());
  bytes.clear();
  std::array<char, 65536> piece;
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(piece.data());
    z.avail_out = static_cast<uInt>(piece.size());
    status = inflate(&z, Z_NO_FLUSH);
    const std::size_t got = piece.size() - z.avail_out;
    // Weighed before the append, so bytes never grows past most.
    if (bytes.size() + got > most) {
      inflateEnd(&z);
      bytes.clear();
      why = tooLarge;
      return false;
    }
    bytes.append(piece.data(), got);
    if (status == Z_BUF_ERROR && z.avail_in > 0) status = Z_OK;  // more room was all it needed
  }
  inflateEnd(&z);
  // Input that ran out or went wrong before the stream's end leaves another status, and what was
  // unpacked so far is dropped.
  if (status != Z_STREAM_END) {
    bytes.clear();
    why = Reason(ReasonCode::LinkDamaged);
    return false;
  }
  return true;
}

bool ScenarioFromLink(std::string_view link, std::string& scenario, Reason& why) {
  // The shift by 20 turns bytes into the mebibytes the message is given.
  return BytesFromLink(link, kMaxScenarioBytes,
                       Reason(ReasonCode::ScenarioTooLarge, {std::to_string(kMaxScenarioBytes >> 20)}), scenario, why);
}

}  // namespace mp
