/*
 * Declares an in-memory sealed store whose methods may be called from several threads, since one
 * mutex guards both the secrets and the index.
 */
#pragma once

#include "wallet/keys/SealedStore.h"

#include <map>
#include <mutex>

namespace brisel::support {

// Keeps every secret and the index in memory, for test runs. Opening asks nobody.
class MemoryStore final : public wallet::SealedStore {
 public:
  wallet::Protection protection() const override;
  void seal(std::span<const std::uint8_t> secret, const platform::Uuid& id) override;
  // Throws a vault error when the id isn't sealed; the reason is ignored.
  platform::SecretBytes open(const platform::Uuid& id, std::string_view reason) override;
  void remove(const platform::Uuid& id) override;
  std::optional<platform::Bytes> loadIndex() override;
  void saveIndex(std::span<const std::uint8_t> bytes) override;
  std::string setAsideUnreadableIndex() override;
  std::vector<platform::Uuid> sealedIds() override;

 private:
  std::mutex lock_;
  std::map<platform::Uuid, platform::SecretBytes> secrets_;
  // Empty until the first saveIndex, and again after setAsideUnreadableIndex.
  std::optional<platform::Bytes> index_;
};

}  // namespace brisel::support
