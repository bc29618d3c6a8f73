/*
 * Turns feed rows and the wallet list into plain display text, with no state of its own. One
 * activity row becomes a full set of detail fields, while the history helpers build the caption,
 * count and row labels. Both sides find wallet names through the same lookup, and each chooses its
 * own fallback when the wallet is not in the list.
 */
#include "app/wallets/ActivityDetailText.h"

#include "app/activity/ActivityText.h"
#include "app/kit/AddressText.h"
#include "core/text/Names.h"
#include "wallet/Chain.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace brisel::app {

namespace {

// Compares ids as text and returns nullopt, not "", for an unknown id, so callers can tell a
// missing wallet from a name.
std::optional<std::string> walletName(const std::vector<WalletAccount>& wallets, const std::string& id) {
  for (const auto& w : wallets) {
    if (w.record.id.uuidString() == id) return core::names::inSentence(w.record.name);
  }
  return std::nullopt;
}

std::string mediumDateShortTime(platform::Date date, const UserCalendar& calendar) {
  const icu::Locale locale(calendar.locale().c_str());
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, locale));
  if (!format) return {};
  // The format takes ownership of the zone, so it is not deleted here.
  format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(calendar.zone())));
  icu::UnicodeString text;
  // ICU counts milliseconds: 1.5 seconds becomes 1500.
  format->format(static_cast<UDate>(date.unixSeconds() * 1000.0), text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string ActivityDetailText::shortHash(const std::string& hash) { return shortAddr(hash); }

ActivityDetailText ActivityDetailText::of(const ActivityItem& item, const std::vector<WalletAccount>& wallets,
                                          const UserCalendar& calendar) {
  ActivityDetailText out;
  out.title = item.what;
  out.subtitle = item.detail;
  const auto amount = item.amountText();
  out.headline = amount.empty() ? item.symbol : amount;
  out.status = item.status;
  // The match is exact, so "confirmed" in lower case would give 0.
  out.statusTone = item.status == "Confirmed" ? 1 : item.status == "Failed" ? -1 : 0;
  const auto* chain = wallet::Chain::withId(item.chainID);
  // A chain id the table does not know is shown as it stands.
  out.lines.emplace_back("Network", chain ? chain->name : item.chainID);
  // The line stays, with an empty value, when the wallet is not in the list.
  out.lines.emplace_back("Wallet", walletName(wallets, item.walletID).value_or(""));
  out.lines.emplace_back("When", mediumDateShortTime(item.date, calendar));
  if (item.tx) {
    out.lines.emplace_back("Tx", shortHash(*item.tx));
    out.hash = item.tx;
  }
  out.link = ActivityText::openableLink(item);
  return out;
}

std::string HistoryText::subtitle(const std::vector<WalletAccount>& wallets,
                                  const std::optional<std::string>& walletID) {
  if (!walletID) return "All wallets";
  return walletName(wallets, *walletID).value_or("All wallets");
}

std::string HistoryText::count(std::size_t shown) {
  return shown == 0 ? "" : std::to_string(shown) + " recent";
}

std::optional<std::string> HistoryText::label(const std::vector<WalletAccount>& wallets,
                                              const std::optional<std::string>& walletID,
                                              const ActivityItem& item) {
  // In a one-wallet view the label would repeat the same name on each row.
  if (walletID) return std::nullopt;
  return walletName(wallets, item.walletID);
}

}  // namespace brisel::app
