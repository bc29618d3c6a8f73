/*
 * Builds a verdict by collecting blocks, warnings and passed checks as lines of text and then
 * calling decide() on them. The general evaluate checks the daily limit, the assistant's cap and
 * each payee's history; evaluateAgentSend runs it as for a user and adds the cap in its own words;
 * evaluateAgentTrade checks only the margin. They all take the day's figures from today(), which
 * reads the limit and the ledger at that moment, and an unreadable ledger blocks any priced move.
 */
#include "wallet/service/SpendPolicy.h"

#include "platform/DecimalText.h"
#include "wallet/service/ShortAddress.h"

#include <cmath>
#include <cstdio>

namespace brisel::wallet {

namespace {

std::string grouped(const std::string& digits) {
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three: "1234567" gets
    // one with 6 left and one with 3 left, giving 1,234,567. The test on i keeps "123" from
    // starting with a comma. A sign or a point would be counted as a digit, so money removes both
    // first.
    if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// A missing price and a figure that fromDouble refuses both come out as none, so the callers have
// a single no-price case.
std::optional<Decimal> dollars(std::optional<double> usd) {
  if (!usd) return std::nullopt;
  return Decimal::fromDouble(*usd);
}

}  // namespace

SpendPolicy::SpendPolicy(std::shared_ptr<SpendLimit> limit, std::shared_ptr<AddressBook> book,
                         std::shared_ptr<platform::UserDefaults> defaults)
    : limit_(std::move(limit)), book_(std::move(book)), defaults_(std::move(defaults)) {}

Decimal SpendPolicy::agentCapUSD() const {
  if (const auto text = defaults_->string(agentCapKey)) {
    // Both ends are included. A stored 0 is therefore a real cap that stops every positive amount,
    // not a reason to fall back to the default.
    if (const auto cap = Decimal::parse(*text); cap && !cap->isNegative() && *cap <= maxAgentCap) return *cap;
  }
  return defaultAgentCap;
}

// Stored as given; the range is applied on reading, so 2000000 written here reads back as the
// default 100.
void SpendPolicy::setAgentCapUSD(const Decimal& cap) { defaults_->set(agentCapKey, cap.text()); }

std::string SpendPolicy::money(const Decimal& usd) {
  const double value = usd.toDouble();
  // Decided before rounding, so 2.999 counts as not whole and shows as $3.00, while 3 shows as $3.
  const bool whole = std::floor(value) == value;
  const int places = whole ? 0 : 2;
  // The double's shortest decimal digits, rounded once (as the platform's number format does, so
  // 1.005 shows as $1.01).
  std::string text;
  // Works on the magnitude; the sign is put back after the dollar sign, so grouped sees digits
  // only.
  if (const auto shortest = Decimal::fromDouble(std::fabs(value))) {
    text = shortest->rounded(places).text();
  } else {
    text = platform::fixedDecimal(std::fabs(value), places);
  }
  std::string integer = text;
  std::string fraction;
  if (const auto point = text.find('.'); point != std::string::npos) {
    integer = text.substr(0, point);
    fraction = text.substr(point + 1);
  }
  std::string out = "$";
  if (value < 0) out += "-";
  out += grouped(integer);
  if (places > 0) {
    // The decimal's text can have fewer digits than places, or no fraction at all: 12.5 gives "5",
    // which is filled up to "50".
    fraction.resize(static_cast<std::size_t>(places), '0');
    out += "." + fraction;
  }
  return out;
}

SpendPolicy::Today SpendPolicy::today(platform::Date now) const {
  Today t;
  t.limit = limit_->dailyLimitUSD();
  const auto spent = limit_->spentLast24h(now);
  if (!spent) {
    // The flag sets this case apart from a limit that is really used up, as `left` is 0 in both.
    t.ledgerReadable = false;
    t.left = Decimal();
    return t;
  }
  t.left = t.limit - *spent;
  if (t.left.isNegative()) t.left = Decimal();
  return t;
}

PolicyVerdict SpendPolicy::evaluate(std::optional<double> usd, const std::optional<Payee>& payee,
                                    ActionOrigin origin, platform::Date now) const {
  // The span points at the caller's own payee, which outlives the call, so nothing is copied.
  return evaluate(usd, payee ? std::span<const Payee>(&*payee, 1) : std::span<const Payee>(), origin, now);
}

PolicyVerdict SpendPolicy::evaluate(std::optional<double> usd, std::span<const Payee> payees,
                                    ActionOrigin origin, platform::Date now) const {
  PolicyVerdict v;
  // Read once, so that every line of this verdict quotes the same limit and the same amount left.
  const Today t = today(now);
  const auto d = dollars(usd);
  if (!d) {
    // For a user a missing price only warns; for the assistant it also blocks, since neither the
    // limit nor the cap can be checked.
    v.warnings.push_back("No price for this token, so it isn't counted toward your " + money(t.limit) +
                         " daily limit.");
    if (origin == ActionOrigin::agent) {
      v.blocks.push_back("The assistant can't move tokens without a price. Open Swap yourself.");
    }
  } else {
    // Tested before the amount left: with `left` at 0, the next branch would otherwise tell the
    // user the limit was spent.
    if (!t.ledgerReadable) {
      // The cap is still checked after a block here, so the verdict can list several reasons at
      // once.
      v.blocks.push_back(ledgerUnreadableText);
    } else if (t.left < *d) {
      // An amount equal to what is left passes: 80 of 80 shows $0 left today.
      v.blocks.push_back("Over your daily limit: " + money(t.left) + " of " + money(t.limit) +
                         " left today.");
    } else {
      v.passed.push_back("Within daily limit (" + money(t.left - *d) + " left today)");
    }
    if (origin == ActionOrigin::agent) {
      const Decimal cap = agentCapUSD();
      if (cap < *d) {
        v.blocks.push_back("The assistant can prepare up to " + money(cap) +
                           " per move. Open Swap yourself for more.");
      } else {
        v.passed.push_back("Under the assistant's " + money(cap) + " per-move cap");
      }
    }
  }
  if (payees.empty()) {
    v.passed.push_back("Pays out to your own address");
  } else if (origin == ActionOrigin::agent) {
    v.blocks.push_back("The assistant can only send swap output to your own addresses.");
  }
  for (const Payee& payee : payees) {
    const auto entry = book_->entry(payee.address, payee.kind);
    // An address that is in the book but was never paid still counts as a first payment.
    if (entry && entry->payments >= 1) {
      // Beside other payees, "this address" names which one.
      const auto n = entry->payments;
      const std::string who = payees.size() == 1 ? "this address" : shortAddress(payee.address);
      v.passed.push_back("Paid " + who + " " + std::to_string(n) + " time" + (n == 1 ? "" : "s") + " before");
    } else {
      v.warnings.push_back("First payment to " + shortAddress(payee.address) +
                           ". Check it character by character.");
    }
  }
  // Comes last, when every line has been added.
  v.decide();
  return v;
}

PolicyVerdict SpendPolicy::evaluateAgentSend(std::optional<double> usd, const Payee& payee,
                                             platform::Date now) const {
  // Evaluated with the user's origin on purpose: the agent's origin would block every outside
  // payee and point to Swap instead of Send.
  PolicyVerdict v = evaluate(usd, payee, ActionOrigin::user, now);
  const auto d = dollars(usd);
  if (!d) {
    v.blocks.push_back("The assistant can't send tokens without a price. Open Send yourself.");
  } else {
    const Decimal cap = agentCapUSD();
    if (cap < *d) {
      v.blocks.push_back("The assistant can prepare up to " + money(cap) +
                         " per move. Open Send yourself for more.");
    } else {
      v.passed.push_back("Under the assistant's " + money(cap) + " per-move cap");
    }
  }
  // evaluate has already decided, but the cap lines came after that, so the verdict is decided
  // again.
  v.decide();
  return v;
}

PolicyVerdict SpendPolicy::evaluateAgentTrade(double marginUSD, platform::Date now) const {
  static const std::string noMargin = "The trade has no margin to check.";
  PolicyVerdict v;
  const auto d = Decimal::fromDouble(marginUSD);
  if (!d) {
    // Without a usable figure there is nothing to compare, so this ends before the ledger is read.
    v.blocks.push_back(noMargin);
    v.decide();
    return v;
  }
  const Today t = today(now);
  const Decimal cap = agentCapUSD();
  const std::string capText =
      "The assistant can prepare up to " + money(cap) + " of margin per trade. Open Trade yourself for more.";
  // Zero or less has to stop here, as it would otherwise pass the limit and the cap.
  if (marginUSD <= 0) {
    v.blocks.push_back(noMargin);
    if (cap < *d) v.blocks.push_back(capText);
    v.decide();
    return v;
  }
  if (!t.ledgerReadable) {
    v.blocks.push_back(ledgerUnreadableText);
  } else if (t.left < *d) {
    v.blocks.push_back("Over your daily limit: " + money(t.left) + " of " + money(t.limit) + " left today.");
  } else {
    v.passed.push_back("Within daily limit (" + money(t.left - *d) + " left today)");
  }
  if (cap < *d) {
    v.blocks.push_back(capText);
  } else {
    v.passed.push_back("Under the assistant's " + money(cap) + " per-move cap");
    // Parsed from text so that the share is the decimal 0.8, not a double close to it.
    const Decimal share = Decimal::parse("0.8").value();
    // The tighter of the two decides: a cap of 100 warns above 80, but with 90 left today a margin
    // of 75 already warns, as 72 is less. The daily limit isn't required to have passed, so the
    // warning can stand beside its block.
    if (cap * share < *d || t.left * share < *d) {
      v.warnings.push_back("This trade uses " + money(*d) + " of margin, close to your limits (" +
                           money(cap) + " per move, " + money(t.left) + " left today).");
    }
  }
  v.decide();
  return v;
}

}  // namespace brisel::wallet
