/*
 * Rewrites a word for display. Printable walks it one character at a time and asks PrintableUtf8
 * how many bytes the next one takes; on 0 it escapes a single byte and tries again from the one
 * after.
 */
#include "script/printable.h"

#include <cstdint>
#include <cstdio>

namespace mp {

namespace {

// Counts characters read, not written: an escape such as \x1b uses up one of them.
constexpr std::size_t kShownCharacters = 80;

// Length of the printable UTF-8 character at the start of s, or 0.
std::size_t PrintableUtf8(std::string_view s) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(0);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  std::size_t len;
  std::uint32_t code;
  if (lead >= 0xC2 && lead <= 0xDF) len = 2, code = lead & 0x1Fu;
  else if (lead >= 0xE0 && lead <= 0xEF) len = 3, code = lead & 0x0Fu;
  else if (lead >= 0xF0 && lead <= 0xF4) len = 4, code = lead & 0x07u;
  else return 0;
  if (s.size() < len) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(k) & 0x3Fu);
  }
  // Smallest code for each length: the bytes E0 80 80 decode to 0, below 0x800, and are refused.
  const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[len] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;  // overlong, surrogate
  // C1 controls, and the marks that reorder or hide text, are not shown raw.
  if (code < 0xA0 || code == 0xAD || (code >= 0x200B && code <= 0x200F) || (code >= 0x202A && code <= 0x202E) ||
      (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF)
    return 0;
  return len;
}

}  // namespace

std::string Printable(std::string_view word) {
  std::string shown;
  std::size_t characters = 0;
  while (!word.empty()) {
    // Tested only while something is left, so a word of exactly 80 characters gets no "…".
    if (characters == kShownCharacters) return shown + "…";
    const std::size_t len = PrintableUtf8(word);
    if (len == 1 && word[0] == '\\') {
      shown += "\\\\";
    } else if (len > 0) {
      shown.append(word.substr(0, len));
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(word[0]));
      shown += hex;
    }
    word.remove_prefix(len > 0 ? len : 1);
    ++characters;
  }
  return shown;
}

}  // namespace mp
