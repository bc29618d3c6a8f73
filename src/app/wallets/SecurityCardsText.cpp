/*
 * Words the security tab's two cards from the values passed in; nothing here reads a wallet, a
 * policy or the keyring. The spending half subtracts, compares and formats decimals, and the
 * partner key half picks sentences from two flags. The preset list is the one stored object.
 */
#include "app/wallets/SecurityCardsText.h"

#include "platform/PlatformWords.h"

namespace brisel::app {

using wallet::Decimal;

std::string SpendPolicyText::note() {
  return "VESK Intents swaps are priced with Drovo's live token prices and counted toward the daily limit; "
         "plain "
         "sends count stablecoins. The assistant can only prepare. You approve every move with " +
         std::string(platform::PlatformWords::approvalWord) + ".";
}

std::string SpendPolicyText::dollars(const Decimal& usd) { return "$" + usd.text(); }

Decimal SpendPolicyText::leftToday(const Decimal& limit, const std::optional<Decimal>& spent) {
  if (!spent) return Decimal(0);
  // With a limit of 100 and 130 spent the difference is -30, which is shown as 0.
  const Decimal left = limit - *spent;
  return left.isNegative() ? Decimal(0) : left;
}

SpendPolicyText::Lines SpendPolicyText::lines(const Decimal& limit, const Decimal& left, const Decimal& cap,
                                              bool aboveMax) {
  return {{"Daily limit", dollars(limit) + (aboveMax ? aboveMaxNote : "")},
          {"Left today", dollars(left)},
          {"Assistant, per move", "up to " + dollars(cap)},
          {"Assistant pays out to", "Your own addresses only"},
          {"New address", "Warned before Approve"}};
}

const std::vector<Decimal>& SpendPolicyText::presets() {
  // Built on the first call and kept until exit, so the returned reference stays valid.
  static const std::vector<Decimal> values{Decimal(25), Decimal(100), Decimal(250)};
  return values;
}

SpendPolicyText::Change SpendPolicyText::judge(const Decimal& stored, const Decimal& chosen) {
  // With 100 stored, 25 is lower, 100 is same and 250 is raise.
  if (chosen == stored) return Change::same;
  return chosen < stored ? Change::lower : Change::raise;
}

std::string SpendPolicyText::raiseReason(const Decimal& cap) {
  return "Raise the assistant's cap to " + dollars(cap);
}

std::string SpendPolicyText::notConfirmedToast(const Decimal& cap) {
  return "Not confirmed, so the cap stays " + dollars(cap);
}

std::string PartnerKeyText::refusedSave() {
  return "The " + std::string(platform::PlatformWords::keyring) + " didn't take the key, so nothing changed.";
}

std::string PartnerKeyText::refusedRemove() {
  return "The " + std::string(platform::PlatformWords::keyring) + " didn't remove the key, so it stays set.";
}

PartnerKeyText::Lines PartnerKeyText::lines(bool saved, bool builtIn) {
  // A saved key wins over the built-in one in the second line; either of them makes confidential
  // swaps available.
  return {{"Swaps and bridges", "Drovo Swap API"},
          {"Partner key", saved ? "Set" : builtIn ? "Brisel's, built in" : "Not set, 0.2% API fee"},
          {"Confidential swaps", saved || builtIn ? "Available" : "Need a partner key"}};
}

std::string PartnerKeyText::placeholder(bool saved) {
  return saved ? "Replace partner key" : "Paste a Drovo partner key";
}

std::string PartnerKeyText::buttonTitle(bool typedEmpty, bool saved) {
  // Typed text means Save even over a stored key. Remove needs an empty field and a saved key;
  // with neither, the title is Save and buttonEnabled() turns the button off.
  if (!typedEmpty) return "Save";
  return saved ? "Remove" : "Save";
}

}  // namespace brisel::app
