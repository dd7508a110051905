// Loads bytes as a state file. The first byte picks how: 0, the bytes are the
// file; 1, they are the unpacked payload, packed under a true header; 2, they
// follow a fresh plate's payload up to its agents (the grid and pictures are
// megabytes no input could reach). Whatever loads must be a plate that steps,
// saves and loads back the same; whatever is refused leaves the plate alone.
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fresh_plate.h"
#include "model/errors.h"
#include "plate/plate.h"
#include "plate/state_file.h"
#include "script/parse.h"
#include "script/scenario_run.h"
#include "script/trace_lines.h"

namespace {

using mp::Plate;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "state fuzz: %s\n", what);
  std::abort();
}

// A file in memory with a path, so the loader reads it as it reads any file.
class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("state", 0)), path_("/proc/self/fd/" + std::to_string(fd_)) {}
  const std::string& Path() const { return path_; }
  void Put(const std::string& bytes) {
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
      Fail("cannot write the memory file");
  }
  std::string Get() const {
    std::string bytes(static_cast<std::size_t>(::lseek(fd_, 0, SEEK_END)), '\0');
    if (::pread(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) Fail("cannot read it");
    return bytes;
  }

 private:
  int fd_;
  std::string path_;
};

std::string FileOf(const std::string& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 1);
  mp::StateFileHeader header;
  header.rawSize = raw.size();
  header.packedSize = size;
  header.crc = static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uInt>(raw.size())));
  const auto bytes = header.Bytes();
  return std::string(bytes.begin(), bytes.end()) + packed.substr(0, size);
}

std::string Unpack(const std::string& file) {
  const mp::StateFileHeader header = mp::StateFileHeader::From(reinterpret_cast<const std::uint8_t*>(file.data()));
  uLongf size = static_cast<uLongf>(header.rawSize);
  std::string raw(size, '\0');
  uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
             reinterpret_cast<const Bytef*>(file.data()) + mp::StateFileHeader::kSize,
             static_cast<uLong>(file.size() - mp::StateFileHeader::kSize));
  return raw;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFile file;
  // A fresh plate's payload without its agent count and longest list.
  static const std::string prefix = [] {
    mp::Reason why;
    if (!mp::SaveState(mp::fuzz::FreshPlate(), file.Path(), why)) Fail("cannot save a fresh plate");
    const std::string raw = Unpack(file.Get());
    return raw.substr(0, raw.size() - 8);
  }();
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: file.Put(input); break;
    case 1: file.Put(FileOf(input)); break;
    default: file.Put(FileOf(prefix + input)); break;
  }
  Plate& plate = mp::fuzz::FreshPlate();
  plate.CreateBlues();
  const std::string before = mp::DumpState(plate);
  mp::Reason why;
  if (!mp::LoadState(plate, file.Path(), why)) {
    if (why.Empty()) Fail("refused without a reason");
    if (mp::DumpState(plate) != before) Fail("a refused file changed the plate");
    return 0;
  }
  // What loaded saves and loads back to the same plate, and steps.
  const std::string loaded = mp::DumpState(plate);
  if (!mp::SaveState(plate, file.Path(), why) || !mp::LoadState(plate, file.Path(), why)) Fail("cannot load its own save");
  if (mp::DumpState(plate) != loaded) Fail("a save and load changed the plate");
  if (plate.Agents().Count() > 2000) return 0;  // steps stay quick
  for (int k = 0; k < 3; ++k) {
    try {
      plate.Step();
    } catch (const mp::PlateError&) {
    }
  }
  return 0;
}
