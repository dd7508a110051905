// PNG encoding of a bitmap (8-bit RGB).
#pragma once

#include <string>
#include <vector>

namespace mp {

class TBitmap;

std::vector<unsigned char> EncodePng(const TBitmap& bitmap);
bool WritePng(const TBitmap& bitmap, const std::string& path);

}  // namespace mp
