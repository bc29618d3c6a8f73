#pragma once

// A small read-only ZIP reader over an archive held whole in memory, enough to pull single members
// out of an Office document. Stored and deflated members only; no multi-disk archives, no ZIP64, no
// encryption. Every malformed input gives an absent result: nothing throws and nothing is logged.

#include "core/records/Equivalence.h"
#include "platform/crypto/Digest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace brisel::core {

class ZipArchive {
 public:
  // One central-directory record. Sizes always come from the central directory, never from a
  // local header or a data descriptor.
  struct Entry {
    std::string name;  // UTF-8; malformed sequences read as U+FFFD
    std::uint16_t method = 0;
    std::int64_t compressedSize = 0;
    std::int64_t size = 0;
    std::int64_t localOffset = 0;

    auto tie() const { return std::tie(name, method, compressedSize, size, localOffset); }
    bool operator==(const Entry& o) const { return equivalentFields(tie(), o.tie()); }
  };

  // The largest uncompressed size that read() extracts (64 MiB); it bounds the one output buffer.
  static constexpr std::int64_t maxEntrySize = 67108864;

  // Reads the central directory of `data`, or gives nothing when it is not a readable archive.
  static std::optional<ZipArchive> open(platform::Bytes data);
  static std::optional<ZipArchive> open(std::string_view data);

  const platform::Bytes& data() const { return data_; }
  const std::vector<Entry>& entries() const { return entries_; }

  // The first entry, in directory order, whose name is byte-for-byte `name`.
  std::optional<Entry> entry(std::string_view name) const;

  // The uncompressed bytes of the named member, or nothing when it is missing, larger than
  // maxEntrySize, out of bounds, shares its bytes with another member, is compressed with a method
  // other than stored (0) or deflate (8), or does not inflate to exactly its declared size.
  std::optional<platform::Bytes> read(std::string_view name) const;

 private:
  ZipArchive(platform::Bytes data, std::vector<Entry> entries, std::int64_t directoryOffset)
      : data_(std::move(data)), entries_(std::move(entries)), directoryOffset_(directoryOffset) {}

  bool overlapsAnother(std::size_t index, std::int64_t end) const;

  platform::Bytes data_;
  std::vector<Entry> entries_;
  std::int64_t directoryOffset_ = 0;
};

}  // namespace brisel::core
