// PNG encoding of a bitmap (8-bit RGB).
#pragma once

#include <string>
#include <vector>

#include "model/reason.h"

namespace mp {

class Bitmap;

std::vector<unsigned char> EncodePng(const Bitmap& bitmap);
// Replaces the file whole or not at all; why tells what went wrong.
bool WritePng(const Bitmap& bitmap, const std::string& path, Reason* why = nullptr);

}  // namespace mp
