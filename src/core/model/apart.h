// A value on cache lines of its own: threads that fill neighbouring values
// side by side (one list per thread) would otherwise fight over the line
// that holds both lists' ends.
#pragma once

namespace mp {

template <typename T>
struct alignas(64) Apart {
  T value;
};

}  // namespace mp
