// PNG encoding of a bitmap (8-bit RGB).
#pragma once

#include <string>
#include <vector>

namespace mp {

class TBitmap;

std::vector<unsigned char> EncodePng(const TBitmap& bitmap);
// Replaces the file whole or not at all; why tells what went wrong.
bool WritePng(const TBitmap& bitmap, const std::string& path, std::string* why = nullptr);

}  // namespace mp
