/*
 * Reads, writes and deletes named secrets in the platform's secret store under a service name
 * built from the app identifier, reducing every store status to a value or nothing, or to true or
 * false.
 */
#include "core/tools/Secrets.h"

#include "platform/SecretStore.h"

#include <unicode/utf8.h>

#include <string.h>

namespace brisel::core {

namespace {

using platform::SecretStore;

bool validUtf8(std::string_view s) {
  int32_t i = 0;
  const auto length = static_cast<int32_t>(s.size());
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(s.data(), i, length, c);
    // U8_NEXT moves i forward itself and gives a negative c for an ill-formed sequence.
    if (c < 0) return false;
  }
  return true;
}

// Overwrites a copy of a secret before its memory is released.
void wipe(std::string& s) {
  // A compiler may drop a plain memset on memory that is about to be freed, but not this call. It
  // must run before clear, which sets the size to 0.
  explicit_bzero(s.data(), s.size());
  s.clear();
}

}  // namespace

std::string Secrets::service(const platform::UserDefaults& defaults) {
  return SecretStore::appIdentifier(defaults) + std::string(serviceSuffix);
}

std::optional<std::string> Secrets::get(const platform::UserDefaults& defaults, std::string_view key) {
  auto found = SecretStore(service(defaults)).read(key);
  if (found.status != SecretStore::Status::success) return std::nullopt;
  if (!validUtf8(found.value)) {
    wipe(found.value);
    return std::nullopt;
  }
  return std::move(found.value);
}

bool Secrets::set(const platform::UserDefaults& defaults, const std::optional<std::string>& value,
                  std::string_view key) {
  const SecretStore store(service(defaults));
  if (!value || value->empty()) {
    const auto status = store.remove(key);
    return status == SecretStore::Status::success || status == SecretStore::Status::notFound;
  }
  switch (store.update(key, *value)) {
    case SecretStore::Status::success:
      return true;
    // Only a missing item leads to an add; a failed update ends with false.
    case SecretStore::Status::notFound:
      return store.add(key, *value) == SecretStore::Status::success;
    case SecretStore::Status::failure:
      return false;
  }
  return false;
}

}  // namespace brisel::core
