/*
 * Builds the action list of a VESK send and tests it against the chain. Bad input and client
 * errors throw, while a failed check still returns a plan, with checksOK false and the reason in
 * checksDetail. The actions are settled first because gas, deposits and fee are all summed from
 * them. When several checks fail, the text of the last one stays.
 */
#include "wallet/service/VeskSendPlan.h"

#include "platform/Text.h"
#include "wallet/WalletError.h"
#include "wallet/vesk/VeskAccount.h"

#include <cctype>

namespace brisel::wallet {

namespace {

std::string trimmedLower(std::string_view text) {
  auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return platform::asciiLowercased(text);
}

}  // namespace

std::uint64_t VeskSendPlan::totalGas(const std::vector<VeskAction>& actions) {
  std::uint64_t total = 0;
  for (const auto& action : actions) total += action.gas() != 0 ? action.gas() : kTransferGas;
  return total;
}

VeskSendPlan VeskSendPlan::make(const VeskClient& client, const std::optional<std::string>& sender,
                                std::string_view to, UInt128 value, const std::optional<Token>& token,
                                std::stop_token stop) {
  if (!sender) throw WalletError::blocked(noAccountText);
  VeskSendPlan plan;
  plan.recipient = trimmedLower(to);
  if (!VeskAccount::isValid(plan.recipient)) throw WalletError::invalidAddress(std::string(to));

  plan.checksOK = true;
  plan.checksDetail = checkedText;
  auto fail = [&](std::string detail) {
    plan.checksOK = false;
    plan.checksDetail = std::move(detail);
  };

  if (!token) {
    plan.actions = {VeskAction::transfer(value)};
    plan.transactionReceiver = plan.recipient;
  } else {
    plan.actions = {VeskAction::ftTransfer(plan.recipient, value)};
    plan.transactionReceiver = token->address;
    if (!client.isRegistered(token->address, plan.recipient, stop)) {
      // The registration goes in front so that it comes before the transfer that needs it.
      plan.actions.insert(plan.actions.begin(), VeskAction::storageDeposit(plan.recipient));
    }
    const UInt128 balance = client.ftBalance(token->address, *sender, stop);
    if (balance < value)
      fail("Balance is " + Units::format(balance, token->decimals) + " " + token->symbol + ".");
  }
  UInt128 deposits = 0;
  for (const auto& action : plan.actions) deposits += action.attached();
  // The cast widens before the multiplication: one action at kTransferGas costs 450'000'000'000 *
  // 200'000'000 = 9 * 10^19, more than 64 bits hold.
  const UInt128 gasFee = static_cast<UInt128>(totalGas(plan.actions)) * kGasPrice;

  const auto state = client.account(*sender, stop);
  if (!state) {
    // Without an account there is no balance to compare, so the plan ends here with gas alone as
    // its fee, and the recipient isn't looked up.
    fail(inactiveText);
    plan.networkFee = gasFee;
    return plan;
  }
  const UInt128 available = state->available();
  if (available < deposits + gasFee) {
    fail("Not enough VESK for the amount and fee (have " + Units::format(available, 24, 5) + ").");
  }
  if (!VeskAccount::isImplicit(plan.recipient) && !client.account(plan.recipient, stop)) {
    fail(plan.recipient + (token ? " doesn't exist on VESK."
                                 : " doesn't exist on VESK. Named accounts must be created first."));
  }
  // A native send's deposits include the amount itself, which is no fee and comes off; a token
  // amount is in the token's own units, so nothing is subtracted.
  plan.networkFee = gasFee + (token ? deposits : deposits - value);
  return plan;
}

}  // namespace brisel::wallet
