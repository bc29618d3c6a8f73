/*
 * Copies DER elements out of a byte buffer. read takes the single element at an offset, and
 * children calls it in a loop, stepping by the size of each raw copy. Neither descends into
 * contents, so a nested level is reached by passing a node's body back to children.
 */
#include "cloud/attestation/DER.h"

namespace brisel::cloud {

DER::Failure::Failure(std::string reason)
    : std::runtime_error("malformed(\"" + reason + "\")"), reason_(std::move(reason)) {}

DER::Node DER::read(std::span<const std::uint8_t> data, std::size_t offset) {
  const std::size_t n = data.size();
  // Written as subtractions so that no offset arithmetic can wrap.
  if (offset > n || n - offset < 2) throw Failure("short element");
  const std::uint8_t tag = data[offset];
  const std::uint8_t first = data[offset + 1];
  std::size_t header = 2;
  std::uint64_t length = first;
  if (first >= 0x80) {
    // The low seven bits count the length octets that follow: 82 01 00 gives k = 2, length 256 and
    // header 4.
    const std::size_t k = first & 0x7F;
    if (k == 0 || k > 4) throw Failure("bad length");
    if (n - offset - 2 < k) throw Failure("bad length");
    length = 0;
    for (std::size_t i = 0; i < k; ++i) length = length << 8 | data[offset + 2 + i];
    header += k;
  }
  if (length > n - offset - header) throw Failure("element runs past the end");
  const std::size_t end = offset + header + static_cast<std::size_t>(length);
  Node node;
  node.tag = tag;
  node.raw.assign(data.begin() + static_cast<std::ptrdiff_t>(offset),
                  data.begin() + static_cast<std::ptrdiff_t>(end));
  node.body.assign(data.begin() + static_cast<std::ptrdiff_t>(offset + header),
                   data.begin() + static_cast<std::ptrdiff_t>(end));
  return node;
}

std::vector<DER::Node> DER::children(std::span<const std::uint8_t> data) {
  std::vector<Node> out;
  std::size_t p = 0;
  while (p < data.size()) {
    out.push_back(read(data, p));
    // raw holds at least the two header octets, so the walk moves forward on every pass and ends.
    p += out.back().raw.size();
  }
  return out;
}

}  // namespace brisel::cloud
