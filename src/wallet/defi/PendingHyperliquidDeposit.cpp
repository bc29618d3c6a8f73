/*
 * Keeps the halfway state of two-leg deposits in one JSON object of the settings and decides what
 * that state means. The public methods of the store take the lock, read the whole object through
 * stored() and, when they change something, hand it back to write(). The lock spans both steps,
 * since two overlapping changes would otherwise lose one wallet's record. Apart from the store,
 * landed() compares a balance with a record, and nothingMoved() sorts the errors of the first leg.
 */
#include "wallet/defi/PendingHyperliquidDeposit.h"

#include "platform/AtomicFile.h"
#include "wallet/WalletError.h"

#include <stdexcept>

namespace brisel::wallet {

namespace {

// Reads a whole number of base units made of plain digits. A sign, a space or a decimal point
// gives none, and so does empty text, which the digit loop alone would let through.
std::optional<UInt128> integer(const std::string& text) {
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  try {
    return Units::parse(text, 0);
  } catch (const WalletError&) {
    return std::nullopt;  // 39 digits or more
  }
}

}  // namespace

std::optional<UInt128> PendingHyperliquidDeposit::landed(UInt128 balance) const {
  const auto base = integer(baseline);
  const auto least = integer(floor);
  if (!base || !least) return std::nullopt;
  // The first test keeps the unsigned subtraction from wrapping and refuses an unchanged balance
  // even when the floor is 0. With baseline 1000000 and floor 900000, a balance of 1900000 gives
  // 900000, while 1899999 gives none.
  if (balance <= *base || balance - *base < *least) return std::nullopt;
  return balance - *base;
}

bool PendingHyperliquidDeposit::nothingMoved(const std::exception_ptr& error) {
  // Rethrowing a null pointer is undefined, so it is answered before the try.
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const WalletError& e) {
    // The kinds are listed without a default, so a new kind gets false from the line after the
    // switch until it is placed here. Put a kind in the true group only if no transaction can have
    // gone out when it is thrown.
    switch (e.kind()) {
      case WalletError::Kind::invalidAddress:
      case WalletError::Kind::invalidAmount:
      case WalletError::Kind::simulationFailed:
      case WalletError::Kind::blocked:
      case WalletError::Kind::insufficientFunds:
      case WalletError::Kind::vault:
      case WalletError::Kind::invalidKey:
      case WalletError::Kind::unknownToken:
      case WalletError::Kind::cancelled:
        return true;
      case WalletError::Kind::nameNotFound:
      case WalletError::Kind::rpc:
      case WalletError::Kind::badResponse:
      case WalletError::Kind::pending:
      case WalletError::Kind::invalidMnemonic:
      case WalletError::Kind::timeout:
        return false;
    }
    return false;
  } catch (...) {
    return false;
  }
}

void to_json(nlohmann::json& j, const PendingHyperliquidDeposit& record) {
  j = nlohmann::json{{"walletID", record.walletID.uuidString()},
                     {"amount", record.amount},
                     {"baseline", record.baseline},
                     {"floor", record.floor},
                     {"created", record.created.secondsSinceReferenceDate}};
}

// Throws on a missing member or a wrong type, and the callers in this file catch that for each
// record. The amounts are only checked to be text here; load() tests whether the baseline and
// floor are numbers.
void from_json(const nlohmann::json& j, PendingHyperliquidDeposit& record) {
  if (!j.is_object()) throw std::invalid_argument("a pending deposit is an object");
  const auto id = platform::Uuid::parse(j.at("walletID").get<std::string>());
  if (!id) throw std::invalid_argument("a pending deposit's wallet id is a UUID");
  const auto& created = j.at("created");
  if (!created.is_number()) throw std::invalid_argument("a pending deposit's date is a number");
  record.walletID = *id;
  record.amount = j.at("amount").get<std::string>();
  record.baseline = j.at("baseline").get<std::string>();
  record.floor = j.at("floor").get<std::string>();
  record.created = platform::Date{created.get<double>()};
}

PendingHyperliquidDeposits::PendingHyperliquidDeposits(std::shared_ptr<platform::UserDefaults> defaults,
                                                       std::function<platform::Date()> now)
    : defaults_(std::move(defaults)), now_(std::move(now)) {}

// Gives a copy, so edits to it reach the settings only through write(). The caller must already
// hold `lock_`, which is not recursive.
nlohmann::json PendingHyperliquidDeposits::stored() const {
  auto value = defaults_->value(key);
  if (!value || !value->is_object()) return nlohmann::json::object();
  return std::move(*value);
}

bool PendingHyperliquidDeposits::write(const nlohmann::json& map) {
  try {
    defaults_->set(key, map);
    return true;
  } catch (const platform::FileError&) {
    return false;  // the stored value stays as it was
  }
}

std::optional<PendingHyperliquidDeposit> PendingHyperliquidDeposits::load(const platform::Uuid& walletID) {
  std::lock_guard hold(lock_);
  auto map = stored();
  const auto entry = map.find(walletID.uuidString());
  if (entry == map.end()) return std::nullopt;
  PendingHyperliquidDeposit record;
  try {
    record = entry->get<PendingHyperliquidDeposit>();
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!integer(record.baseline) || !integer(record.floor)) return std::nullopt;
  // The age test comes after the record has been read, so a record that doesn't read is never
  // erased here, however old.
  if (now_().secondsSince(record.created) >= PendingHyperliquidDeposit::lifetimeSeconds) {
    map.erase(entry);
    // The result can be ignored: if the write fails, the old record stays stored, and the next
    // load finds it expired again.
    write(map);
    return std::nullopt;
  }
  return record;
}

std::map<std::string, PendingHyperliquidDeposit> PendingHyperliquidDeposits::all() const {
  std::lock_guard hold(lock_);
  std::map<std::string, PendingHyperliquidDeposit> out;
  // Held in a named variable because items() only refers to the object; looping over
  // stored().items() would leave it pointing at a destroyed temporary.
  const nlohmann::json map = stored();
  for (const auto& [id, value] : map.items()) {
    try {
      // Neither the age nor the digits of the baseline and floor are tested here, so a record
      // load() would withhold can still be listed.
      out.emplace(id, value.get<PendingHyperliquidDeposit>());
    } catch (const std::exception&) {}
  }
  return out;
}

bool PendingHyperliquidDeposits::save(const PendingHyperliquidDeposit& record) {
  std::lock_guard hold(lock_);
  auto map = stored();
  map[record.walletID.uuidString()] = record;
  return write(map);
}

bool PendingHyperliquidDeposits::remove(const platform::Uuid& walletID) {
  std::lock_guard hold(lock_);
  auto map = stored();
  // Nothing to erase already is the wanted state, so it counts as success without touching the
  // settings.
  if (map.erase(walletID.uuidString()) == 0) return true;
  return write(map);
}

}  // namespace brisel::wallet
