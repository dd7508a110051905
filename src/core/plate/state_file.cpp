#include "plate/state_file.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "model/agent_list.h"
#include "plate/plate.h"
#include "raster/atomic_file.h"

namespace mp {

namespace {

constexpr char kMagic[16] = {'M', 'O', 'V', 'E', 'P', 'L', 'A', 'T', 'E', ' ', 'S', 'T', 'A', 'T', 'E', '\n'};
constexpr std::size_t kHeaderSize = 16 + 4 + 4 + 8 + 8 + 4;

// Little-endian values into a byte string.
class Writer {
 public:
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U32(std::uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  }
  void U64(std::uint64_t v) {
    U32(static_cast<std::uint32_t>(v));
    U32(static_cast<std::uint32_t>(v >> 32));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void I64(std::int64_t v) { U64(static_cast<std::uint64_t>(v)); }
  void F64(double v) { U64(std::bit_cast<std::uint64_t>(v)); }
  template <typename List>
  void Positions(const List& list) {
    U32(static_cast<std::uint32_t>(list.size()));
    for (const std::int32_t v : list) I32(v);
  }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads what Writer wrote; any read past the end marks the reader failed.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Ok() const { return ok_; }
  bool AtEnd() const { return at_ == size_; }
  std::size_t Left() const { return size_ - at_; }
  std::uint8_t U8() { return Take(1) ? data_[at_ - 1] : 0; }
  std::uint32_t U32() {
    if (!Take(4)) return 0;
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | data_[at_ - 4 + static_cast<std::size_t>(k)];
    return v;
  }
  std::uint64_t U64() {
    const std::uint64_t lo = U32();
    return lo | static_cast<std::uint64_t>(U32()) << 32;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
  double F64() { return std::bit_cast<double>(U64()); }
  // A count of items of the given size that the rest of the data can hold.
  std::uint32_t Count(std::size_t itemSize) {
    const std::uint32_t n = U32();
    if (static_cast<std::uint64_t>(n) * itemSize > Left()) ok_ = false;
    return ok_ ? n : 0;
  }
  std::vector<std::int32_t> Positions() {
    std::vector<std::int32_t> v(Count(4));
    for (std::int32_t& x : v) x = I32();
    return v;
  }

 private:
  bool Take(std::size_t n) {
    if (!ok_ || size_ - at_ < n) return ok_ = false;
    at_ += n;
    return true;
  }
  const std::uint8_t* data_;
  std::size_t size_, at_ = 0;
  bool ok_ = true;
};

void PutBitmap(Writer& w, const Bitmap& b) {
  w.I32(b.Width());
  w.I32(b.Height());
  const Canvas& c = b.GetCanvas();
  w.U32(c.PenColor);
  w.I32(c.PenWidth);
  w.U32(c.BrushColor);
  w.I32(c.PenX());
  w.I32(c.PenY());
  const std::size_t n = static_cast<std::size_t>(b.Width()) * static_cast<std::size_t>(b.Height());
  for (std::size_t k = 0; k < n; ++k) w.U32(b.Bits()[k]);
}

// A bitmap of the plate's size, read into place; false if the file's is not.
bool GetBitmap(Reader& r, Bitmap& b) {
  if (r.I32() != Plate::kImageWidth || r.I32() != Plate::kImageHeight) return false;
  b.SetWidth(Plate::kImageWidth);
  b.SetHeight(Plate::kImageHeight);
  Canvas& c = b.GetCanvas();
  c.PenColor = r.U32();
  c.PenWidth = r.I32();
  c.BrushColor = r.U32();
  const std::int32_t x = r.I32();
  c.MoveTo(x, r.I32());
  const std::size_t n = static_cast<std::size_t>(b.Width()) * static_cast<std::size_t>(b.Height());
  if (r.Left() < 4 * n) return false;
  for (std::size_t k = 0; k < n; ++k) b.Bits()[k] = r.U32();
  return r.Ok();
}

}  // namespace

// What the file holds beyond the plate's public state.
struct PlateStateAccess {
  static void Put(const Plate& p, Writer& w) {
    w.U32(p.seed_);
    w.U32(RandSeed);
    for (const Setting& s : p.settings_) w.I32(s.Value);
    w.U8(p.FieldOn);
    w.U8(p.Paused);
    w.I32(p.ForceSign);
    w.I32(p.MouseX);
    w.I32(p.MouseY);
    w.U8(p.countShown_);
    w.I64(p.stats_.Steps);
    w.I32(p.stats_.Red);
    w.I32(p.stats_.Blue);
    w.I32(p.stats_.Yellow);
    w.I64(p.stats_.Bonds);
    w.I32(p.Grid.Cols());
    w.I32(p.Grid.Rows());
    for (int i = 0; i < p.Grid.Rows(); ++i)
      for (int j = 0; j < p.Grid.Cols(); ++j) {
        const Cell& c = p.Grid.At(i, j);
        for (const std::int32_t v : {c.PositionX, c.PositionY, c.Size, c.FillColor, c.State, p.Grid.Sum(i, j)}) w.I32(v);
      }
    PutBitmap(w, p.Frame);
    w.U8(p.imageUsed_);
    if (p.imageUsed_) PutBitmap(w, p.image_);
    w.U32(static_cast<std::uint32_t>(p.Agents.Count()));
    for (int i = 0; i < p.Agents.Count(); ++i) {
      const Agent& a = *p.Agents.Get(i);
      for (const std::int32_t v : {a.X, a.Y, a.Radius}) w.I32(v);
      w.F64(a.VX);
      w.F64(a.VY);
      w.U32(a.Color);
      for (const std::int32_t v : {static_cast<std::int32_t>(a.Kind), a.AttachDistance, a.BondsLeft, a.BondState}) w.I32(v);
      w.F64(a.NearestDistance);
      w.I32(a.LastDistance);
      w.Positions(a.Neighbours);
      w.Positions(a.Links);
    }
  }

  // Reads into a fresh plate; false if the data does not make one.
  static bool Get(Reader& r, Plate& p, std::uint32_t& generator) {
    p.Start();
    p.seed_ = r.U32();
    generator = r.U32();
    for (Setting& s : p.settings_) {
      s.Value = r.I32();
      if (s.Value < s.Min || s.Value > s.Max) return false;
    }
    p.FieldOn = r.U8() != 0;
    p.Paused = r.U8() != 0;
    p.ForceSign = r.I32();
    p.MouseX = r.I32();
    p.MouseY = r.I32();
    p.countShown_ = r.U8() != 0;
    p.stats_.Steps = r.I64();
    p.stats_.Red = r.I32();
    p.stats_.Blue = r.I32();
    p.stats_.Yellow = r.I32();
    p.stats_.Bonds = r.I64();
    if (r.I32() != p.Grid.Cols() || r.I32() != p.Grid.Rows() || (p.ForceSign != 1 && p.ForceSign != -1)) return false;
    for (int i = 0; i < p.Grid.Rows(); ++i)
      for (int j = 0; j < p.Grid.Cols(); ++j) {
        Cell& c = p.Grid.At(i, j);
        for (std::int32_t* v : {&c.PositionX, &c.PositionY, &c.Size, &c.FillColor, &c.State, &p.Grid.Sum(i, j)})
          *v = r.I32();
      }
    if (!GetBitmap(r, p.Frame)) return false;
    p.imageUsed_ = r.U8() != 0;
    if (p.imageUsed_ && !GetBitmap(r, p.image_)) return false;
    const std::uint32_t n = r.Count(64);
    // The agents first, side by side in memory as creating them leaves them,
    // then their lists: a step walks the agents in order, and agents strewn
    // between their lists made every step after a load slower.
    std::vector<std::unique_ptr<Agent>> agents(n);
    for (auto& a : agents) a = std::make_unique<Agent>();
    for (std::uint32_t i = 0; i < n && r.Ok(); ++i) {
      auto& a = agents[i];
      for (std::int32_t* v : {&a->X, &a->Y, &a->Radius}) *v = r.I32();
      a->VX = r.F64();
      a->VY = r.F64();
      a->Color = r.U32();
      a->Kind = static_cast<AgentKind>(r.I32());
      for (std::int32_t* v : {&a->AttachDistance, &a->BondsLeft, &a->BondState}) *v = r.I32();
      a->NearestDistance = r.F64();
      a->LastDistance = r.I32();
      const std::vector<std::int32_t> neighbours = r.Positions(), links = r.Positions();
      a->Neighbours.Assign(neighbours);
      a->Links.Assign(links);
    }
    for (auto& a : agents) p.Agents.Add(std::move(a));
    return r.Ok() && r.AtEnd();
  }

  // Takes over everything the file held; the rest of the plate (its search,
  // drawers and image's place) stays.
  static void Adopt(Plate& to, Plate& from, std::uint32_t generator) {
    to.Reset();
    to.Agents.Swap(from.Agents);
    to.Grid = from.Grid;
    to.seed_ = from.seed_;
    RandSeed = generator;
    std::copy(std::begin(from.settings_), std::end(from.settings_), std::begin(to.settings_));
    to.FieldOn = from.FieldOn;
    to.Paused = from.Paused;
    to.ForceSign = from.ForceSign;
    to.MouseX = from.MouseX;
    to.MouseY = from.MouseY;
    to.countShown_ = from.countShown_;
    to.stats_ = from.stats_;
    to.ForgetDrawnDiscs();
    CopyBitmap(from.Frame, to.Frame);
    if (from.imageUsed_) CopyBitmap(from.image_, to.ImageCanvas().GetBitmap());
    ++to.ImageVersion;
  }

  static void CopyBitmap(const Bitmap& from, Bitmap& to) {
    to.SetWidth(from.Width());
    to.SetHeight(from.Height());
    std::copy(from.Bits(), from.Bits() + static_cast<std::size_t>(from.Width()) * static_cast<std::size_t>(from.Height()),
              to.Bits());
    to.GetCanvas() = Canvas(to);
    const Canvas& c = from.GetCanvas();
    Canvas& d = to.GetCanvas();
    d.PenColor = c.PenColor;
    d.PenWidth = c.PenWidth;
    d.BrushColor = c.BrushColor;
    d.MoveTo(c.PenX(), c.PenY());
  }
};

bool SaveState(const Plate& plate, const std::string& path, std::string& why) {
  Writer payload;
  PlateStateAccess::Put(plate, payload);
  const std::vector<std::uint8_t>& raw = payload.Bytes();
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 1) != Z_OK) {
    why = "cannot compress the state";
    return false;
  }
  Writer file;
  for (const char c : kMagic) file.U8(static_cast<std::uint8_t>(c));
  file.U32(kStateFormatVersion);
  file.U32(0);  // flags, none yet
  file.U64(raw.size());
  file.U64(packedSize);
  file.U32(static_cast<std::uint32_t>(crc32_z(0L, raw.data(), raw.size())));
  file.Bytes().insert(file.Bytes().end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedSize));
  return WriteFileAtomically(path, file.Bytes().data(), file.Bytes().size(), &why);
}

bool LoadState(Plate& plate, const std::string& path, std::string& why) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    why = std::strerror(EISDIR);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = std::strerror(errno);
    return false;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    why = std::strerror(errno);
    return false;
  }
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    why = "not a MovePlate state file";
    return false;
  }
  Reader header(bytes.data() + sizeof kMagic, bytes.size() - sizeof kMagic);
  const std::uint32_t version = header.U32();
  header.U32();  // flags
  const std::uint64_t rawSize = header.U64(), packedSize = header.U64();
  const std::uint32_t crc = header.U32();
  if (!header.Ok()) {
    why = "truncated (the header is incomplete)";
    return false;
  }
  if (version > kStateFormatVersion) {
    why = "written by a newer MovePlate (format " + std::to_string(version) + "; this one reads up to " +
          std::to_string(kStateFormatVersion) + ")";
    return false;
  }
  if (version == 0) {
    why = "damaged (format version 0)";
    return false;
  }
  if (packedSize > bytes.size() - kHeaderSize) {
    why = "truncated (" + std::to_string(bytes.size()) + " bytes, the header announces " +
          std::to_string(kHeaderSize + packedSize) + ")";
    return false;
  }
  if (packedSize < bytes.size() - kHeaderSize) {
    why = "damaged (data after the end)";
    return false;
  }
  // A state is a few hundred bytes an agent: refuse sizes no plate has.
  if (rawSize > (std::uint64_t{1} << 36)) {
    why = "damaged (an impossible size)";
    return false;
  }
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(rawSize));
  uLongf unpacked = static_cast<uLongf>(rawSize);
  if (uncompress(raw.data(), &unpacked, bytes.data() + kHeaderSize, static_cast<uLong>(packedSize)) != Z_OK ||
      unpacked != rawSize || crc32_z(0L, raw.data(), raw.size()) != crc) {
    why = "damaged (the data does not match its checksum)";
    return false;
  }
  Plate loaded;
  Reader r(raw.data(), raw.size());
  std::uint32_t generator = 0;
  if (!PlateStateAccess::Get(r, loaded, generator)) {
    why = "damaged (the data does not describe a plate)";
    return false;
  }
  PlateStateAccess::Adopt(plate, loaded, generator);
  return true;
}

}  // namespace mp
