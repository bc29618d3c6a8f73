/*
 * Gives wallet records their JSON form, equality, hash and address lookup, and protection values
 * their names and labels. A new field has to be added to tie, to_json and from_json together, and
 * preferably to the hash; otherwise it is lost on saving or ignored in comparisons.
 */
#include "wallet/keys/WalletRecord.h"

#include "core/records/Equivalence.h"
#include "platform/PlatformWords.h"
#include "wallet/Chain.h"

namespace brisel::wallet {

std::string_view rawValue(Protection protection) { return core::enumName(protection); }

std::optional<Protection> protectionFromRawValue(std::string_view raw) {
  return core::enumFromName<Protection>(raw);
}

std::string_view label(Protection protection) {
  switch (protection) {
    case Protection::secureEnclave:
      return platform::PlatformWords::sealedOnDeviceLabel;
    case Protection::keychain:
      return platform::PlatformWords::keyringLabel;
    case Protection::memoryOnly:
      return "Memory only (test)";
  }
  // Reached only by a value outside the enumerators. With no default case, compilers can warn when
  // a new protection is not handled.
  return {};
}

std::string WalletRecord::address(const Chain& chain) const {
  switch (chain.kind) {
    case ChainKind::evm:
      return evmAddress;
    case ChainKind::solana:
      return solanaAddress;
    case ChainKind::vesk:
      return veskAccount.value_or(std::string());
  }
  return {};
}

// Compares by core's equivalence, not plain ==. The hash must treat as alike whatever this calls
// equal.
bool WalletRecord::operator==(const WalletRecord& o) const { return core::equivalentFields(tie(), o.tie()); }

void to_json(core::Json& j, const WalletRecord& r) {
  j = core::ObjectWriter()
          .put("id", r.id)
          .put("name", r.name)
          .put("created", r.created)
          .put("protection", r.protection)
          .put("wordCount", r.wordCount)
          .put("evmAddress", r.evmAddress)
          .put("solanaAddress", r.solanaAddress)
          .put("backedUp", r.backedUp)
          .put("veskAccount", r.veskAccount)
          .take();
}

// Fields are filled in turn, so a failure partway leaves `r` partly overwritten. Any key added as
// required makes every index saved without it fail to decode; a later addition should be read as
// optional, like "veskAccount".
void from_json(const core::Json& j, WalletRecord& r) {
  const core::ObjectReader in(j);
  r.id = in.required<platform::Uuid>("id");
  r.name = in.required<std::string>("name");
  r.created = in.required<platform::Date>("created");
  r.protection = in.required<Protection>("protection");
  r.wordCount = in.required<int>("wordCount");
  r.evmAddress = in.required<std::string>("evmAddress");
  r.solanaAddress = in.required<std::string>("solanaAddress");
  r.backedUp = in.required<bool>("backedUp");
  r.veskAccount = in.optional<std::string>("veskAccount");
}

}  // namespace brisel::wallet

std::size_t std::hash<brisel::wallet::WalletRecord>::operator()(
    const brisel::wallet::WalletRecord& r) const noexcept {
  std::size_t h = std::hash<brisel::platform::Uuid>{}(r.id);
  // Multiplication binds tighter than ^, so the old hash is scaled before the new value goes in,
  // which makes the order of fields count. With h = 2 and v = 1 it gives 2000006 ^ 1 = 2000007.
  const auto mix = [&h](std::size_t v) { h = h * 1000003u ^ v; };
  mix(std::hash<std::string>{}(brisel::core::nfc(r.name)));
  mix(std::hash<double>{}(r.created.secondsSinceReferenceDate));
  mix(static_cast<std::size_t>(r.protection));
  mix(std::hash<int>{}(r.wordCount));
  mix(std::hash<std::string>{}(r.evmAddress));
  mix(std::hash<std::string>{}(r.solanaAddress));
  mix(r.backedUp ? 1u : 0u);
  // A fixed value stands for no account, so that an absent account still takes part in the mix. A
  // clash with a real account's hash would only cost a collision, since equality decides.
  mix(r.veskAccount ? std::hash<std::string>{}(*r.veskAccount) : 7u);
  return h;
}
