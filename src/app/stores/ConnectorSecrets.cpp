/*
 * Moves secret values between buffers and the keyring's text interface, or a map in memory, and
 * hands each reader a buffer of its own. In both stores a null or empty value means delete, so an
 * empty secret is not kept as an entry.
 */
#include "app/stores/ConnectorSecrets.h"

#include "core/tools/Secrets.h"

#include <string>

namespace brisel::app {

namespace {

// The buffer is built before the wipe because the wipe overwrites its source; the caller's string
// must not be read for its value afterwards.
platform::SecretBytes fromText(std::string& text) {
  platform::SecretBytes out(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  platform::secureWipe({reinterpret_cast<std::uint8_t*>(text.data()), text.size()});
  return out;
}

}  // namespace

std::optional<platform::SecretBytes> KeyringSecrets::get(std::string_view key) {
  auto value = core::Secrets::get(*defaults_, key);
  if (!value) return std::nullopt;
  return fromText(*value);
}

bool KeyringSecrets::set(const platform::SecretBytes* value, std::string_view key) {
  if (!value || value->empty()) return core::Secrets::set(*defaults_, std::nullopt, key);
  // The keyring's interface takes text; the copy is wiped as soon as it is stored.
  std::optional<std::string> text(std::in_place, reinterpret_cast<const char*>(value->data()), value->size());
  const bool stored = core::Secrets::set(*defaults_, text, key);
  platform::secureWipe({reinterpret_cast<std::uint8_t*>(text->data()), text->size()});
  return stored;
}

std::optional<platform::SecretBytes> MemorySecrets::get(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  // A copy goes out, so the caller can drop its buffer without touching the stored one.
  return it->second.duplicate();
}

bool MemorySecrets::set(const platform::SecretBytes* value, std::string_view key) {
  if (!value || value->empty()) {
    if (const auto it = values_.find(key); it != values_.end()) values_.erase(it);
    return true;
  }
  values_.insert_or_assign(std::string(key), value->duplicate());
  return true;
}

}  // namespace brisel::app
