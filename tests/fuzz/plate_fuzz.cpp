// Turns bytes into user commands and steps on a fresh plate, and checks the
// plate's invariants after every one of them. Each byte's low four bits pick
// the command; plate.dict holds sequences worth combining.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/errors.h"
#include "fresh_plate.h"
#include "plate/plate.h"

namespace {

using mp::Plate;

// Tested before a create, so a count of exactly 1000 still lets one through and can reach 1100.
// Clicks are not held back by it.
constexpr int kMostAgents = 1000;  // creates stop here: steps stay quick
constexpr int kMostSteps = 64;     // per input

[[noreturn]] void Fail(const char* what, long long value = 0) {
  std::fprintf(stderr, "invariant broken: %s (%lld)\n", what, value);
  std::abort();
}

// A cursor over the input. Once it is used up Next gives 0, so a command cut short still gets its
// operands.
struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t Next() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  std::int32_t Coordinate() {
    // Mostly on and around the plate, sometimes far off or at the 32-bit ends.
    const std::uint8_t kind = Next();
    const std::int32_t v = static_cast<std::int32_t>(Next() << 8 | Next());
    // v lies in 0 to 65535. The far case reaches 65535 * 997 = 65338395, still within 32 bits, and
    // the default gives -60 to 839.
    switch (kind % 8) {
      case 0: return INT32_MIN + v % 64;
      case 1: return INT32_MAX - v % 64;
      case 2: return v * 997;
      default: return v % 900 - 60;
    }
  }
};

// Keeps its own count of agents, starting at 0 as on a fresh plate, to hold against the plate's.
class Checker {
 public:
  explicit Checker(Plate& p) : p_(p) {}

  // maxCount_ is a high-water mark that Removed leaves alone: neighbour positions are checked
  // against it, links against the present count.
  void Added(int n) { expected_ += n; maxCount_ = std::max(maxCount_, expected_); }
  void Removed(int n) { expected_ -= n; }

  // Runs a command; only the delete count error may come out of it.
  template <typename F>
  void Run(F&& f) {
    // The callers adjust the expected count after the command inside f, so a throw skips that and
    // Check then demands an unchanged count.
    try {
      f();
    } catch (const mp::PlateError& e) {
      if (std::string(e.what()).rfind("Zu viele Einträge in der Liste (", 0) != 0) {
        std::fprintf(stderr, "unexpected error: %s\n", e.what());
        std::abort();
      }
      return;
    }
  }

  void Check() const {
    const int n = p_.Agents().Count();
    if (n != expected_) Fail("agent count", n);
    for (int i = 0; i < n; ++i) {
      const mp::Agent& a = *p_.Agents().Get(i);
      // The bounds are those of a signed 64-bit integer. Asking for the range and negating it
      // catches NaN too, which fails both comparisons.
      for (double v : {a.vx, a.vy})
        if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) Fail("velocity", i);
      for (std::int32_t k : a.neighbours)
        if (k < 0 || k >= maxCount_) Fail("neighbour position", k);
      for (std::int32_t l : a.links)
        if (l < 0 || l >= n) Fail("link position", l);
      if (a.neighbours.empty() && !a.links.empty()) Fail("links without a check", i);
    }
    for (int r = 0; r < p_.Grid().Rows(); ++r)
      for (int c = 0; c < p_.Grid().Cols(); ++c) {
        const std::int32_t s = p_.Grid().At(r, c).state;
        // The remainder of a negative state is zero or negative, so comparing with 0 works on both
        // sides: -495 passes, -493 fails.
        if (s % 5 != 0 || s < -495 || s > 450) Fail("cell state", s);
        const bool border = r == 0 || c == 0 || r == p_.Grid().Rows() - 1 || c == p_.Grid().Cols() - 1;
        if (border && s != 0) Fail("border cell", s);
      }
  }

 private:
  Plate& p_;
  int expected_ = 0, maxCount_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Plate& plate = mp::fuzz::FreshPlate();
  Checker check(plate);
  Bytes in{data, size};
  int steps = 0;
  while (in.size > 0) {
    const std::uint8_t op = in.Next();
    const int count = plate.Agents().Count();
    switch (op % 16) {
      case 0:
        if (count <= kMostAgents) check.Run([&] { plate.CreatePoints(); check.Added(100); });
        break;
      case 1:
        if (count <= kMostAgents) check.Run([&] { plate.CreateBlues(); check.Added(50); });
        break;
      case 2:
        if (count <= kMostAgents) check.Run([&] { plate.CreateYellows(); check.Added(50); });
        break;
      case 3: {
        // Declarators are evaluated in order, so x takes the first three bytes and y the next
        // three.
        const std::int32_t x = in.Coordinate(), y = in.Coordinate();
        check.Run([&] { plate.MoveMouse(x, y); });
        break;
      }
      case 4:
        check.Run([&] { plate.Click(); check.Added(1); });
        break;
      case 5:
        check.Run([&] { plate.DeleteHundred(); check.Removed(100); });
        break;
      case 6: check.Run([&] { plate.TogglePause(); }); break;
      case 7: check.Run([&] { plate.ToggleForce(); }); break;
      case 8: case 9: case 10: case 11: {  // a setting of the table, by the byte's other bits
        // Byte 41 arrives here as 41 % 16 = 9 and picks entry 41 / 16 + 41 % 4 = 3, wrapped to the
        // table's size.
        const mp::SettingId id = mp::Settings()[(op / 16u + op % 4u) % mp::Settings().size()].id;
        // Read as signed and doubled, this gives even positions from -256 to 254; byte 200 becomes
        // -112.
        const int position = static_cast<std::int8_t>(in.Next()) * 2;
        check.Run([&] { plate.Set(id, position); });
        break;
      }
      // Runs outside check.Run, as does the next case, so not even the delete count error is
      // accepted from it.
      case 12: plate.SetFieldOn(!plate.FieldOn()); break;
      case 13: plate.UseReference(!plate.UsesReference()); break;
      default:
        // One byte asks for 1 to 4 steps: 6 gives k = 2, hence three. steps counts across the
        // whole input, so later groups shrink to nothing at kMostSteps.
        for (int k = in.Next() % 4; k >= 0 && steps < kMostSteps; --k, ++steps)
          check.Run([&] { plate.IdleStep(); });
        break;
    }
    check.Check();
  }
  return 0;
}
