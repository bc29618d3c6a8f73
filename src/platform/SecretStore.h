#pragma once

// Small secrets in the desktop keychain (the Secret Service, through libsecret). One item per
// account, found by two attributes: "service" (the app identifier followed by a suffix such as
// ".connectors") and "account" (the key name). The Secret Service keeps an item readable only while
// its collection is unlocked and never syncs it off this computer.
//
// Nothing here logs, and no secret value appears in a status or error.

#include <optional>
#include <string>
#include <string_view>

namespace brisel::platform {

class UserDefaults;

class SecretStore {
 public:
  enum class Status { success, notFound, failure };

  // The user-defaults key of the app identifier, and its value when the key is not set.
  static constexpr std::string_view appIdentifierKey = "brisel.appIdentifier";
  static constexpr std::string_view defaultAppIdentifier = "app.brisel";

  // The app identifier from `defaults`, or defaultAppIdentifier.
  static std::string appIdentifier(const UserDefaults& defaults);

  // A store whose service is the app identifier followed by `suffix`.
  static SecretStore forApp(const UserDefaults& defaults, std::string_view suffix);

  explicit SecretStore(std::string service) : service_(std::move(service)) {}
  const std::string& service() const { return service_; }

  struct Lookup {
    Status status = Status::failure;
    std::string value;  // the item's bytes when status is success
  };
  Lookup read(std::string_view account) const;

  // Replaces the secret of the existing item; notFound when there is none.
  Status update(std::string_view account, std::string_view value) const;

  // Creates the item in the default collection (or replaces one with the same attributes).
  Status add(std::string_view account, std::string_view value) const;

  // Deletes every item of the account; notFound when there was none.
  Status remove(std::string_view account) const;

 private:
  std::string service_;
};

}  // namespace brisel::platform
