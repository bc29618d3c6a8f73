/*
 * Keeps the secrets in a map by id and the index as one optional blob, with a single mutex taken
 * by every method that touches them. Nothing is written to disk, so the contents end with the
 * object.
 */
#include "support/wallet/MemoryStore.h"

#include "wallet/WalletError.h"

namespace brisel::support {

using platform::SecretBytes;
using wallet::Protection;
using wallet::WalletError;

Protection MemoryStore::protection() const { return Protection::memoryOnly; }

void MemoryStore::seal(std::span<const std::uint8_t> secret, const platform::Uuid& id) {
  std::lock_guard guard(lock_);
  // Sealing under an id already present replaces its secret.
  secrets_.insert_or_assign(id, SecretBytes(secret));
}

SecretBytes MemoryStore::open(const platform::Uuid& id, std::string_view) {
  std::lock_guard guard(lock_);
  const auto it = secrets_.find(id);
  if (it == secrets_.end()) throw WalletError::vault("missing");
  // Hands out a duplicate, so the stored secret stays and can be opened again.
  return it->second.duplicate();
}

std::vector<platform::Uuid> MemoryStore::sealedIds() {
  std::lock_guard guard(lock_);
  std::vector<platform::Uuid> out;
  for (const auto& entry : secrets_) out.push_back(entry.first);
  return out;
}

void MemoryStore::remove(const platform::Uuid& id) {
  std::lock_guard guard(lock_);
  // An unknown id is no error here, unlike in open.
  secrets_.erase(id);
}

std::optional<platform::Bytes> MemoryStore::loadIndex() {
  std::lock_guard guard(lock_);
  return index_;
}

void MemoryStore::saveIndex(std::span<const std::uint8_t> bytes) {
  std::lock_guard guard(lock_);
  index_ = platform::Bytes(bytes.begin(), bytes.end());
}

std::string MemoryStore::setAsideUnreadableIndex() {
  std::lock_guard guard(lock_);
  // Drops the index only; the secrets stay, and sealedIds still lists them.
  index_.reset();
  return "The wallet list couldn't be read and was set aside.";
}

}  // namespace brisel::support
