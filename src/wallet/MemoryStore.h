#pragma once

#include "wallet/SealedStore.h"

#include <map>
#include <mutex>

namespace brisel::wallet {

// Keeps every secret and the index in memory, for test runs. Opening asks nobody.
class MemoryStore final : public SealedStore {
 public:
  Protection protection() const override;
  void seal(std::span<const std::uint8_t> secret, const platform::Uuid& id) override;
  SecretBytes open(const platform::Uuid& id, std::string_view reason) override;
  void remove(const platform::Uuid& id) override;
  std::optional<platform::Bytes> loadIndex() override;
  void saveIndex(std::span<const std::uint8_t> bytes) override;
  std::string setAsideUnreadableIndex() override;

 private:
  std::mutex lock_;
  std::map<platform::Uuid, SecretBytes> secrets_;
  std::optional<platform::Bytes> index_;
};

}  // namespace brisel::wallet
