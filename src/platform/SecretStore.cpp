/*
 * Reads, replaces, creates and deletes keyring items through libsecret's blocking calls, so the
 * calling thread waits for the Secret Service. Items are found by the store's service name
 * together with the account passed in, and nothing else is remembered between calls. An error from
 * libsecret becomes failure, while a lookup, update or removal that matches nothing without an
 * error becomes notFound.
 */
#include "platform/SecretStore.h"

#include "platform/UserDefaults.h"

#include <libsecret/secret.h>

#include <memory>

namespace brisel::platform {

namespace {

// Items are matched by their attributes alone, so that an item written by another tool under the
// same service and account (secret-tool, a keyring manager) is found too.
const SecretSchema* schema() {
  static const SecretSchema value = [] {
    SecretSchema s{};
    s.name = "app.brisel.Secret";
    s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    // The entry with a null name ends the attribute list.
    s.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &value;
}

// Owns the GError a call may set and frees it on every return path. GLib expects the pointer to be
// null before a call, so a slot can serve a second call only after the first set no error.
struct ErrorSlot {
  GError* error = nullptr;
  ~ErrorSlot() {
    if (error) g_error_free(error);
  }
  // Error messages from the Secret Service name the operation, never the secret.
  bool failed() const { return error != nullptr; }
};

using ValuePtr = std::unique_ptr<SecretValue, decltype(&secret_value_unref)>;

// The length is passed because a string_view need not end in a null byte.
ValuePtr textValue(std::string_view value) {
  return ValuePtr(secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain"),
                  &secret_value_unref);
}

}  // namespace

std::string SecretStore::appIdentifier(const UserDefaults& defaults) {
  const auto value = defaults.string(appIdentifierKey);
  return value && !value->empty() ? *value : std::string(defaultAppIdentifier);
}

SecretStore SecretStore::forApp(const UserDefaults& defaults, std::string_view suffix) {
  // With the default identifier and the suffix ".connectors" the service is
  // "app.brisel.connectors". A different identifier in the defaults gives a different service,
  // under which earlier items are not found.
  return SecretStore(appIdentifier(defaults) + std::string(suffix));
}

SecretStore::Lookup SecretStore::read(std::string_view account) const {
  const std::string name(account);
  ErrorSlot slot;
  SecretValue* raw = secret_password_lookup_binary_sync(schema(), nullptr, &slot.error, "service",
                                                        service_.c_str(), "account", name.c_str(), nullptr);
  if (slot.failed()) return {Status::failure, {}};
  // Null means that no item matched only because an error was ruled out just before.
  if (!raw) return {Status::notFound, {}};
  ValuePtr value(raw, &secret_value_unref);
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  // Built from the length, so a secret that contains null bytes comes back whole.
  return {Status::success, std::string(bytes, length)};
}

SecretStore::Status SecretStore::update(std::string_view account, std::string_view value) const {
  const std::string name(account);
  ErrorSlot slot;
  std::unique_ptr<SecretService, decltype(&g_object_unref)> service(
      secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &slot.error), &g_object_unref);
  if (slot.failed() || !service) return Status::failure;

  std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)> attributes(
      secret_attributes_build(schema(), "service", service_.c_str(), "account", name.c_str(), nullptr),
      &g_hash_table_unref);
  // Several items can share these attributes, and without SECRET_SEARCH_ALL only one would be
  // returned. Unlocking may prompt the user.
  GList* found = secret_service_search_sync(
      service.get(), schema(), attributes.get(),
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK), nullptr, &slot.error);
  if (slot.failed()) return Status::failure;
  if (!found) return Status::notFound;

  const auto secret = textValue(value);
  Status status = Status::success;
  // A failed item does not stop the loop: if the second of three fails, the first and third still
  // get the new secret and the result is failure.
  for (GList* it = found; it; it = it->next) {
    ErrorSlot itemError;
    if (!secret_item_set_secret_sync(static_cast<SecretItem*>(it->data), secret.get(), nullptr,
                                     &itemError.error)) {
      status = Status::failure;
    }
  }
  g_list_free_full(found, g_object_unref);
  return status;
}

SecretStore::Status SecretStore::add(std::string_view account, std::string_view value) const {
  const std::string name(account);
  // The label is what a keyring manager displays; lookups go by the attributes.
  const std::string label = name + " (" + service_ + ")";
  const auto secret = textValue(value);
  ErrorSlot slot;
  const gboolean stored = secret_password_store_binary_sync(
      schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.get(), nullptr, &slot.error, "service",
      service_.c_str(), "account", name.c_str(), nullptr);
  return stored && !slot.failed() ? Status::success : Status::failure;
}

SecretStore::Status SecretStore::remove(std::string_view account) const {
  const std::string name(account);
  ErrorSlot slot;
  const gboolean removed = secret_password_clear_sync(schema(), nullptr, &slot.error, "service",
                                                      service_.c_str(), "account", name.c_str(), nullptr);
  if (slot.failed()) return Status::failure;
  return removed ? Status::success : Status::notFound;
}

}  // namespace brisel::platform
