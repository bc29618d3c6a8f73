#pragma once

#include "platform/crypto/Digest.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace brisel::cloud {

// A minimal reader of DER-encoded ASN.1: one element at a time, or the run of elements that fills a
// constructed element's contents. Only what certificate checks need: the one-octet identifier form,
// definite lengths of up to four octets (non-minimal encodings accepted). Every read is bounds-checked
// against the bytes given; nothing refers back to them afterwards.
struct DER {
  // One element as read. `tag` is the identifier octet exactly as stored (class, constructed bit and
  // number not split apart); `raw` is the whole element, `body` its contents octets.
  struct Node {
    std::uint8_t tag = 0;
    platform::Bytes raw;
    platform::Bytes body;
  };

  // The reader's only error. reason() names what was wrong ("short element", "bad length", ...);
  // what() is the value's printed form, malformed("<reason>"), which ends up in verification errors.
  class Failure : public std::runtime_error {
   public:
    explicit Failure(std::string reason);
    const std::string& reason() const { return reason_; }

   private:
    std::string reason_;
  };

  // The element that starts at `offset` of `data`. Throws Failure: "short element" when fewer than two
  // octets remain, "bad length" for an indefinite or over-long length form or length octets past the
  // end, "element runs past the end" when the contents end after the data.
  static Node read(std::span<const std::uint8_t> data, std::size_t offset);

  // The consecutive elements that fill `data` exactly (empty data, no elements). The first element that
  // cannot be read ends the walk with its Failure.
  static std::vector<Node> children(std::span<const std::uint8_t> data);

  DER() = delete;
};

}  // namespace brisel::cloud
