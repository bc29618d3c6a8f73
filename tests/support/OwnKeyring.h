#pragma once

// The suite's tests run side by side on one desktop keyring. A test that stores items under the
// app's own key names (the partner key, the explorer key, ...) first gives its settings a fresh app
// identifier: its items then sit under a service of its own, and no other test reads or removes them
// halfway through.

#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"

#include <string>

namespace brisel::test {

// A fresh app identifier, "test.brisel.<tag><uuid>".
inline std::string freshAppIdentifier(const std::string& tag = {}) {
  return "test.brisel." + tag + platform::Uuid::random().uuidString();
}

// Sets a fresh app identifier in `defaults` and returns it.
inline std::string ownKeyring(platform::UserDefaults& defaults, const std::string& tag = {}) {
  auto id = freshAppIdentifier(tag);
  defaults.set(platform::SecretStore::appIdentifierKey, id);
  return id;
}

}  // namespace brisel::test
