/*
 * Converts a tracked swap to JSON and back. toJSON() writes each key that fromJSON() requires, and
 * leaves out optional fields without a value, which fromJSON() then reads as none. Every refusal
 * goes through the same WalletError::badResponse label, so a caller learns that a record is bad
 * but not which field. A key added to one method has to be added to the other, and a new required
 * key makes records saved without it unreadable.
 */
#include "wallet/intents/TrackedSwap.h"

#include "wallet/WalletError.h"
#include "wallet/intents/Drovo.h"

namespace brisel::wallet {

namespace {

const char* const kLabel = "tracked swap";

// Checks only that the key is there. A required key holding null gets through here and is then
// refused by the type check of its reader.
const JSON& required(const JSON& object, const char* key) {
  const JSON* value = member(object, key);
  if (!value) throw WalletError::badResponse(kLabel);
  return *value;
}

std::string text(const JSON& value) {
  if (!value.is_string()) throw WalletError::badResponse(kLabel);
  return value.get<std::string>();
}

platform::Date date(const JSON& value) {
  if (!value.is_number()) throw WalletError::badResponse(kLabel);
  return platform::Date{value.get<double>()};
}

// An optional key: absent (or null) reads as none; a present value must read.
template <class T, class F>
std::optional<T> optional(const JSON& object, const char* key, F read) {
  const JSON* value = member(object, key);
  // For example, "txHash" missing or null gives none, while "txHash": 5 goes to text() and throws,
  // so a damaged value is not mistaken for an absent one.
  if (!value || value->is_null()) return std::nullopt;
  return read(*value);
}

}  // namespace

std::optional<std::string> TrackedSwap::explorer() const { return Drovo::explorer(depositAddress); }

JSON TrackedSwap::toJSON() const {
  JSON out = JSON::object();
  out["depositAddress"] = depositAddress;
  if (depositMemo) out["depositMemo"] = *depositMemo;
  if (walletID) out["walletID"] = walletID->uuidString();
  out["from"] = from;
  out["to"] = to;
  if (fromChainID) out["fromChainID"] = *fromChainID;
  out["toPlaceName"] = toPlaceName;
  // Written as a bare number of seconds, the form date() reads back.
  out["created"] = created.secondsSinceReferenceDate;
  if (deadline) out["deadline"] = deadline->secondsSinceReferenceDate;
  if (txHash) out["txHash"] = *txHash;
  out["status"] = status.rawValue();
  if (delivered) out["delivered"] = *delivered;
  if (refunded) out["refunded"] = *refunded;
  out["external"] = external;
  return out;
}

TrackedSwap TrackedSwap::fromJSON(const JSON& value) {
  if (!value.is_object()) throw WalletError::badResponse(kLabel);
  TrackedSwap swap;
  swap.depositAddress = text(required(value, "depositAddress"));
  swap.depositMemo = optional<std::string>(value, "depositMemo", text);
  // Text that is present but is not a UUID refuses the whole record instead of leaving the swap
  // without a wallet.
  swap.walletID = optional<platform::Uuid>(value, "walletID", [](const JSON& id) {
    const auto parsed = platform::Uuid::parse(text(id));
    if (!parsed) throw WalletError::badResponse(kLabel);
    return *parsed;
  });
  swap.from = text(required(value, "from"));
  swap.to = text(required(value, "to"));
  swap.fromChainID = optional<std::string>(value, "fromChainID", text);
  swap.toPlaceName = text(required(value, "toPlaceName"));
  swap.created = date(required(value, "created"));
  swap.deadline = optional<platform::Date>(value, "deadline", date);
  swap.txHash = optional<std::string>(value, "txHash", text);
  const auto status = IntentsStatus::fromRawValue(text(required(value, "status")));
  // An unknown status is refused rather than replaced by the struct's default, which would show
  // the swap as still waiting for its deposit.
  if (!status) throw WalletError::badResponse(kLabel);
  swap.status = *status;
  swap.delivered = optional<std::string>(value, "delivered", text);
  swap.refunded = optional<std::string>(value, "refunded", text);
  const JSON& external = required(value, "external");
  if (!external.is_boolean()) throw WalletError::badResponse(kLabel);
  swap.external = external.get<bool>();
  return swap;
}

}  // namespace brisel::wallet
