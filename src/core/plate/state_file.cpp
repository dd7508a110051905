#include "plate/state_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/agent_list.h"
#include "model/wide_int.h"
#include "plate/packed_input.h"
#include "plate/plate.h"
#include "io/fd_io.h"
#include "io/input_file.h"
#include "io/output_file.h"
#include "io/unique_fd.h"

namespace mp {

namespace {

constexpr std::size_t kHeaderSize = StateFileHeader::kSize;
// The settings every format holds, in row order: the first four. A setting
// added after them stays as the plate has it until a format holds it too.
constexpr std::size_t kSettingsSaved = 4;
static_assert(kSettingsSaved <= kSettingCount);

// 32-bit values read as little-endian bytes, put in this machine's order.
template <typename T>
void FromLittleEndian([[maybe_unused]] T* v, [[maybe_unused]] std::size_t n) {
  static_assert(sizeof(T) == 4);
  if constexpr (std::endian::native == std::endian::big)
    for (std::size_t k = 0; k < n; ++k) v[k] = static_cast<T>(__builtin_bswap32(static_cast<std::uint32_t>(v[k])));
}

// A double's bits and back (std::bit_cast, which emscripten's library lacks).
std::uint64_t BitsOf(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}
double DoubleOf(std::uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The payload's bytes in pieces of about kPiece bytes, handed on as they fill:
// a large plate is never held twice in memory.
class Writer {
 public:
  explicit Writer(const StatePieces& out) : out_(out) { bytes_.reserve(kPiece + 8); }
  void U8(std::uint8_t v) {
    bytes_.push_back(v);
    if (bytes_.size() >= kPiece) Flush();
  }
  void U32(std::uint32_t v) {
    for (int k = 0; k < 4; ++k) U8(static_cast<std::uint8_t>(v >> (8 * k)));
  }
  void U64(std::uint64_t v) {
    U32(static_cast<std::uint32_t>(v));
    U32(static_cast<std::uint32_t>(v >> 32));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void I64(std::int64_t v) { U64(static_cast<std::uint64_t>(v)); }
  void F64(double v) { U64(BitsOf(v)); }
  template <typename List>
  void Positions(const List& list) {
    U32(static_cast<std::uint32_t>(list.size()));
    for (const std::int32_t v : list) I32(v);
  }
  void Flush() {
    if (!bytes_.empty()) out_(bytes_.data(), bytes_.size());
    bytes_.clear();
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 20;
  const StatePieces& out_;
  std::vector<std::uint8_t> bytes_;
};

// Deflates pieces as they come (level 1, as one call over the whole payload
// would), handing the packed bytes on in pieces.
class Deflater {
 public:
  explicit Deflater(const StatePieces& out) : out_(out), buffer_(std::size_t{1} << 20) {
    if (deflateInit(&zs_, 1) != Z_OK) throw std::bad_alloc();
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  ~Deflater() { deflateEnd(&zs_); }
  void Add(const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
      const auto part = static_cast<uInt>(std::min<std::size_t>(n, UINT32_MAX));
      zs_.next_in = const_cast<Bytef*>(data);
      zs_.avail_in = part;
      while (zs_.avail_in > 0) Run(Z_NO_FLUSH);
      data += part;
      n -= part;
    }
  }
  void Finish() {
    while (Run(Z_FINISH) != Z_STREAM_END) {
    }
  }

 private:
  int Run(int flush) {
    zs_.next_out = buffer_.data();
    zs_.avail_out = static_cast<uInt>(buffer_.size());
    const int result = deflate(&zs_, flush);
    if (result == Z_STREAM_ERROR) throw std::bad_alloc();
    const std::size_t made = buffer_.size() - zs_.avail_out;
    if (made > 0) out_(buffer_.data(), made);
    return result;
  }

  z_stream zs_{};
  const StatePieces& out_;
  std::vector<std::uint8_t> buffer_;
};

// Reads what Writer wrote, from the unpacking payload; a read past the end
// marks the reader failed. fault names what does not describe a plate.
class Reader {
 public:
  explicit Reader(PackedInput& in) : in_(in) {}
  bool Ok() const { return ok_ && fault_.Empty(); }
  std::uint64_t Left() const { return in_.Left(); }
  std::uint8_t U8() {
    std::uint8_t v = 0;
    Take(&v, 1);
    return v;
  }
  std::uint32_t U32() {
    std::uint8_t b[4] = {};
    Take(b, 4);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }
  std::uint64_t U64() {
    const std::uint64_t lo = U32();
    return lo | static_cast<std::uint64_t>(U32()) << 32;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
  double F64() { return DoubleOf(U64()); }
  bool Flag() {
    const std::uint8_t v = U8();
    if (v > 1) Fault(Reason(ReasonCode::YesNoField, {std::to_string(v)}));
    return v != 0;
  }
  // A count of items of the given size that the rest of the data can hold.
  std::uint32_t Count(std::size_t itemSize) {
    const std::uint32_t n = U32();
    if (static_cast<std::uint64_t>(n) * itemSize > Left()) ok_ = false;
    return Ok() ? n : 0;
  }
  // Grown as read, a block at a time, never sized from the count alone.
  std::vector<std::int32_t> Positions() {
    const std::uint32_t n = Count(4);
    std::vector<std::int32_t> v;
    for (std::uint32_t done = 0; done < n && Ok();) {
      const std::uint32_t take = std::min<std::uint32_t>(n - done, 1 << 16);
      v.resize(done + take);
      Take(v.data() + done, 4 * std::size_t{take});
      FromLittleEndian(v.data() + done, take);
      done += take;
    }
    return v;
  }
  void Bytes(void* to, std::size_t n) { Take(to, n); }
  void Fault(Reason what) {
    if (fault_.Empty()) fault_ = std::move(what);
  }
  const Reason& FaultReason() const { return fault_; }

 private:
  void Take(void* to, std::size_t n) {
    if (ok_ && !in_.Read(to, n)) ok_ = false;
  }
  PackedInput& in_;
  bool ok_ = true;
  Reason fault_;
};

// The file's field kinds by the type of the value they hold.
struct Put {
  Writer& w;
  void operator()(const std::uint32_t& v) { w.U32(v); }
  void operator()(const std::int32_t& v) { w.I32(v); }
  void operator()(const std::int64_t& v) { w.I64(v); }
  void operator()(const double& v) { w.F64(v); }
  void operator()(const bool& v) { w.U8(v); }
  void operator()(const AgentKind& v) { w.I32(static_cast<std::int32_t>(v)); }
  void operator()(const Setting& s) { w.I32(s.value); }
};

struct Get {
  Reader& r;
  void operator()(std::uint32_t& v) { v = r.U32(); }
  void operator()(std::int32_t& v) { v = r.I32(); }
  void operator()(std::int64_t& v) { v = r.I64(); }
  void operator()(double& v) { v = r.F64(); }
  void operator()(bool& v) { v = r.Flag(); }
  void operator()(AgentKind& v) { v = static_cast<AgentKind>(r.I32()); }  // checked with the agent
  void operator()(Setting& s) {
    s.value = r.I32();
    if (r.Ok() && (s.value < s.min || s.value > s.max))
      r.Fault(Reason(Settings()[settingsRead++].outside,
                     {std::to_string(s.value), std::to_string(s.min), std::to_string(s.max)}));
    else
      ++settingsRead;
  }
  std::size_t settingsRead = 0;
};

struct Copy {
  template <typename T>
  void operator()(T& to, const T& from) { to = from; }
};

// An agent's own values in file order, visited once for saving, loading and
// moving them into place: a new field is one line here.
template <typename F, typename... A>
void EachAgentField(F&& f, A&... a) {
  f(a.x...);
  f(a.y...);
  f(a.radius...);
  f(a.vx...);
  f(a.vy...);
  f(a.color...);
  f(a.kind...);
  f(a.attachDistance...);
  f(a.bondsLeft...);
  f(a.bondState...);
  f(a.nearestDistance...);
  f(a.lastDistance...);
}

void PutBitmap(Writer& w, const Bitmap& b) {
  w.I32(b.Width());
  w.I32(b.Height());
  const Canvas& c = b.GetCanvas();
  w.U32(c.penColor);
  w.I32(c.penWidth);
  w.U32(c.brushColor);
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
  c.penColor = r.U32();
  c.penWidth = r.I32();
  c.brushColor = r.U32();
  const std::int32_t x = r.I32();
  c.MoveTo(x, r.I32());
  const std::size_t n = static_cast<std::size_t>(b.Width()) * static_cast<std::size_t>(b.Height());
  r.Bytes(b.Bits(), 4 * n);  // little-endian, as written
  FromLittleEndian(b.Bits(), n);
  return r.Ok();
}

}  // namespace

// What the file holds beyond the plate's public state.
struct PlateStateAccess {
  // The plate's own values in file order, visited once for saving, loading
  // and adopting: a new field is one line here (and one in the format).
  template <typename F, typename... P>
  static void EachHeadField(F&& f, P&... p) {
    f(p.seed_...);
    f(p.generator_...);
    for (std::size_t k = 0; k < kSettingsSaved; ++k) f(p.settings_[k]...);
    f(p.fieldOn_...);
    f(p.paused_...);
    f(p.forceSign_...);
    f(p.mouseX_...);
    f(p.mouseY_...);
    f(p.countShown_...);
    f(p.stats_.steps...);
    f(p.stats_.red...);
    f(p.stats_.blue...);
    f(p.stats_.yellow...);
    f(p.stats_.bonds...);
  }

  static void Save(const Plate& p, Writer& w) {
    Put put{w};
    std::vector<std::int32_t> scratch;
    EachHeadField(put, p);
    w.I32(p.grid_.Cols());
    w.I32(p.grid_.Rows());
    for (int i = 0; i < p.grid_.Rows(); ++i)
      for (int j = 0; j < p.grid_.Cols(); ++j) {
        const Cell& c = p.grid_.At(i, j);
        for (const std::int32_t v : {c.positionX, c.positionY, c.size, c.fillColor, c.state, p.grid_.Sum(i, j)}) w.I32(v);
      }
    PutBitmap(w, p.frame_);
    w.U8(p.imageUsed_);
    if (p.imageUsed_) PutBitmap(w, p.image_);
    w.U32(static_cast<std::uint32_t>(p.agents_.Count()));
    for (int i = 0; i < p.agents_.Count(); ++i) {
      const Agent& a = *p.agents_.Get(i);
      EachAgentField(put, a);
      a.neighbours.CopyTo(scratch);
      w.Positions(scratch);
      w.Positions(a.links);
    }
    w.U32(static_cast<std::uint32_t>(p.longestList_));  // from format 2
  }

  // Reads into a fresh plate; false if the data does not make one, with
  // r.FaultReason() naming what cannot occur when that is known.
  // The plate's own values, the cells and the pictures: false where the
  // data cannot go on.
  static bool LoadHead(Reader& r, Plate& p) {
    EachHeadField(Get{r}, p);
    if (p.forceSign_ != 1 && p.forceSign_ != -1) r.Fault(Reason(ReasonCode::ForceSign, {std::to_string(p.forceSign_)}));
    if (p.stats_.steps < 0) r.Fault(Reason(ReasonCode::StepCounter, {std::to_string(p.stats_.steps)}));
    if (p.stats_.bonds < 0) r.Fault(Reason(ReasonCode::BondCount, {std::to_string(p.stats_.bonds)}));
    const std::int32_t cols = r.I32(), rows = r.I32();
    if (cols != p.grid_.Cols() || rows != p.grid_.Rows()) r.Fault(Reason(ReasonCode::GridSize));
    if (!r.Ok()) return false;
    for (int i = 0; i < p.grid_.Rows(); ++i)
      for (int j = 0; j < p.grid_.Cols(); ++j) {
        Cell& c = p.grid_.At(i, j);
        for (std::int32_t* v : {&c.positionX, &c.positionY, &c.size, &c.fillColor, &c.state, &p.grid_.Sum(i, j)})
          *v = r.I32();
      }
    if (!GetBitmap(r, p.frame_)) return false;
    p.imageUsed_ = r.Flag();
    return !p.imageUsed_ || GetBitmap(r, p.image_);
  }

  struct AgentRecord {
    Agent fields;
    std::vector<std::int32_t> neighbours, links;
  };

  // n agents, each checked as it is read; kinds counts them by kind. Grown
  // as read, so a count the data does not back costs nothing.
  static std::vector<AgentRecord> ReadAgents(Reader& r, std::uint32_t n, int (&kinds)[3]) {
    std::vector<AgentRecord> records;
    for (std::uint32_t i = 0; i < n && r.Ok(); ++i) {
      AgentRecord& record = records.emplace_back();
      Agent& a = record.fields;
      EachAgentField(Get{r}, a);
      record.neighbours = r.Positions();
      record.links = r.Positions();
      if (!r.Ok()) break;
      const auto kind = static_cast<std::int32_t>(a.kind);
      const std::string agent = std::to_string(i);
      if (kind < 0 || kind > 2) r.Fault(Reason(ReasonCode::AgentKind, {agent, std::to_string(kind)}));
      a.kind = static_cast<AgentKind>(kind < 0 || kind > 2 ? 0 : kind);
      ++kinds[static_cast<int>(a.kind)];
      if (!std::isfinite(a.vx) || !std::isfinite(a.vy)) r.Fault(Reason(ReasonCode::AgentVelocity, {agent}));
      if (a.bondState < 0 || a.bondState > 2)
        r.Fault(Reason(ReasonCode::AgentBondState, {agent, std::to_string(a.bondState)}));
    }
    return records;
  }

  // A link names a position in the list (a delete takes those beyond it);
  // a neighbour one the list had when its agent last looked.
  static void CheckPositions(Reader& r, const std::vector<AgentRecord>& records, std::int64_t longest) {
    const auto n = static_cast<std::int64_t>(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      for (const std::int32_t l : records[i].links)
        if (l < 0 || l >= n) r.Fault(Reason(ReasonCode::LinkOutside, {std::to_string(i), std::to_string(l)}));
      for (const std::int32_t l : records[i].neighbours)
        if (l < 0 || l >= longest) r.Fault(Reason(ReasonCode::NeighbourBeyond, {std::to_string(i), std::to_string(l)}));
    }
  }

  // The agents made side by side in memory, as creating them leaves them,
  // then their lists filled (agents strewn between their lists made every
  // step after a load slower).
  static void AddAgents(Plate& p, std::vector<AgentRecord>& records) {
    std::vector<std::unique_ptr<Agent>> agents(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      agents[i] = std::make_unique<Agent>();
      EachAgentField(Copy{}, *agents[i], std::as_const(records[i].fields));
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
      agents[i]->neighbours.Assign(std::move(records[i].neighbours));
      agents[i]->links.Assign(std::move(records[i].links));
    }
    for (auto& a : agents) p.agents_.Add(std::move(a));
  }

  static bool Load(Reader& r, Plate& p, unsigned version) {
    p.Start();
    if (!LoadHead(r, p)) return false;
    const std::uint32_t n = r.Count(64);
    if (n > static_cast<std::uint32_t>(INT32_MAX)) return false;
    int kinds[3] = {};
    std::vector<AgentRecord> records = ReadAgents(r, n, kinds);
    // Format 1 kept no record of the longest list: a neighbour from before a
    // delete may name any position there.
    const std::int64_t longest = version >= 2 ? static_cast<std::int64_t>(r.U32()) : std::int64_t{INT32_MAX};
    if (!r.Ok()) return false;
    if (longest < n) r.Fault(Reason(ReasonCode::LongestList, {std::to_string(longest)}));
    if (kinds[0] != p.stats_.red || kinds[1] != p.stats_.blue || kinds[2] != p.stats_.yellow)
      r.Fault(Reason(ReasonCode::KindCounts));
    CheckPositions(r, records, longest);
    if (!r.Ok() || r.Left() != 0) return false;
    AddAgents(p, records);
    p.longestList_ = static_cast<int>(version >= 2 ? longest : n);
    return true;
  }

  // Takes over everything the file held; the rest of the plate (its search,
  // drawers and image's place) stays.
  static void Adopt(Plate& to, Plate& from) {
    to.Reset();
    to.agents_.Swap(from.agents_);
    to.grid_ = from.grid_;
    EachHeadField(Copy{}, to, std::as_const(from));
    to.longestList_ = from.longestList_;
    to.ForgetDrawnDiscs();
    CopyBitmap(from.frame_, to.frame_);
    if (from.imageUsed_) CopyBitmap(from.image_, to.ImageCanvas().GetBitmap());
    ++to.imageVersion_;
  }

  static void CopyBitmap(const Bitmap& from, Bitmap& to) {
    to.SetWidth(from.Width());
    to.SetHeight(from.Height());
    std::copy(from.Bits(), from.Bits() + static_cast<std::size_t>(from.Width()) * static_cast<std::size_t>(from.Height()),
              to.Bits());
    to.GetCanvas() = Canvas(to);
    const Canvas& c = from.GetCanvas();
    Canvas& d = to.GetCanvas();
    d.penColor = c.penColor;
    d.penWidth = c.penWidth;
    d.brushColor = c.brushColor;
    d.MoveTo(c.PenX(), c.PenY());
  }
};

StateStream::StateStream(Plate& plate) : plate_(plate) { plate_.PaintPending(); }

std::uint64_t StateStream::Measure() {
  WritePayload([](const std::uint8_t*, std::size_t) {});
  return kHeaderSize + packedSize_;
}

StateHeader StateStream::Write(const StatePieces& out) {
  out(Header().data(), kHeaderSize);
  WritePayload(out);
  return Header();
}

void StateStream::WritePayload(const StatePieces& out) {
  std::uint64_t raw = 0, packed = 0;
  std::uint32_t crc = 0;
  const StatePieces counted = [&](const std::uint8_t* data, std::size_t n) {
    packed += n;
    out(data, n);
  };
  Deflater deflater(counted);
  const StatePieces pack = [&](const std::uint8_t* data, std::size_t n) {
    raw += n;
    crc = static_cast<std::uint32_t>(crc32_z(crc, data, n));
    deflater.Add(data, n);
  };
  Writer payload(pack);
  PlateStateAccess::Save(plate_, payload);
  payload.Flush();
  deflater.Finish();
  rawSize_ = raw;
  packedSize_ = packed;
  crc_ = crc;
}

StateHeader StateStream::Header() const {
  StateFileHeader header;
  header.rawSize = rawSize_;
  header.packedSize = packedSize_;
  header.crc = crc_;
  return header.Bytes();
}

std::array<std::uint8_t, StateFileHeader::kSize> StateFileHeader::Bytes() const {
  std::array<std::uint8_t, kSize> bytes{};
  std::size_t at = 0;
  for (const char c : kMagic) bytes[at++] = static_cast<std::uint8_t>(c);
  EachField(*this, [&](std::uint64_t v, int width) {
    for (int k = 0; k < width; ++k) bytes[at++] = static_cast<std::uint8_t>(v >> (8 * k));
  });
  return bytes;
}

bool StateFileHeader::HasMagic(const std::uint8_t* bytes, std::size_t n) {
  return n >= sizeof kMagic && std::memcmp(bytes, kMagic, sizeof kMagic) == 0;
}

StateFileHeader StateFileHeader::From(const std::uint8_t* bytes) {
  StateFileHeader header;
  std::size_t at = sizeof kMagic;
  EachField(header, [&](auto& field, int width) {
    std::uint64_t v = 0;
    for (int k = width - 1; k >= 0; --k) v = v << 8 | bytes[at + static_cast<std::size_t>(k)];
    field = static_cast<std::remove_reference_t<decltype(field)>>(v);
    at += static_cast<std::size_t>(width);
  });
  return header;
}

std::vector<std::uint8_t> EncodeState(Plate& plate) {
  StateStream state(plate);
  std::vector<std::uint8_t> bytes;
  const StateHeader header =
      state.Write([&](const std::uint8_t* data, std::size_t n) { bytes.insert(bytes.end(), data, data + n); });
  std::copy(header.begin(), header.end(), bytes.begin());
  return bytes;
}

bool SaveState(Plate& plate, const std::string& path, Reason& why) {
  StateStream state(plate);
  OutputFile out;
  if (!out.Open(path, why)) return false;
  // A new file gets its header when the payload is written: one pass. A
  // FIFO or device cannot go back, so the sizes are measured first.
  if (!out.CanRewrite()) state.Measure();
  bool ok = true;
  const StateHeader header =
      state.Write([&](const std::uint8_t* data, std::size_t n) { ok = ok && out.Write(data, n, why); });
  if (ok && out.CanRewrite()) ok = out.WriteAt(0, header.data(), header.size(), why);
  return ok && out.Commit(why);
}

namespace {

// The most an unpacked payload may be: 4 GiB, and no more than deflate can
// make of the packed bytes (at most 1032 to 1).
constexpr std::uint64_t kMostUnpacked = std::uint64_t{1} << 32;
constexpr std::uint64_t kMostRatio = 1032;

Reason Damaged(Reason inner) { return inner.Within(ReasonCode::Damaged); }

// a + b in decimal, also where the sum passes 2^64 - 1.
std::string DecimalSum(std::uint64_t a, std::uint64_t b) {
  UInt128 sum = UInt128(a) + b;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(sum % 10)));
    sum /= 10;
  } while (sum != 0);
  return digits;
}

// The header from the file's first bytes alone, checked against itself and,
// for a regular file, against the file's size.
bool ReadHeader(const UniqueFd& file, const struct stat& info, StateFileHeader& header, Reason& why) {
  std::uint8_t head[kHeaderSize];
  int error = 0;
  const std::size_t got = ReadUpTo(file.Get(), head, sizeof head, error);
  if (error != 0) {
    why = ReadFailure(error);
    return false;
  }
  if (!StateFileHeader::HasMagic(head, got)) {
    why = Reason(ReasonCode::NotStateFile);
    return false;
  }
  if (got < kHeaderSize) {
    why = Reason(ReasonCode::HeaderIncomplete);
    return false;
  }
  header = StateFileHeader::From(head);
  if (header.version > kStateFormatVersion) {
    why = Reason(ReasonCode::NewerFormat, {std::to_string(header.version), std::to_string(kStateFormatVersion)});
    return false;
  }
  if (header.version == 0) {
    why = Damaged(Reason(ReasonCode::FormatZero));
    return false;
  }
  if (header.flags != 0) {
    why = Damaged(Reason(ReasonCode::UnknownFlags, {std::to_string(header.flags)}));
    return false;
  }
  if (S_ISREG(info.st_mode)) {
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    if (header.packedSize > size - kHeaderSize) {
      why = Reason(ReasonCode::Truncated, {std::to_string(size), DecimalSum(kHeaderSize, header.packedSize)});
      return false;
    }
    if (header.packedSize < size - kHeaderSize) {
      why = Damaged(Reason(ReasonCode::DataAfterEnd));
      return false;
    }
  }
  if (header.rawSize > kMostUnpacked || header.rawSize / kMostRatio > header.packedSize) {
    why = Damaged(Reason(ReasonCode::ImpossibleSize, {std::to_string(header.rawSize), std::to_string(header.packedSize)}));
    return false;
  }
  return true;
}

bool LoadStateFrom(Plate& plate, const UniqueFd& file, Reason& why) {
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) {
    why = Reason::FromErrno(errno);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    why = Reason::FromErrno(EISDIR);
    return false;
  }
  StateFileHeader header;
  if (!ReadHeader(file, info, header, why)) return false;
  PackedInput payload(file.Get(), header.packedSize, header.rawSize, header.crc);
  Plate loaded;
  Reader r(payload);
  const bool described = PlateStateAccess::Load(r, loaded, header.version);
  // Whether the bytes are what was written outranks what they describe.
  Reason fault = payload.Finish();
  if (!fault.Empty()) {
    why = std::move(fault);
    return false;
  }
  if (!described) {
    why = Damaged(r.FaultReason().Empty() ? Reason(ReasonCode::NotAPlate)
                                          : r.FaultReason().Within(ReasonCode::NotAPlateBecause));
    return false;
  }
  PlateStateAccess::Adopt(plate, loaded);
  return true;
}

}  // namespace

bool LoadState(Plate& plate, const std::string& path, Reason& why) {
  UniqueFd file;
  return OpenInput(path, file, why) && LoadStateFrom(plate, file, why);
}

bool LoadStateFromBytes(Plate& plate, const std::uint8_t* data, std::size_t size, Reason& why) {
  // A file in memory, read as any file is.
#ifdef __EMSCRIPTEN__
  // No memfd here: a file in the module's own memory file system, removed
  // once read (its file system cannot read a file already removed).
  char name[] = "/tmp/moveplate-state-XXXXXX";
  const UniqueFd file(::mkstemp(name));
  struct Remove {
    const char* name;
    bool made;
    ~Remove() {
      if (made) ::unlink(name);
    }
  } remove{name, file.Valid()};
#else
  const UniqueFd file(::memfd_create("moveplate-state", MFD_CLOEXEC));
#endif
  if (!file.Valid() || !WriteAll(file.Get(), data, size) || ::lseek(file.Get(), 0, SEEK_SET) != 0) {
    why = Reason::FromErrno(errno);
    return false;
  }
  return LoadStateFrom(plate, file, why);
}

}  // namespace mp
