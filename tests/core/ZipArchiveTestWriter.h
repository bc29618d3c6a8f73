#pragma once

// Writes small ZIP archives for tests, with every central-directory field open to tampering so that
// a test can build exactly the malformed archive it needs.

#include "platform/crypto/Digest.h"

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::test {

inline platform::Bytes bytesOf(std::string_view s) { return platform::Bytes(s.begin(), s.end()); }
inline std::string textOf(const platform::Bytes& b) { return std::string(b.begin(), b.end()); }

// Raw DEFLATE (no zlib or gzip wrapper) of `data`.
inline platform::Bytes rawDeflate(std::string_view data, int level = Z_BEST_COMPRESSION) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  platform::Bytes out(deflateBound(&z, data.size()));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

class ZipWriter {
 public:
  // One central-directory record; written as is by finish().
  struct Record {
    std::string name;
    std::uint16_t method = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t localOffset = 0;
  };

  std::vector<Record> records;
  platform::Bytes body;  // local headers and member data

  // Appends a member (deflated when `method` is 8) and returns its record's index.
  std::size_t add(std::string_view name, std::string_view content, std::uint16_t method = 8) {
    const platform::Bytes stored = method == 8 ? rawDeflate(content) : bytesOf(content);
    return addRaw(name, stored, method, static_cast<std::uint32_t>(content.size()));
  }

  // Appends a member whose data is `stored` exactly as given.
  std::size_t addRaw(std::string_view name, const platform::Bytes& stored, std::uint16_t method,
                     std::uint32_t size) {
    Record r{std::string(name), method, static_cast<std::uint32_t>(stored.size()), size,
             static_cast<std::uint32_t>(body.size())};
    put32(body, 0x04034B50);
    put16(body, 20);
    put16(body, 0);
    put16(body, method);
    put32(body, 0);  // time and date
    put32(body, static_cast<std::uint32_t>(crc32(0, stored.data(), static_cast<uInt>(stored.size()))));
    put32(body, r.compressedSize);
    put32(body, r.size);
    put16(body, static_cast<std::uint16_t>(name.size()));
    put16(body, 0);
    body.insert(body.end(), name.begin(), name.end());
    body.insert(body.end(), stored.begin(), stored.end());
    records.push_back(std::move(r));
    return records.size() - 1;
  }

  // The archive: body, central directory, end record. `count` and `directoryOffset` override what
  // the end record says.
  platform::Bytes finish(std::string_view comment = {}, std::optional<std::uint16_t> count = std::nullopt,
                         std::optional<std::uint32_t> directoryOffset = std::nullopt) const {
    platform::Bytes out = body;
    const auto directory = static_cast<std::uint32_t>(out.size());
    for (const auto& r : records) {
      put32(out, 0x02014B50);
      put16(out, 20);
      put16(out, 20);
      put16(out, 0);
      put16(out, r.method);
      put32(out, 0);
      put32(out, 0);
      put32(out, r.compressedSize);
      put32(out, r.size);
      put16(out, static_cast<std::uint16_t>(r.name.size()));
      put16(out, 0);
      put16(out, 0);
      put16(out, 0);
      put16(out, 0);
      put32(out, 0);
      put32(out, r.localOffset);
      out.insert(out.end(), r.name.begin(), r.name.end());
    }
    const auto size = static_cast<std::uint32_t>(out.size()) - directory;
    appendEndRecord(out, count.value_or(static_cast<std::uint16_t>(records.size())), size,
                    directoryOffset.value_or(directory), comment);
    return out;
  }

  static void appendEndRecord(platform::Bytes& out, std::uint16_t count, std::uint32_t size,
                              std::uint32_t offset, std::string_view comment = {}) {
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, count);
    put16(out, count);
    put32(out, size);
    put32(out, offset);
    put16(out, static_cast<std::uint16_t>(comment.size()));
    out.insert(out.end(), comment.begin(), comment.end());
  }

  static void put16(platform::Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  static void put32(platform::Bytes& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v));
    put16(out, static_cast<std::uint16_t>(v >> 16));
  }
};

}  // namespace brisel::test
