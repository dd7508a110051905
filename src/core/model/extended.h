// The steps of the rule the original computes in x87 extended precision,
// each stored as a double (or compared) at its end. Where long double is the
// x87 format (x86) the hardware computes them; elsewhere (WebAssembly,
// aarch64), or with the build option MOVEPLATE_SOFT_EXTENDED, the exact
// software form (soft_extended.h) does. Where the hardware has the format
// both forms are compiled, and a test holds them equal.
#pragma once

#include <cfloat>
#include <cstdint>

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define MOVEPLATE_HAS_X87_EXTENDED 1
#endif

namespace mp {

namespace software {
// (add + v) * factor, stored as a double.
double KickProduct(std::int32_t add, double v, double factor);
// The square root of dx^2 + dy^2, stored as a double.
double DistanceRoot(std::int64_t dx, std::int64_t dy);
// (dx / w)^2 + (dy / h)^2 <= 1.
bool WithinEllipse(std::int64_t dx, std::int64_t w, std::int64_t dy, std::int64_t h);
}  // namespace software

#ifdef MOVEPLATE_HAS_X87_EXTENDED
namespace hardware {
double KickProduct(std::int32_t add, double v, double factor);
double DistanceRoot(std::int64_t dx, std::int64_t dy);
bool WithinEllipse(std::int64_t dx, std::int64_t w, std::int64_t dy, std::int64_t h);
}  // namespace hardware
#endif

// The form this build computes with.
#if defined(MOVEPLATE_HAS_X87_EXTENDED) && !defined(MOVEPLATE_SOFT_EXTENDED)
namespace extended = hardware;
#else
namespace extended = software;
#endif

}  // namespace mp
