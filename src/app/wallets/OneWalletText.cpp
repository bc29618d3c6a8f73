/*
 * Words the texts of a wallet's page and of its removal dialog from a wallet record or from plain
 * values. The functions keep no state apart from two constant tables, so the same input gives the
 * same text for a given calendar. Dates go through ICU with the calendar's locale and time zone,
 * while the surrounding sentences are fixed English. The removal message takes the most care,
 * since it must tell a known balance from one that is only partly known.
 */
#include "app/wallets/OneWalletText.h"

#include "app/kit/AddressText.h"
#include "app/kit/MoneyFmt.h"
#include "app/wallets/ChainRules.h"
#include "core/text/Names.h"
#include "platform/PlatformWords.h"
#include "platform/Text.h"
#include "wallet/keys/KeyVault.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace brisel::app {

namespace {

std::string device() { return std::string(platform::PlatformWords::thisDevice); }

// Changes only A to Z, whatever the process's locale, and leaves the bytes of multi-byte UTF-8
// characters alone.
std::string lowerASCII(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

// `shown` is the shortened form for display, while the help text spells out the whole address.
// Logos follow the order of `chains`.
OneWalletText::AddressLine line(std::string name, const std::string& address,
                                const std::vector<wallet::Chain>& chains) {
  OneWalletText::AddressLine out{.name = name,
                                 .address = address,
                                 .shown = shortAddr(address),
                                 .help = "Copy " + name + " address: " + address,
                                 .logos = {}};
  for (const auto& chain : chains) out.logos.push_back(chain.logo);
  return out;
}

// Gives empty text when ICU can't make a formatter for the locale. The zone matters as well as the
// locale: a moment near midnight falls on different days in different zones.
std::string abbreviatedDate(platform::Date date, const core::UserCalendar& calendar) {
  const icu::Locale locale(calendar.locale().c_str());
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale));
  if (!format) return {};
  // The formatter takes ownership of the zone, so it must not be deleted here. For an id it
  // doesn't know, ICU returns a zone that behaves like GMT.
  format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(calendar.zone())));
  icu::UnicodeString text;
  // ICU counts in milliseconds since 1970, so 1.5 seconds becomes 1500.
  format->format(static_cast<UDate>(date.unixSeconds() * 1000.0), text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

// Only the part after the name is lowered, so capitals inside a wallet's name aren't touched by
// `lowerASCII`.
std::string OneWalletText::label(const std::string& name, int wordCount) {
  return core::names::inSentence(name) + ", " +
         lowerASCII("Recovery phrase, " + std::to_string(wordCount) + " words");
}

std::string OneWalletText::phraseButton(bool backedUp) {
  return backedUp ? "Recovery phrase" : "Back up words";
}

std::vector<OneWalletText::AddressLine> OneWalletText::addressLines(const wallet::WalletRecord& record) {
  std::vector<AddressLine> out;
  out.push_back(line("EVM", record.evmAddress, evmMainnets()));
  out.push_back(line("Solana", record.solanaAddress, {wallet::Chain::solana()}));
  // Tests whether the account is present, not whether it has text.
  if (record.veskAccount) out.push_back(line("VESK", *record.veskAccount, {wallet::Chain::vesk()}));
  return out;
}

std::string OneWalletText::copiedToast(const std::string& lineName) { return lineName + " address copied"; }

const std::vector<std::pair<std::string, std::string>>& OneWalletText::tabs() {
  static const std::vector<std::pair<std::string, std::string>> table{
      {"tokens", "Tokens"}, {"gas", "Gas"}, {"activity", "Activity"}, {"security", "Security"}};
  return table;
}

// The pairs are in display order. The path labels are also lookup keys: they must match `monoKeys`
// letter for letter, or the page draws those lines in the ordinary face.
std::vector<std::pair<std::string, std::string>> OneWalletText::securityLines(
    const wallet::WalletRecord& record, const core::UserCalendar& calendar) {
  return {{"Keys", "Made and kept on this device"},
          {"Recovery phrase",
           std::to_string(record.wordCount) + " words, " + (record.backedUp ? "backed up" : "not backed up")},
          {"Created", abbreviatedDate(record.created, calendar)},
          {"EVM path", std::string(wallet::KeyVault::evmPath)},
          {"Solana path", std::string(wallet::KeyVault::solanaPath)},
          {"VESK path", std::string(wallet::KeyVault::veskPath)}};
}

const std::vector<std::string>& OneWalletText::monoKeys() {
  static const std::vector<std::string> keys{"EVM path", "Solana path", "VESK path"};
  return keys;
}

// Without a name and with "this computer" as the device, this reads "Remove wallet from this
// computer?".
std::string OneWalletText::removalTitle(const std::optional<std::string>& name) {
  return "Remove " + (name ? core::names::inSentence(*name) : std::string("wallet")) + " from " + device() +
         "?";
}

// Builds an optional opening about the balance, then one of two endings chosen by `backedUp`. With
// everything known and at most 0.01 dollars the opening is empty and the ending stands alone.
std::string OneWalletText::removalMessage(double totalUSD, bool backedUp,
                                          const std::vector<std::string>& unreadNetworks,
                                          const std::vector<std::string>& unpriced) {
  std::string prefix;
  if (!unreadNetworks.empty() || !unpriced.empty()) {
    // What can't be read is named, never counted as nothing: what is known is a floor.
    std::vector<std::string> parts;
    if (!unreadNetworks.empty()) parts.push_back("what it holds on " + platform::listedInSentence(unreadNetworks));
    if (!unpriced.empty()) parts.push_back("the worth of its " + platform::listedInSentence(unpriced));
    // The verb follows the number of parts, not of names: two unread networks are one part and
    // take "is", while an unread network together with an unpriced token makes two and takes
    // "are".
    std::string unknown = platform::listedInSentence(parts) + (parts.size() > 1 ? " are unknown. " : " is unknown. ");
    // With 12.5, Base unread and FOO unpriced: "It holds at least $12.50, but what it holds on
    // Base and the worth of its FOO are unknown. "
    if (totalUSD > 0.01) {
      prefix = "It holds at least " + MoneyFmt::usd(totalUSD, 2) + ", but " + unknown;
    } else {
      // Here the phrase opens the sentence, so its first letter is raised: "what it holds" becomes
      // "What it holds". It is never empty, as at least one part was added.
      unknown[0] = platform::asciiUpper(unknown[0]);
      prefix = std::move(unknown);
    }
  } else if (totalUSD > 0.01) {
    prefix = "It holds " + MoneyFmt::usd(totalUSD, 2) + ". ";
  }
  // Without a backup the message ends here, so the promise that the wallet can be restored is made
  // only for a backed-up one.
  if (!backedUp)
    return prefix +
           "Its words aren't backed up: once removed, this wallet and anything on it can't be recovered.";
  return prefix + "Its keys are deleted from " + device() +
         ". You can restore it any time with its recovery phrase.";
}

std::string OneWalletText::removeButton(const std::string& name) {
  return "Remove " + core::names::inSentence(name);
}
std::string OneWalletText::removedToast(const std::string& name) {
  return core::names::inSentence(name) + " removed";
}
std::string OneWalletText::removeFromDevice() { return "Remove from " + device(); }

}  // namespace brisel::app
