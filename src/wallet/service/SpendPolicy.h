#pragma once

// Judges every outflow the app prepares, valued in US dollars, against the daily limit, the
// assistant's per-move cap and the payee's history, before a review card is shown. It holds no state:
// each evaluation reads the limit, the ledger, the address book and the cap as they are then. It never
// writes the books; the send paths record a spend after the broadcast.
//
// Three entry points: evaluate for swaps, bridges, deposits and other outflows; evaluateAgentSend for
// a plain send the assistant prepares; evaluateAgentTrade for a leveraged trade, judged by its margin.

#include "platform/Date.h"
#include "platform/UserDefaults.h"
#include "wallet/Chain.h"
#include "wallet/service/AddressBook.h"
#include "wallet/service/Decimal.h"
#include "wallet/service/PolicyVerdict.h"
#include "wallet/service/SpendLimit.h"

#include <memory>
#include <optional>
#include <span>
#include <string>

namespace brisel::wallet {

class SpendPolicy {
 public:
  // An outside recipient.
  struct Payee {
    std::string address;
    ChainKind kind = ChainKind::evm;
  };

  static constexpr const char* agentCapKey = "brisel.policy.agentCapUSD";
  static inline const Decimal defaultAgentCap{100};
  // The largest cap a stored text may give; far beyond any daily limit the settings offer.
  static inline const Decimal maxAgentCap{1'000'000};

  SpendPolicy(std::shared_ptr<SpendLimit> limit, std::shared_ptr<AddressBook> book,
              std::shared_ptr<platform::UserDefaults> defaults);

  // The spend ledger the policy reads; money moves book their spend there once they went out.
  const std::shared_ptr<SpendLimit>& limit() const { return limit_; }

  // The stored cap, or 100 when none is stored or its text is not a plain decimal from 0 to
  // maxAgentCap (a negative or huge cap written by hand into the settings is no cap of the user's).
  // Written as plain text.
  Decimal agentCapUSD() const;
  void setAgentCapUSD(const Decimal& cap);

  // `usd` is none when the token has no price (an infinite or undefined figure counts as none);
  // `payee` none means the output goes to the user's own wallet.
  PolicyVerdict evaluate(std::optional<double> usd, const std::optional<Payee>& payee, ActionOrigin origin,
                         platform::Date now) const;
  // The same for one outflow that pays several recipients (a batch a site sends as one transaction):
  // `usd` is their total, judged once, and every payee gets the checks a single one would. No payees
  // means it all goes to the user's own wallet. The caller gives each payee once.
  PolicyVerdict evaluate(std::optional<double> usd, std::span<const Payee> payees, ActionOrigin origin,
                         platform::Date now) const;
  PolicyVerdict evaluateAgentSend(std::optional<double> usd, const Payee& payee, platform::Date now) const;
  PolicyVerdict evaluateAgentTrade(double marginUSD, platform::Date now) const;

  // A dollar figure: "$", US grouping, no fraction for whole amounts and exactly two otherwise
  // (rounded to the closest cent, halves away from zero); a leading "-" on the number for negatives
  // ("$1,250", "$12.50", "$-3").
  static std::string money(const Decimal& usd);

  // Shown, and blocking, when the spend ledger cannot be read: the limit then counts as reached.
  static constexpr const char* ledgerUnreadableText =
      "Your spending record couldn't be read, so your daily limit counts as reached for now.";

 private:
  struct Today {
    Decimal limit;
    Decimal left;
    bool ledgerReadable = true;
  };
  Today today(platform::Date now) const;

  std::shared_ptr<SpendLimit> limit_;
  std::shared_ptr<AddressBook> book_;
  std::shared_ptr<platform::UserDefaults> defaults_;
};

}  // namespace brisel::wallet
