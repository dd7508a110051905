// State files that were crafted or damaged: refused at once, with what is
// wrong, within bounds of memory, and nothing changes; what real runs save
// always loads.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "plate/plate.h"
#include "plate/state_file.h"
#include "script/printable.h"
#include "test_support.h"

namespace mp {
namespace {

using test::ReadFile;
using test::TraceOf;

std::string Temp(const std::string& name) { return test::TempPath(name); }

// Overwrites four bytes in place, lowest byte first: 300 is written as 2C 01 00 00. The string
// must already reach at + 4, because nothing here makes it longer.
void PutU32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) s[at + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k));
}
// The low half goes first, so the eight bytes are little-endian as a whole.
void PutU64(std::string& s, std::size_t at, std::uint64_t v) {
  PutU32(s, at, static_cast<std::uint32_t>(v));
  PutU32(s, at + 4, static_cast<std::uint32_t>(v >> 32));
}
std::uint32_t GetU32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  // Starts at the highest byte and shifts each one up. The cast to unsigned char matters where
  // char is signed: a byte of 0x80 or more would otherwise be sign-extended and set all the higher
  // bits.
  for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(k)]);
  return v;
}

// A file's header as its fields, and a file with other fields in its header.
StateFileHeader HeaderOf(const std::string& file) {
  return StateFileHeader::From(reinterpret_cast<const std::uint8_t*>(file.data()));
}
std::string WithHeader(const StateFileHeader& header, const std::string& file) {
  const auto bytes = header.Bytes();
  return std::string(bytes.begin(), bytes.end()) + file.substr(StateFileHeader::kSize);
}

// A state file's payload, unpacked, and packed again into a file with a true
// header (or one that lies, by changing the result).
std::string Unpack(const std::string& file) {
  uLongf size = static_cast<uLongf>(HeaderOf(file).rawSize);
  std::string raw(size, '\0');
  uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
             reinterpret_cast<const Bytef*>(file.data()) + StateFileHeader::kSize,
             static_cast<uLong>(file.size() - StateFileHeader::kSize));
  return raw;
}
std::string Pack(const std::string& raw, std::uint32_t version = kStateFormatVersion) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 1);
  StateFileHeader header;
  header.version = version;
  header.rawSize = raw.size();
  header.packedSize = size;
  header.crc = static_cast<std::uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uInt>(raw.size())));
  const auto bytes = header.Bytes();
  const std::string file(bytes.begin(), bytes.end());
  return file + packed.substr(0, size);
}

// Where things sit in a payload with the visible image and no pen moves.
constexpr std::size_t kStart = 4 + 4 + 16 + 1 + 1 + 4 + 4 + 4 + 1;  // the counters
constexpr std::size_t kSteps = kStart, kRed = kStart + 8;
constexpr std::size_t kBitmap = 28 + 777 * 450 * 4;
// Sums the sizes of what precedes the agents, including 24 bytes for each of the 78 x 45 cells and
// two bitmaps of 1398628 bytes. Any change to the payload's layout must be followed here, or the
// tests would alter the wrong bytes.
constexpr std::size_t kAgentCount = kStart + 8 + 12 + 8 + 8 + 78 * 45 * 24 + kBitmap + 1 + kBitmap;
constexpr std::size_t kAgent0 = kAgentCount + 4;  // x y radius vx vy colour kind ...
constexpr std::size_t kKind0 = kAgent0 + 12 + 16 + 4, kVx0 = kAgent0 + 12;
// An agent is 60 fixed bytes followed by two lists, neighbours and then links, each a count and
// that many 4-byte positions. kNeighbours0 is thus agent 0's neighbour count, and its first
// neighbour sits 4 bytes further on.
constexpr std::size_t kAgentFields = 60, kNeighbours0 = kAgent0 + kAgentFields;

// Loads the given bytes over a plate of 50 blue agents and returns "loaded" or the reason for
// refusal. A refused file must leave the count at 50; otherwise the result says the plate was
// changed, which matches no expected text.
std::string LoadOutcome(const std::string& file) {
  const std::string path = Temp("crafted.state");
  // The unnamed stream is destroyed at the end of this statement, so the file is written and
  // closed before LoadState opens it.
  std::ofstream(path, std::ios::binary) << file;
  Plate plate;
  plate.Start();
  plate.CreateBlues();
  mp::Reason why;
  const bool loaded = LoadState(plate, path, why);
  if (!loaded && plate.Agents().Count() != 50) return "changed the plate: " + why.English();
  return loaded ? "loaded" : why.English();
}

TEST(StateFile, RefusesWhatNoRunCanSaveNamingTheField) {
  const std::string path = Temp("real.state");
  ASSERT_EQ(TraceOf("create-pts\ncreate-pts\nstep 3\nsave " + path + "\n"), "");
  const std::string file = ReadFile(path), raw = Unpack(file);
  ASSERT_EQ(GetU32(raw, kAgentCount), 200u);
  ASSERT_GE(GetU32(raw, kNeighbours0), 1u);
  const auto with = [&raw](auto change) {
    std::string r = raw;
    change(r);
    return Pack(r);
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  StateFileHeader flags = HeaderOf(file);
  flags.flags = 1;
  const std::string flagged = WithHeader(flags, file);
  const struct {
    const char* name;
    std::string file;
    const char* why;
  } cases[] = {
      {"as saved", file, "loaded"},
      {"repacked", with([](std::string&) {}), "loaded"},
      {"unknown flags", flagged, "damaged (unknown flags 1)"},
      {"kind 7", with([](std::string& r) { PutU32(r, kKind0, 7); }),
       "damaged (the data does not describe a plate: agent 0's kind is 7)"},
      {"red count -7", with([](std::string& r) { PutU32(r, kRed, static_cast<std::uint32_t>(-7)); }),
       "damaged (the data does not describe a plate: the counts of red, blue and yellow agents disagree with the agents)"},
      {"step -5", with([](std::string& r) { PutU64(r, kSteps, static_cast<std::uint64_t>(-5)); }),
       "damaged (the data does not describe a plate: the step counter is -5)"},
      {"NaN velocity", with([&](std::string& r) { PutU64(r, kVx0, std::bit_cast<std::uint64_t>(nan)); }),
       "damaged (the data does not describe a plate: agent 0's velocity is not a finite number)"},
      {"infinite velocity", with([&](std::string& r) { PutU64(r, kVx0 + 8, std::bit_cast<std::uint64_t>(-inf)); }),
       "damaged (the data does not describe a plate: agent 0's velocity is not a finite number)"},
      {"neighbour 999999", with([](std::string& r) { PutU32(r, kNeighbours0 + 4, 999999); }),
       "damaged (the data does not describe a plate: agent 0 has a neighbour at position 999999, where the list never reached)"},
      {"neighbour -1", with([](std::string& r) { PutU32(r, kNeighbours0 + 4, static_cast<std::uint32_t>(-1)); }),
       "damaged (the data does not describe a plate: agent 0 has a neighbour at position -1, where the list never reached)"},
      {"longest list shorter", with([](std::string& r) { PutU32(r, r.size() - 4, 150); }),
       "damaged (the data does not describe a plate: the longest list (150) is shorter than the list)"},
      {"an agent count the data cannot hold", with([](std::string& r) { PutU32(r, kAgentCount, 0xFFFFFFF0u); }),
       "damaged (the data does not describe a plate)"},
      {"5 GiB announced", [&] {
         StateFileHeader header = HeaderOf(file);
         header.rawSize = std::uint64_t{5} << 30;
         return WithHeader(header, file);
       }(), "damaged (an impossible size: 5368709120 bytes unpacked from "},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadOutcome(c.file).rfind(c.why, 0), 0u) << c.name << ": " << LoadOutcome(c.file);
}

// Links name positions in the list: the runner's trace stops at the file.
TEST(StateFile, ALinkOutsideTheListIsRefusedByTheRunner) {
  const std::string path = Temp("linked.state");
  ASSERT_EQ(TraceOf("create-pts\ncreate-pts\nstep 30\nsave " + path + "\n"), "");
  std::string raw = Unpack(ReadFile(path));
  // The first agent with a link, and its first link.
  std::size_t at = kAgent0;
  for (std::uint32_t i = 0; i < GetU32(raw, kAgentCount); ++i) {
    at += kAgentFields;
    at += 4 + 4 * GetU32(raw, at);  // neighbours
    if (GetU32(raw, at) > 0) {
      PutU32(raw, at + 4, static_cast<std::uint32_t>(-1));
      std::ofstream(path, std::ios::binary) << Pack(raw);
      const std::string trace = TraceOf("load " + path + "\nstep 1\n");
      EXPECT_EQ(trace, "failed: line 1: cannot load '" + Printable(path) + "': damaged (the data does not describe a plate: agent " +
                           std::to_string(i) + " links to position -1, outside the list)");
      return;
    }
    at += 4 + 4 * GetU32(raw, at);
  }
  FAIL() << "no agent bonded in 30 steps";
}

// Format 1 (no record of the longest list) still loads and goes on as the
// run that saved it; a delete leaves neighbours beyond the list, which load.
TEST(StateFile, FormatOneAndNeighboursFromBeforeADeleteLoad) {
  const std::string path = Temp("old.state");
  const std::string before = "create-pts\ncreate-pts\ncreate-pts\nstep 5\ndelete\ndelete\n", after = "step 4\ndump\n";
  ASSERT_EQ(TraceOf(before + "save " + path + "\n"), "");
  const std::string raw = Unpack(ReadFile(path));
  // The last four bytes record the longest the list has been: three creates made 300 agents, and
  // the two deletes do not lower it.
  EXPECT_EQ(GetU32(raw, raw.size() - 4), 300u);
  EXPECT_EQ(LoadOutcome(ReadFile(path)), "loaded");
  // Format 1 is the same payload without those last four bytes, under version number 1.
  std::ofstream(path, std::ios::binary) << Pack(raw.substr(0, raw.size() - 4), 1);
  EXPECT_EQ(TraceOf("load " + path + "\n" + after), TraceOf(before + after));
}

// Loading is bounded by what the file holds, not by what its header claims:
// under a 100 MB address limit, /dev/zero and a bomb of zeros (1 MB packed,
// 256 MB announced and unpacked) are refused, and a real file loads.
// A new file gets its header put in place after one pass; a FIFO, which
// cannot go back, gets the sizes measured first. The bytes are the same, and
// the same as the state's bytes in memory.
TEST(StateFile, SavedToAFileOrAFifoTheBytesAreTheSame) {
  Plate plate(Plate::Headless);
  for (int k = 0; k < 3; ++k) plate.CreatePoints();
  for (int k = 0; k < 20; ++k) plate.Step();
  const std::vector<std::uint8_t> bytes = EncodeState(plate);
  const std::string file = Temp("saved.state"), fifo = Temp("saved.fifo");
  Reason why;
  ASSERT_TRUE(SaveState(plate, file, why)) << why;
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string fromFifo;
  std::atomic<bool> saved{false};
  std::thread drain([&] {
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(reader, buf, sizeof buf);
      if (n > 0) fromFifo.append(buf, static_cast<std::size_t>(n));
      else if (n < 0 && errno != EAGAIN) break;
      // No writer yet reads as the end too: only the end after the save is.
      else if (n == 0 && saved.load()) break;
      else ::usleep(1000);
    }
  });
  EXPECT_TRUE(SaveState(plate, fifo, why)) << why;
  saved = true;
  drain.join();
  ::close(reader);
  ::unlink(fifo.c_str());
  const std::string expected(bytes.begin(), bytes.end());
  EXPECT_EQ(test::ReadFile(file), expected);
  EXPECT_EQ(fromFifo, expected);
}

TEST(StateFile, LoadingStaysWithinBoundsWhateverTheFileClaims) {
  if (test::kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
  const std::string bomb = Temp("bomb.state"), real = Temp("small.state");
  {
    z_stream zs{};
    deflateInit(&zs, 9);
    std::string packed;
    const std::string zeros(1 << 20, '\0');
    std::string out(1 << 16, '\0');
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0L, nullptr, 0));
    for (int k = 0; k < 256; ++k) {
      zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
      zs.avail_in = static_cast<uInt>(zeros.size());
      crc = static_cast<std::uint32_t>(crc32(crc, zs.next_in, zs.avail_in));
      do {
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = static_cast<uInt>(out.size());
        deflate(&zs, k == 255 ? Z_FINISH : Z_NO_FLUSH);
        packed.append(out.data(), out.size() - zs.avail_out);
      } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    StateFileHeader header;
    header.rawSize = std::uint64_t{256} << 20;
    header.packedSize = packed.size();
    header.crc = crc;
    const auto bytes = header.Bytes();
    std::ofstream(bomb, std::ios::binary) << std::string(bytes.begin(), bytes.end()) << packed;
  }
  ASSERT_EQ(TraceOf("create-pts\nstep 2\nsave " + real + "\n"), "");
  const test::Outcome o = test::RunScript("-", "/dev/stdin",
                                          "ulimit -v 100000; printf 'load /dev/zero\\nload " + bomb +
                                              "\\nload " + real + "\\nstats\\n' | ",
                                          "; echo status $?");
  EXPECT_EQ(o.out, "moveplate-script: line 1: cannot load '/dev/zero': not a MovePlate state file\nstatus 1\n");
  const test::Outcome b = test::RunScript("-", "/dev/stdin",
                                          "ulimit -v 100000; printf 'load " + bomb + "\\n' | ", "; echo status $?");
  EXPECT_EQ(b.out, "moveplate-script: line 1: cannot load '" + Printable(bomb) +
                       "': damaged (the data does not describe a plate: the minimum distance 0 is outside 1..50)\nstatus 1\n");
  const test::Outcome r = test::RunScript("-", "/dev/stdin",
                                          "ulimit -v 100000; printf 'load " + real + "\\nstats\\n' | ", "; echo status $?");
  EXPECT_EQ(r.out, "stats step=2 agents=100 red=24 blue=25 yellow=51 bonds=26\nstatus 0\n");
}

}  // namespace
}  // namespace mp
