/*
 * Turns a request to buy or sell a token into one Jupiter swap on Solana. The two entry points
 * check the amount and the balances on the main thread and fill a shared Trade, a worker fetches
 * its quote, and review prices it, applies the limits and hands an approval to the sheet. Once
 * approved, perform runs on the sheet's worker: it records the swap, executes it and sends the
 * result back to the main thread for booking. Each stage fills Trade fields that the next one
 * reads, so the order matters. Jobs that may run late hold a weak pointer to life_ and do nothing
 * once it has expired.
 */
#include "app/spot/TradeBuy.h"

#include "app/kit/FailureText.h"
#include "app/kit/MoneyFmt.h"
#include "app/kit/TradeAmount.h"
#include "app/kit/TradeFormat.h"
#include "app/kit/UserLocale.h"
#include "platform/DecimalText.h"
#include "platform/PlatformWords.h"
#include "platform/TaskStop.h"
#include "wallet/Chain.h"
#include "wallet/WalletError.h"
#include "wallet/market/MarketHTTP.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace brisel::app {

namespace Jup = wallet::Jupiter;

// One trade from its checks to its records.
struct TradeBuy::Trade {
  bool sell = false;
  Jup::Token pay;    // what leaves the wallet
  Jup::Token get;    // what comes in
  Jup::Token token;  // the token bought or sold
  // Base units of `pay`, the exact input the quote is asked for.
  std::uint64_t units = 0;
  double usd = 0;  // a buy's value, known before the quote
  int percent = 100;
  std::optional<wallet::TokenCheck> check;
  // A snapshot from the start of the trade: the later steps use this wallet and owner even if the
  // first wallet changes meanwhile.
  Funds funds;
  platform::Uuid review = platform::Uuid::random();  // names its spend and its pending-book entry
  std::optional<Jup::Quote> quote;
  // Both are read from the quote in review, with at most six decimals, and are 0 until then.
  double outTokens = 0, inTokens = 0;
  std::vector<std::string> warnings;
  wallet::PolicyVerdict verdict;
};

// work_ is built from the members, not from `s`, whose functions have been moved out by then. That
// relies on work_ being declared after execute_ and now_ in the class.
TradeBuy::TradeBuy(Services s)
    : main_(s.main),
      toasts_(s.toasts),
      tokens_(s.tokens),
      holdings_(s.holdings),
      ledger_(s.ledger),
      funds_(std::move(s.funds)),
      walletSOLPrice_(std::move(s.walletSOLPrice)),
      policy_(std::move(s.policy)),
      approve_(std::move(s.approve)),
      fund_(std::move(s.fund)),
      quote_(std::move(s.quote)),
      execute_(std::move(s.execute)),
      now_(s.now ? std::move(s.now) : platform::Date::now),
      locale_(std::move(s.locale)),
      work_(std::make_shared<const Work>(
          Work{main_, ledger_.handle(), holdings_.waitingTrades(), execute_, now_, holdings_.reads()})) {}

// The quote workers hold a plain `this`, so they must have finished before any member goes. The
// wait lasts as long as a running quote takes to notice the stop.
TradeBuy::~TradeBuy() {
  tasks_.requestStop();
  tasks_.wait();
}

// With no price, a buy paid in SOL and a sale for SOL both end, since neither can be given a
// dollar value for the spending policy.
std::optional<double> TradeBuy::solPrice() const {
  if (walletSOLPrice_) {
    if (const auto price = walletSOLPrice_(); price && *price > 0) return price;
  }
  for (const auto& row : tokens_.rows()) {
    if (row.id == Jup::solMint && row.price > 0) return row.price;
  }
  return std::nullopt;
}

// Rounds down and treats a negative percent as 0. For 1,234 at 25 percent: 12 × 25 = 300, plus 34
// × 25 ÷ 100 = 8, gives 308.
wallet::UInt128 TradeBuy::share(wallet::UInt128 amount, int percent) {
  if (percent >= 100) return amount;
  const auto p = static_cast<wallet::UInt128>(percent < 0 ? 0 : percent);
  // amount × p ÷ 100 without the product: each part stays below the amount.
  return amount / 100 * p + amount % 100 * p / 100;
}

std::string TradeBuy::shortMint(std::string_view mint) {
  if (mint.size() < 13) return std::string(mint);
  return std::string(mint.substr(0, 4)) + "\u2026" + std::string(mint.substr(mint.size() - 4));
}

// 50 gives "0.5". 100 gives "1" from to_chars, so ".0" is added; text with an exponent is left as
// it is.
std::string TradeBuy::slippagePct(int bps) {
  char text[64];
  const double pct = bps / 100.0;
  const auto end = std::to_chars(text, text + sizeof text, pct).ptr;
  std::string out(text, end);
  if (out.find('.') == std::string::npos && out.find('e') == std::string::npos) out += ".0";
  return out;
}

// Any `digits` other than 1 gives two decimals.
std::string TradeBuy::fixed(double value, int digits) {
  return platform::fixedDecimal(value, digits == 1 ? 1 : 2);
}

double TradeBuy::tokens(wallet::UInt128 amount, int decimals, std::optional<int> maxFraction) {
  return wallet::MarketHTTP::decimal(wallet::Units::format(amount, decimals, maxFraction)).value_or(0);
}

// MARK: - Buying

void TradeBuy::buyOnSolana(const Jup::Token& token, bool payUSDC, double amount,
                           const std::optional<std::string>& exact,
                           const std::optional<wallet::TokenCheck>& check) {
  // One locale serves both the dollar texts of a refusal and the reading of the typed amount.
  const std::string place = locale_ ? locale_() : userLocale();
  const auto compact = [place](double v) { return tradeCompactUSD(v, place); };
  if (check) {
    if (auto refusal = check->refusal(compact)) return error(*refusal);
  }
  // An unverified token needs a check that didn't refuse it. It may then go on, and the review
  // warns about it.
  if (!token.verified && !check)
    return error("Brisel couldn't check " + token.symbol + ", so it won't buy it. Search for it again.");
  // A missing wallet, or one without a Solana address, opens the funding sheet instead of showing
  // a toast.
  const auto funds = funds_ ? funds_() : std::nullopt;
  if (!funds || funds->owner.empty()) {
    if (fund_) fund_(FundGoal::wallet);
    return;
  }
  const Jup::Token& pay = payUSDC ? Jup::usdc() : Jup::sol();
  std::optional<std::uint64_t> units;
  // Typed text is turned into base units directly, without passing through a double, so its digits
  // aren't rounded on the way.
  if (exact) {
    units = TradeAmount::baseUnits(*exact, pay.decimals, place);
    if (!units)
      return guessed("Check the amount: up to " + std::to_string(pay.decimals) + " decimals for " +
                     pay.symbol);
  } else {
    units = TradeAmount::baseUnits(amount, pay.decimals);
    if (!units) return guessed("Enter an amount to pay");
  }
  // Worked back from the base units, so the balance checks and the dollar value follow what will
  // really be paid.
  const double whole = static_cast<double>(*units) / std::pow(10.0, pay.decimals);
  double usd = 0;
  if (!payUSDC) {
    // With 0.5 SOL held, only 0.49 may be spent, so 0.495 is refused.
    if (funds->sol - solReserve < whole)
      return guessed("Keep about " + TradeAmount::text(solReserve, 2) +
                     " SOL for fees. Try a smaller amount.");
    const auto price = solPrice();
    if (!price) return guessed(noPrice);
    // 0.25 SOL at $160 counts as $40 toward the policy.
    usd = whole * *price;
  } else {
    // Paying the whole USDC balance is allowed. The SOL check comes second, so a user short of
    // USDC isn't first sent to add SOL.
    if (whole > funds->usdc) return guessed("Not enough USDC on Solana");
    if (funds->sol < solForUSDC) {
      guessed("Add a little SOL on Solana first. It pays the network fee.");
      if (fund_) fund_(FundGoal::token(wallet::Chain::solana().id, "SOL"));
      return;
    }
    // USDC is counted at one dollar each.
    usd = whole;
  }
  // The Trade holds copies because it outlives this call and the caller's references.
  auto trade = std::make_shared<Trade>();
  trade->pay = pay;
  trade->get = token;
  trade->token = token;
  trade->units = *units;
  trade->usd = usd;
  trade->check = check;
  trade->funds = *funds;
  quoteAndReview(std::move(trade));
}

// MARK: - Selling

void TradeBuy::sellOnSolana(const SolanaHoldings::Holding& given, int percent, bool toUSDC) {
  const auto funds = funds_ ? funds_() : std::nullopt;
  if (!funds || funds->owner.empty()) {
    if (fund_) fund_(FundGoal::wallet);
    return;
  }
  // The model's present row wins over the one passed in, whose balance may be out of date. It is
  // copied, so nothing below depends on a pointer into the model.
  const auto* current = holdings_.holding(given.id);
  const SolanaHoldings::Holding holding = current ? *current : given;
  if (percent != 25 && percent != 50 && percent != 100) return;
  if (holding.frozen) return error(frozenText);
  if (holding.id == Jup::solMint) return toasts_.show(wrappedText, Toasts::Kind::info);
  const wallet::UInt128 amount = share(holding.amount, percent);
  // Rounding down can leave nothing: 25 percent of 3 base units is 0.
  if (amount == 0)
    return toasts_.show("That's too little " + holding.symbol + " to sell", Toasts::Kind::info);
  // Holdings are counted in 128 bits but a quote takes 64, so a larger share is refused here
  // rather than cut short by the cast below.
  if (amount > std::numeric_limits<std::uint64_t>::max())
    return error("That's more " + holding.symbol + " than one swap can sell. Try 25%.");
  // USDC can't be sold for itself, so selling it gives SOL whatever `toUSDC` says.
  const bool usdcOut = toUSDC && holding.id != Jup::usdcMint;
  // The network fee is paid in SOL even when the token sold is something else.
  if (funds->sol < solToSell) {
    guessed("Keep about " + TradeAmount::text(solToSell, 2) + " SOL on Solana for fees. Add a little first.");
    if (fund_) fund_(FundGoal::token(wallet::Chain::solana().id, "SOL"));
    return;
  }
  toasts_.show(quotingText, Toasts::Kind::progress);
  auto trade = std::make_shared<Trade>();
  trade->sell = true;
  trade->token = Jup::Token{holding.id, holding.symbol, holding.name, static_cast<int>(holding.decimals),
                            holding.verified};
  // A sale pays with the token itself; its dollar value stays 0 until review knows what comes in.
  trade->pay = trade->token;
  trade->get = usdcOut ? Jup::usdc() : Jup::sol();
  trade->units = static_cast<std::uint64_t>(amount);
  trade->percent = percent;
  trade->funds = *funds;
  quoteAndReview(std::move(trade));
}

// MARK: - Quote and review

void TradeBuy::quoteAndReview(std::shared_ptr<Trade> trade) {
  // The worker may use `this` because the destructor waits for it. The job it posts can run after
  // that wait, so the job checks `life` first.
  tasks_.spawn([this, trade, life = std::weak_ptr<int>(life_)](std::stop_token stop) {
    std::optional<Jup::Quote> quote;
    std::string failure;
    try {
      // A missing quoter takes the same way out as a failed quote: the exception becomes text,
      // shown later on the main thread.
      if (!quote_) throw std::runtime_error("Quotes aren't available here.");
      quote = quote_(trade->pay, trade->get, trade->units, slippageBps, stop);
    } catch (const std::exception& e) {
      failure = failureText(e, "spot");
    }
    // After a stop the object is on its way out, so neither a quote nor an error is posted.
    if (stop.stop_requested()) return;
    main_.post([this, life, trade, quote = std::move(quote), failure = std::move(failure)] {
      if (life.expired()) return;
      if (!quote) return error(failure);
      trade->quote = quote;
      review(trade);
    });
  });
}

// Needs trade->quote to be set. Values a sale, then applies the policy, then the price impact;
// each refusal ends the trade before the approval sheet is asked for.
void TradeBuy::review(std::shared_ptr<Trade> trade) {
  const auto& quote = *trade->quote;
  trade->outTokens = tokens(quote.outAmount, quote.output.decimals, 6);
  trade->inTokens = tokens(quote.inAmount, quote.input.decimals, 6);
  // A sale is worth what comes in: USDC at face value, SOL at its price, so 2 SOL at $150 is $300.
  // A buy was valued before its quote.
  if (trade->sell) {
    if (trade->get.mint == Jup::usdcMint) {
      trade->usd = trade->outTokens;
    } else {
      const auto price = solPrice();
      if (!price) return guessed(noPrice);
      trade->usd = trade->outTokens * *price;
    }
  }
  // Without a policy there is no limit to check against, so the trade is refused rather than let
  // through.
  const auto policy = policy_ ? policy_() : std::nullopt;
  if (!policy) return error("The wallet couldn't be opened.");
  trade->verdict = policy->evaluate(trade->usd, std::nullopt, wallet::ActionOrigin::user, now_());
  // Only a block stops here. Any other decision goes on, with its warnings added to the review.
  if (trade->verdict.decision == wallet::PolicyVerdict::Decision::block)
    return error(trade->verdict.blocks.empty() ? std::string(blockedText) : trade->verdict.blocks.front());
  // The quote gives the impact as a fraction: 0.051 becomes 5.1 percent, which warns. Exactly 15
  // still only warns, and exactly 5 says nothing.
  const double pct = quote.priceImpactPct * 100;
  if (pct > impactRefused)
    return guessed("Price impact is " + fixed(pct, 1) + "%, so Brisel won't send it. " +
                   (trade->sell ? "Try selling less." : "Try a smaller amount."));
  // Worded here but added last, so the review lists token warnings, then policy warnings, then the
  // impact.
  std::optional<std::string> impact;
  if (pct > impactWarned)
    impact = "Price impact is " + fixed(pct, 1) + "%. You get noticeably less than the market price.";

  const auto& t = trade->token;
  auto& warnings = trade->warnings;
  if (!trade->sell) {
    if (!t.verified)
      warnings.push_back(t.symbol +
                         " is NOT on Jupiter's verified list. Anyone can make a token with this name. Check "
                         "its full mint is the one you mean: " +
                         t.mint);
    if (trade->check) {
      const std::string place = locale_ ? locale_() : userLocale();
      for (auto& w :
           trade->check->warnings([place](double v) { return tradeCompactUSD(v, place); }, now_())) {
        // For an unverified token the line above already says this with the full mint. The match
        // is on the opening words, so it must follow the wording TokenCheck uses.
        if (!w.starts_with("Not on Jupiter's verified list")) warnings.push_back(std::move(w));
      }
    }
  } else if (!t.verified) {
    warnings.push_back(t.symbol + " isn't on Jupiter's verified list. Mint " + t.mint + ".");
  }
  warnings.insert(warnings.end(), trade->verdict.warnings.begin(), trade->verdict.warnings.end());
  if (impact) warnings.push_back(*impact);
  // Nothing has been sent yet: the approval only carries the operation that would do it.
  if (approve_) approve_(approval(trade));
}

// Each inner vector is a label and its value. The traded token is named from the review, and the
// other side of the swap from the quote.
std::vector<std::vector<std::string>> TradeBuy::lines(const Review& r) {
  const auto& q = r.quote;
  const std::string in = q.inFormatted(), out = q.outFormatted();
  std::vector<std::vector<std::string>> lines;
  if (r.sell) {
    lines.push_back(
        {"You sell", in + " " + r.token.symbol + " (" +
                         (r.percent == 100 ? std::string("all of it") : std::to_string(r.percent) + "%") +
                         ")"});
    lines.push_back({"You get, about", out + " " + q.output.symbol + " on Solana"});
  } else {
    lines.push_back({"You pay", in + " " + q.input.symbol + " on Solana"});
    lines.push_back({"You get, about", out + " " + r.token.symbol});
  }
  lines.push_back({"Price impact", fixed(q.priceImpactPct * 100, 2) + "%"});
  lines.push_back({"Slippage", "up to " + slippagePct(q.slippageBps) + "%"});
  std::string route = "Jupiter";
  // At most two steps of the route are named, as in "Jupiter via A, B"; further ones are left out.
  if (!q.route.empty()) {
    route += " via " + q.route[0];
    if (q.route.size() > 1) route += ", " + q.route[1];
  }
  lines.push_back({"Route", route});
  lines.push_back({"Token", r.token.name + (r.token.verified ? ", verified on Jupiter" : ", not verified")});
  // Shortened here; the warning for an unverified token carries the mint in full.
  lines.push_back({"Mint", shortMint(r.token.mint)});
  return lines;
}

// The policy's own passed checks come last, after the fixed lines.
std::vector<std::string> TradeBuy::checks(const Review& r) {
  std::vector<std::string> out;
  if (r.token.verified) out.push_back("Token is on Jupiter's verified list");
  out.push_back("Brisel tests Jupiter's transaction on Solana before it's signed");
  out.push_back("Signed on " + std::string(platform::PlatformWords::thisDevice) + " with your wallet's key");
  out.insert(out.end(), r.verdict.passed.begin(), r.verdict.passed.end());
  return out;
}

core::Approval TradeBuy::approval(std::shared_ptr<Trade> trade) {
  // The values follow the order of Review's fields, so a field added or moved there must be
  // matched here.
  const Review r{trade->sell,    *trade->quote,   trade->token,  trade->usd,
                 trade->percent, trade->warnings, trade->verdict};
  const std::string& sym = trade->token.symbol;
  // The sheet runs the operation on its worker and may hold it past this object: the worker part
  // uses only copies, and what it hands back runs on the main thread while this object lives.
  core::Approval::Operation perform = [this, work = work_, trade,
                                       life = std::weak_ptr<int>(life_)]() -> std::string {
    // `life` is tested on the main thread, where this object also lives, so it can't go between
    // the test and the job. Work::main is a reference, so the executor must outlive any operation
    // still held.
    return TradeBuy::perform(*work, trade, [this, work, life](std::function<void(TradeBuy&)> job) {
      work->main.post([this, life, job = std::move(job)] {
        if (!life.expired()) job(*this);
      });
    });
  };
  return core::Approval(trade->sell ? "Sell" : "buy", (trade->sell ? "Sell " : "Buy ") + sym, lines(r),
                        checks(r), (trade->sell ? "Sold " : "Bought ") + sym, std::nullopt, std::nullopt,
                        trade->warnings, std::move(perform));
}

// MARK: - The approved trade

ActivityItem TradeBuy::activity(const Trade& t, const std::string& signature, const std::string& status,
                                platform::Date date) {
  // The signature serves as the row's id as well as its tx, and perform settles or takes back the
  // row by that same signature.
  ActivityItem item;
  item.id = signature;
  item.kind = ActivityItem::Kind::swap;
  item.chainID = wallet::Chain::solana().id;
  item.walletID = t.funds.walletID.uuidString();
  // These are the quoted amounts, not what arrived, hence "about" for the incoming side.
  const std::string in = MoneyFmt::amount(t.inTokens), out = MoneyFmt::amount(t.outTokens);
  if (t.sell)
    item.what = "Sold " + in + " " + t.token.symbol + " for about " + out + " " + t.get.symbol;
  else
    item.what = "Bought about " + out + " " + t.token.symbol + " with " + in + " " + t.pay.symbol;
  item.detail = "Jupiter";
  // Amount and symbol describe what comes in: SOL or USDC for a sale, the token for a buy.
  item.amount = t.outTokens;
  item.symbol = t.sell ? t.get.symbol : t.token.symbol;
  item.date = date;
  item.tx = signature;
  item.status = status;
  item.link = wallet::Chain::solana().explorerTxURL(signature);
  return item;
}

// `amount` counts the traded token in base units, whichever way the trade goes, and is written as
// text to keep all its digits. The dollars are the reviewed ones, even when a buy's arrived amount
// differs from its quote.
SpotTrade TradeBuy::spotTrade(const Trade& t, wallet::UInt128 amount, const std::string& signature,
                              platform::Date date) {
  return SpotTrade{.walletID = t.funds.walletID.uuidString(),
                   .mint = t.token.mint,
                   .symbol = t.token.symbol,
                   .tokens = wallet::decimalString(amount),
                   .decimals = t.token.decimals,
                   .usd = t.usd,
                   .sell = t.sell,
                   .date = date,
                   .tx = signature};
}

// Reads the old balance, executes with the records attached, settles the row, then hands the
// result back. Anything thrown by execute skips the last two steps and reaches the sheet.
std::string TradeBuy::perform(const Work& work, std::shared_ptr<Trade> trade, const Back& back) {
  const auto& quote = *trade->quote;
  std::optional<wallet::UInt128> before;
  // Read before the swap is sent: afterwards the balance could already include the new tokens, and
  // arrival is given this figure as the starting point.
  if (!trade->sell && work.reads) before = work.reads->balance(trade->funds.owner, trade->token.mint);
  // The swap's row and its waiting trade (a sale's tokens, a buy's quote), on record from before its
  // broadcast (on this thread: the main thread may have stopped by the time the broadcast answers)
  // until its outcome settles them. The waiting trade goes first: one left behind by a row that
  // couldn't be written is dropped by the next look-up, which finds its swap never landed.
  const ActivityLedger::Handle ledger = work.ledger;
  const SpotBook::Handle waiting = work.waiting;
  // A sale's token amount is exact from the start; a buy's is only the quote until the arrival is
  // read.
  const wallet::UInt128 quoted = trade->sell ? wallet::UInt128{trade->units} : quote.outAmount;
  const wallet::SendRecorder::Alongside record{
      [ledger, waiting, trade, quoted, now = work.now](const std::string& signature) {
        // One time for both records, so the waiting trade and the row agree.
        const platform::Date at = now();
        if (!waiting.wait(spotTrade(*trade, quoted, signature, at)))
          throw std::runtime_error(std::string(SpotBook::notKeptText));
        if (!ledger.keep(activity(*trade, signature, std::string(ActivityLedger::confirmingText), at))) {
          // The row couldn't be kept, so its waiting trade is dropped too before the failure is
          // reported.
          waiting.drop(signature);
          throw std::runtime_error(std::string(ActivityLedger::notKeptText));
        }
      },
      [ledger, waiting](const std::string& signature) {
        // The row goes first, the reverse of keeping them. If a step fails, what stays is both
        // records or a waiting trade without a row, not a row without its trade.
        if (!ledger.takeBack(signature)) throw std::runtime_error(std::string(ActivityLedger::notKeptText));
        if (!waiting.drop(signature)) throw std::runtime_error(std::string(SpotBook::notKeptText));
      }};
  // Thrown before execute is called, so nothing has been recorded yet.
  if (!work.execute) throw wallet::WalletError::blocked("Swaps aren't available here.");
  // The approval's own stop: quitting lets a broadcast in flight hear its answer for a short while,
  // then leaves the swap pending rather than waiting out its confirmation. One sent but not seen
  // confirmed (WalletError::pending) is spent, its row reads "Confirming" and its trade waits, all on
  // record already.
  const std::string signature =
      work.execute(quote, trade->funds.walletID, {trade->review, wallet::Decimal::fromDouble(trade->usd)},
                   platform::currentTaskStop(), record);
  // Confirmed: its row reads so (the pending book's listener, where there is one, has said it too).
  ledger.settle(signature, true);
  // The holdings model is used on the main thread, so booking is handed over and the signature
  // returned without waiting for it. If this object has gone, the job is dropped and the waiting
  // trade stays on file for a later refresh.
  back([trade, signature, before](TradeBuy& self) mutable {
    const auto& t = *trade;
    if (t.sell) {
      SolanaHoldings::Done done{platform::Uuid::random(),
                                t.token.mint,
                                t.token.symbol,
                                t.outTokens,
                                t.get.symbol,
                                true,
                                "Sold " + MoneyFmt::amount(t.inTokens) + " " + t.token.symbol,
                                self.now_()};
      // A sale is booked at the exact units sent; only its proceeds on screen come from the quote.
      self.holdings_.finished(spotTrade(t, wallet::UInt128{t.units}, signature, self.now_()), done);
      return;
    }
    // What arrived, read a few times on the holdings model's worker; the quote when nothing shows.
    self.holdings_.arrival(
        t.funds.owner, t.token.mint, before,
        [&self, life = std::weak_ptr<int>(self.life_), trade, signature](std::optional<wallet::UInt128> got) {
          // The answer can come after this object has gone, so `life` must be tested again before
          // `self` is touched.
          if (life.expired()) return;
          const auto& t = *trade;
          // If 1,000,000 units were quoted and 998,500 arrived, 998,500 is booked; with no
          // reading, the quoted 1,000,000 is.
          const wallet::UInt128 base = got ? *got : wallet::UInt128{t.quote->outAmount};
          // Read with no cap on decimals, unlike outTokens, which stands in when the text can't be
          // read as a number.
          const auto read =
              wallet::MarketHTTP::decimal(wallet::Units::format(base, t.token.decimals, std::nullopt));
          SolanaHoldings::Done done{platform::Uuid::random(),
                                    t.token.mint,
                                    t.token.symbol,
                                    read.value_or(t.outTokens),
                                    t.token.symbol,
                                    false,
                                    "\u2248 " + MoneyFmt::usd(t.usd, 2) + " in " + t.pay.symbol,
                                    self.now_()};
          self.holdings_.finished(spotTrade(t, base, signature, self.now_()), done);
        });
  });
  return signature;
}

}  // namespace brisel::app
