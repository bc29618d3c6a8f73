/*
 * Builds the wallet's token calls on top of functionCall and writes either kind of action as
 * Borsh. The leading tag byte and the field order in encode are the wire format, which the
 * transaction's hash and signature depend on.
 */
#include "wallet/vesk/VeskAction.h"

#include "wallet/JSON.h"

namespace brisel::wallet {

namespace {

platform::Bytes jsonBytes(const JSON& value) {
  const std::string text = writeJSON(value);
  return platform::Bytes(text.begin(), text.end());
}

}  // namespace

VeskAction VeskAction::ftTransfer(std::string_view receiver, UInt128 amount,
                                  std::optional<std::string> memo) {
  JSON args = JSON::object();
  args["receiver_id"] = std::string(receiver);
  // Sent as decimal text because a 128-bit amount does not fit a JSON number in many readers.
  args["amount"] = decimalString(amount);
  if (memo) args["memo"] = *memo;
  return functionCall("ft_transfer", jsonBytes(args), 30 * tgas, oneYocto);
}

VeskAction VeskAction::storageDeposit(std::string_view account) {
  JSON args = JSON::object();
  args["account_id"] = std::string(account);
  args["registration_only"] = true;
  return functionCall("storage_deposit", jsonBytes(args), 30 * tgas, storageDepositAmount);
}

void VeskAction::encode(Borsh& out) const {
  if (const auto* transfer = std::get_if<Transfer>(&kind)) {
    out.u8(3);
    out.u128(transfer->deposit);
    return;
  }
  // Transfer has returned above, so the variant holds the call here.
  const auto& call = std::get<FunctionCall>(kind);
  out.u8(2);
  out.string(call.method);
  out.vec(call.args);
  out.u64(call.gas);
  out.u128(call.deposit);
}

UInt128 VeskAction::attached() const {
  // Works for both kinds because each has a deposit; a new kind needs one too.
  return std::visit([](const auto& action) { return action.deposit; }, kind);
}

std::uint64_t VeskAction::gas() const {
  const auto* call = std::get_if<FunctionCall>(&kind);
  return call ? call->gas : 0;
}

}  // namespace brisel::wallet
