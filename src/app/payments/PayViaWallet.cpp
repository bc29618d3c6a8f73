/*
 * Turns a payment into a prefilled send, and later recognises that payment when the sheet reports
 * what was sent. payViaWallet() picks the networks, stores the prefill and then opens the page;
 * the callbacks it leaves behind are SendMatcher values holding their own copies, so they don't
 * depend on the caller's strings. Both the expected and the reported amount go through
 * payDecimal(), which lets them be compared as numbers.
 */
#include "app/payments/PayViaWallet.h"

#include "app/appmodel/AppModel.h"
#include "app/kit/AmountText.h"
#include "app/kit/NumberText.h"
#include "app/kit/UserLocale.h"
#include "app/payments/PayAddress.h"
#include "app/wallets/WalletsViewModel.h"
#include "platform/Text.h"

#include <utility>

namespace brisel::app {

std::optional<wallet::Decimal> payDecimal(std::string_view amountText) {
  const std::string mark = decimalSeparator(userLocale());
  // Text that can't be normalised becomes empty, leaving parse() to answer none for it.
  const auto plain = AmountText::normalize(amountText, mark).value_or("");
  return wallet::Decimal::parse(plain);
}

bool SendMatcher::matches(std::string_view recipient, std::string_view amountText,
                          std::string_view symbol) const {
  const std::string_view sent = platform::trimmingWhiteSpace(recipient);
  // Hex addresses may differ in case through their checksum spelling and still be the same
  // account, while in other kinds the case can tell two accounts apart.
  const bool sameRecipient =
      address.starts_with("0x") ? platform::equalsIgnoringAsciiCase(sent, address) : sent == address;
  if (!sameRecipient || symbol != token || !amount) return false;
  const auto sentAmount = payDecimal(amountText);
  return sentAmount && *sentAmount == *amount;
}

void SendMatcher::operator()(const std::string& recipient, const std::string& amountText,
                             const std::string& symbol) const {
  // The action is tested first because calling an empty std::function throws.
  if (action && matches(recipient, amountText, symbol)) action();
}

std::string noRouteText(std::string_view token) {
  return std::string(token) + " can't be sent to that address. Pick another token.";
}

bool payViaWallet(AppModel& model, WalletsViewModel& wallets, std::string_view address,
                  const std::string& amount, const std::string& token, std::function<void()> onSent,
                  platform::Date now, std::optional<std::string> pays) {
  const std::string to(platform::trimmingWhiteSpace(address));
  auto chains = payChains(to, token);
  // Copies the first network out, so moving `chains` into the prefill below can't disturb it.
  const auto chain = chains.empty() ? std::nullopt : std::optional(chains.front());
  if (!chain) {
    model.toast(noRouteText(token));
    return false;
  }
  WalletsViewModel::SendPrefill prefill{
      .address = to,
      .amount = amount,
      .token = token,
      .chain = *chain,
      .label = std::nullopt,
      .onSent = {},
      .made = now,
      .chains = std::move(chains),
  };
  if (onSent) prefill.onSent = SendMatcher{to, token, payDecimal(amount), std::move(onSent)};
  if (pays) {
    prefill.pays = std::move(pays);
    // This matcher has no action: it only answers whether the send is still the one `pays` belongs
    // to, as the user can edit the sheet.
    prefill.paysIf = [matcher = SendMatcher{to, token, payDecimal(amount), {}}](
                         const std::string& recipient, const std::string& amountText,
                         const std::string& symbol) { return matcher.matches(recipient, amountText, symbol); };
  }
  // Stored before the page is opened, so whatever reacts to the opening finds the prefill in
  // place.
  wallets.sendPrefill = std::move(prefill);
  model.open(Route::wallets, std::string("send"));
  return true;
}

}  // namespace brisel::app
