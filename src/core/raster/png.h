// PNG encoding of a bitmap (8-bit RGB).
#pragma once

#include <string>
#include <vector>

#include "model/reason.h"

namespace mp {

class Bitmap;

// level: zlib's, 1 (fastest) to 9; the pixels are the same at every level.
std::vector<unsigned char> EncodePng(const Bitmap& bitmap, int level = 6);
// Replaces the file whole or not at all; why tells what went wrong.
bool WritePng(const Bitmap& bitmap, const std::string& path, Reason* why = nullptr);

}  // namespace mp
