#pragma once

// A secret handed between wallet components (entropy, phrase bytes, a seed, a key). Copies of a
// SecretBytes share one buffer; the buffer is wiped and freed when the last copy goes away. The
// secret is only ever lent out, to a body that must not keep it.

#include "platform/crypto/SecretBytes.h"
#include "wallet/Bytes.h"

#include <memory>
#include <span>
#include <type_traits>
#include <utility>

namespace brisel::wallet {

class SecretBytes {
 public:
  // A copy of `bytes` in a new owned buffer; the caller still wipes its own copy.
  explicit SecretBytes(std::span<const std::uint8_t> bytes)
      : buffer_(std::make_shared<const platform::SecretBytes>(bytes)) {}
  explicit SecretBytes(platform::SecretBytes&& owned)
      : buffer_(std::make_shared<const platform::SecretBytes>(std::move(owned))) {}

  std::size_t count() const { return buffer_->size(); }

  // Calls `body` once with a temporary copy of the secret and returns its result (or lets its
  // exception through). The copy is wiped when the body returns or throws.
  template <class F>
  decltype(auto) withBytes(F&& body) const {
    struct Lent {
      Bytes bytes;
      ~Lent() { wipe(bytes); }
    } lent{Bytes(buffer_->span().begin(), buffer_->span().end())};
    return std::forward<F>(body)(static_cast<const Bytes&>(lent.bytes));
  }

 private:
  std::shared_ptr<const platform::SecretBytes> buffer_;
};

}  // namespace brisel::wallet
