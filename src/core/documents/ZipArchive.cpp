#include "core/documents/ZipArchive.h"

#include <zlib.h>

#include <algorithm>

namespace brisel::core {

namespace {

constexpr std::int64_t kEndRecordSize = 22;
constexpr std::int64_t kMaxCommentSize = 65535;
constexpr std::int64_t kDirectoryRecordSize = 46;
constexpr std::int64_t kLocalHeaderSize = 30;
constexpr std::uint32_t kDirectorySignature = 0x02014B50;

// DEFLATE cannot expand by more than 1032 to 1 (a 258-byte match in two bits), so a member that
// declares more than this could never inflate to its size; refusing it early avoids allocating for it.
constexpr std::int64_t kMaxDeflateRatio = 1032;

std::uint16_t u16(const platform::Bytes& d, std::int64_t at) {
  const auto i = static_cast<std::size_t>(at);
  return static_cast<std::uint16_t>(d[i] | (d[i + 1] << 8));
}

std::uint32_t u32(const platform::Bytes& d, std::int64_t at) {
  const auto i = static_cast<std::size_t>(at);
  return static_cast<std::uint32_t>(d[i]) | (static_cast<std::uint32_t>(d[i + 1]) << 8) |
         (static_cast<std::uint32_t>(d[i + 2]) << 16) | (static_cast<std::uint32_t>(d[i + 3]) << 24);
}

// UTF-8 with every maximal ill-formed subsequence replaced by U+FFFD.
std::string decodeUtf8(const std::uint8_t* p, std::size_t n) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(n);
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t b = p[i];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    std::size_t need = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool ok = true;
    for (std::size_t k = 0; k < need; ++k, ++j) {
      const std::uint8_t min = k == 0 ? lo : 0x80;
      const std::uint8_t max = k == 0 ? hi : 0xBF;
      if (j >= n || p[j] < min || p[j] > max) {
        ok = false;
        break;
      }
    }
    if (ok) {
      out.append(reinterpret_cast<const char*>(p + i), need + 1);
    } else {
      out += kReplacement;  // the valid prefix read so far is one maximal subpart
    }
    i = j;
  }
  return out;
}

// Raw DEFLATE into exactly `size` bytes. Fails when the stream is corrupt before that, yields fewer
// bytes, or would yield more: a member whose declared size is short must not pass as a cut-off copy.
// Both counts fit zlib's 32-bit fields: compressed sizes are 32-bit and `size` is at most 64 MiB.
std::optional<platform::Bytes> inflateExactly(const std::uint8_t* in, std::int64_t inSize,
                                              std::int64_t size) {
  platform::Bytes out(static_cast<std::size_t>(size));
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
  struct End {
    z_stream* z;
    ~End() { inflateEnd(z); }
  } end{&z};

  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = static_cast<uInt>(inSize);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(size);
  const int status = inflate(&z, Z_FINISH);
  if (z.avail_out != 0) return std::nullopt;  // corrupt, or fewer bytes than declared
  if (status != Z_STREAM_END) {
    // The buffer is full but the stream has not ended: it must have nothing more to give.
    std::uint8_t spare = 0;
    z.next_out = &spare;
    z.avail_out = 1;
    inflate(&z, Z_NO_FLUSH);
    if (z.avail_out == 0) return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<ZipArchive> ZipArchive::open(std::string_view data) {
  return open(platform::Bytes(data.begin(), data.end()));
}

std::optional<ZipArchive> ZipArchive::open(platform::Bytes data) {
  const auto length = static_cast<std::int64_t>(data.size());
  if (length < kEndRecordSize) return std::nullopt;

  std::int64_t endRecord = -1;
  const std::int64_t last = std::max<std::int64_t>(0, length - kEndRecordSize - kMaxCommentSize);
  for (std::int64_t at = length - kEndRecordSize; at >= last; --at) {
    if (data[at] == 0x50 && data[at + 1] == 0x4B && data[at + 2] == 0x05 && data[at + 3] == 0x06) {
      endRecord = at;
      break;
    }
  }
  if (endRecord < 0) return std::nullopt;

  const std::uint16_t count = u16(data, endRecord + 10);
  const std::int64_t directory = u32(data, endRecord + 16);

  std::vector<Entry> entries;
  // Every record takes at least 46 bytes, so the data bounds how many there can be.
  entries.reserve(static_cast<std::size_t>(std::min<std::int64_t>(count, length / kDirectoryRecordSize + 1)));
  std::int64_t at = directory;
  for (std::uint16_t i = 0; i < count; ++i) {
    if (at < 0 || length - at < kDirectoryRecordSize) return std::nullopt;
    if (u32(data, at) != kDirectorySignature) return std::nullopt;
    const std::int64_t nameLength = u16(data, at + 28);
    const std::int64_t extraLength = u16(data, at + 30);
    const std::int64_t commentLength = u16(data, at + 32);
    if (at + kDirectoryRecordSize + nameLength > length) return std::nullopt;
    Entry entry;
    entry.name = decodeUtf8(data.data() + at + kDirectoryRecordSize, static_cast<std::size_t>(nameLength));
    entry.method = u16(data, at + 10);
    entry.compressedSize = u32(data, at + 20);
    entry.size = u32(data, at + 24);
    entry.localOffset = u32(data, at + 42);
    entries.push_back(std::move(entry));
    at += kDirectoryRecordSize + nameLength + extraLength + commentLength;
  }
  return ZipArchive(std::move(data), std::move(entries), directory);
}

std::optional<ZipArchive::Entry> ZipArchive::entry(std::string_view name) const {
  for (const auto& e : entries_) {
    if (e.name == name) return e;
  }
  return std::nullopt;
}

// Members of a well-formed archive never share bytes. An archive whose directory points several
// entries into one stretch of data (the trick behind small files that unpack to gigabytes) has its
// overlapping members refused, so that reading many members cannot multiply one compressed stream.
bool ZipArchive::overlapsAnother(std::size_t index, std::int64_t end) const {
  const std::int64_t begin = entries_[index].localOffset;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (i == index) continue;
    const std::int64_t other = entries_[i].localOffset;
    if (other >= begin && other < end) return true;
  }
  // Member data lies before the central directory that describes it.
  return begin < directoryOffset_ && end > directoryOffset_;
}

std::optional<platform::Bytes> ZipArchive::read(std::string_view name) const {
  std::size_t index = entries_.size();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].name == name) {
      index = i;
      break;
    }
  }
  if (index == entries_.size()) return std::nullopt;
  const Entry& e = entries_[index];
  if (e.size > maxEntrySize) return std::nullopt;

  const auto length = static_cast<std::int64_t>(data_.size());
  if (e.localOffset + kLocalHeaderSize > length) return std::nullopt;
  if (data_[e.localOffset] != 0x50 || data_[e.localOffset + 1] != 0x4B) return std::nullopt;
  const std::int64_t start =
      e.localOffset + kLocalHeaderSize + u16(data_, e.localOffset + 26) + u16(data_, e.localOffset + 28);
  const std::int64_t end = start + e.compressedSize;
  if (end > length) return std::nullopt;
  if (overlapsAnother(index, end)) return std::nullopt;

  const std::uint8_t* bytes = data_.data() + start;
  switch (e.method) {
    case 0:
      return platform::Bytes(bytes, bytes + e.compressedSize);
    case 8:
      if (e.size == 0) return platform::Bytes{};
      if (e.size > e.compressedSize * kMaxDeflateRatio + kMaxDeflateRatio) return std::nullopt;
      return inflateExactly(bytes, e.compressedSize, e.size);
    default:
      return std::nullopt;
  }
}

}  // namespace brisel::core
