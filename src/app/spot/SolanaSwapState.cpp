#include "app/spot/SolanaSwapState.h"

#include "app/kit/FailureText.h"
#include "app/kit/MoneyFmt.h"
#include "app/kit/TradeAmount.h"
#include "app/kit/TradeFormat.h"
#include "app/kit/UserLocale.h"
#include "app/wallets/WalletsViewModel.h"
#include "core/text/Graphemes.h"
#include "platform/DecimalText.h"
#include "platform/EndpointSetting.h"
#include "wallet/Chain.h"
#include "wallet/Units.h"
#include "wallet/market/TradeData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace brisel::app {

namespace {

constexpr std::string_view kBase58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

QVariantMap status(const char* kind, const char* text, const char* retry) {
  return {{"kind", kind}, {"text", QString::fromUtf8(text)}, {"retry", retry}};
}

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

SolanaSwapState::SolanaSwapState(bool memes, Services services, QObject* parent)
    : QObject(parent),
      memes_(memes),
      main_(services.main),
      wakeups_(services.wakeups),
      tokens_(services.tokens),
      holdings_(services.holdings),
      toasts_(services.toasts),
      wallets_(services.wallets),
      searchCall_(std::move(services.search)),
      quoteCall_(std::move(services.quote)),
      now_(services.now ? std::move(services.now) : platform::Date::now),
      locale_(std::move(services.locale)),
      trade_(services.trade),
      fund_(std::move(services.fund)),
      listPoll_(services.wakeups),
      holdingsPoll_(services.wakeups) {
  const auto guarded = [life = std::weak_ptr<int>(life_)](MarketPoll::Done done) {
    return [life, done = std::move(done)] {
      if (!life.expired()) done(true);
    };
  };
  listPoll_.setSeconds(300);
  listPoll_.setWork(
      [this, guarded](MarketPoll::Done done) { tokens_.refresh(false, 240, guarded(std::move(done))); });
  holdingsPoll_.setSeconds(30);
  holdingsPoll_.setWork(
      [this, guarded](MarketPoll::Done done) { holdings_.refresh(false, guarded(std::move(done))); });

  connect(&tokens_, &JupiterTokens::rowsChanged, this, [this] {
    emit listChanged();
    emit footnoteChanged();
    // A new count of the verified list may bring a first token to select.
    if (tokens_.count() != seenCount_) {
      seenCount_ = tokens_.count();
      if (active_) pickFirst();
    }
  });
  connect(&tokens_, &JupiterTokens::stateChanged, this, &SolanaSwapState::listChanged);
  connect(&tokens_, &JupiterTokens::updatedChanged, this, &SolanaSwapState::footnoteChanged);
  connect(&tokens_, &JupiterTokens::lastFailedChanged, this, &SolanaSwapState::footnoteChanged);
  connect(&holdings_, &SolanaHoldings::itemsChanged, this, &SolanaSwapState::chipsChanged);
  // The panel and the card follow what they read.
  for (auto signal : {&SolanaSwapState::quoteChanged, &SolanaSwapState::amountChanged,
                      &SolanaSwapState::payChanged, &SolanaSwapState::selChanged})
    connect(this, signal, this, &SolanaSwapState::boxChanged);
  for (auto signal : {&SolanaSwapState::sellUSDCChanged, &SolanaSwapState::selChanged})
    connect(this, signal, this, &SolanaSwapState::cardChanged);
  connect(&holdings_, &SolanaHoldings::itemsChanged, this, &SolanaSwapState::cardChanged);
  connect(&holdings_, &SolanaHoldings::bookVersionChanged, this, &SolanaSwapState::cardChanged);
  connect(&holdings_, &SolanaHoldings::lastDoneChanged, this, [this] {
    if (active_) showDone();
  });
  if (wallets_) {
    connect(wallets_, &WalletsViewModel::holdingsChanged, this, &SolanaSwapState::boxChanged);
    connect(wallets_, &WalletsViewModel::walletsChanged, this, &SolanaSwapState::boxChanged);
    connect(wallets_, &WalletsViewModel::pricesChanged, this, &SolanaSwapState::boxChanged);
    // A first read of a wallet's network makes its balances known.
    connect(wallets_, &WalletsViewModel::loadedChanged, this, &SolanaSwapState::boxChanged);
  }
}

SolanaSwapState::~SolanaSwapState() {
  stopWork();
  if (doneWait_) wakeups_.cancel(*doneWait_);
  tasks_.requestStop();
  tasks_.wait();
}

std::string SolanaSwapState::locale() const { return locale_ ? locale_() : userLocale(); }

void SolanaSwapState::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  emit activeChanged();
  if (!active_) {
    stopWork();
    setDone(std::nullopt);
    listPoll_.setActive(false);
    holdingsPoll_.setActive(false);
    return;
  }
  seenCount_ = tokens_.count();
  // A trade that finished before the screen was shown is never presented.
  seenDone_ = holdings_.lastDone() ? std::optional(holdings_.lastDone()->id) : std::nullopt;
  tokens_.refresh(false, 600, [this, life = std::weak_ptr<int>(life_)] {
    if (!life.expired() && active_) pickFirst();
  });
  requote();
  searchJupiter();
  listPoll_.setActive(true);
  holdingsPoll_.setActive(true);
  tickMinute();
}

void SolanaSwapState::stopWork() {
  ++quoteGen_;
  ++searchGen_;
  ++selectGen_;
  for (auto* wait : {&quoteWait_, &searchWait_, &minuteWait_}) {
    if (*wait) wakeups_.cancel(**wait);
    wait->reset();
  }
  if (quoteStop_) quoteStop_->request_stop();
  if (searchStop_) searchStop_->request_stop();
  if (quoting_) {
    quoting_ = false;
    emit quoteChanged();
  }
}

void SolanaSwapState::tickMinute() {
  // At each minute boundary the footnote's relative time moves on.
  const double unix = now_().unixSeconds();
  const double wait = 60 - std::fmod(unix, 60);
  minuteWait_ = wakeups_.after(wait, [this] {
    minuteWait_.reset();
    emit footnoteChanged();
    if (active_) tickMinute();
  });
}

void SolanaSwapState::setWidth(double width) {
  if (width == width_) return;
  width_ = width;
  emit widthChanged();
}

void SolanaSwapState::setSearch(std::string text) {
  if (text == search_) return;
  search_ = std::move(text);
  emit searchChanged();
  emit listChanged();
  emit footnoteChanged();
  emit chipsChanged();
  if (active_) searchJupiter();
}

void SolanaSwapState::setPayUSDC(bool pay) {
  if (pay == payUSDC_) return;
  payUSDC_ = pay;
  emit payChanged();
  if (active_) requote();
}

void SolanaSwapState::setAmount(std::string text) {
  if (text == amtText_) return;
  amtText_ = std::move(text);
  emit amountChanged();
  if (active_) requote();
}

void SolanaSwapState::setSellUSDC(bool sell) {
  if (sell == sellUSDC_) return;
  sellUSDC_ = sell;
  emit sellUSDCChanged();
}

void SolanaSwapState::setSel(std::optional<Row> row) {
  const bool sameKey = (row ? row->id : std::string()) == (sel_ ? sel_->id : std::string());
  if (row == sel_) return;
  sel_ = std::move(row);
  emit selChanged();
  emit listChanged();
  emit chipsChanged();
  // The quote is keyed by the selected mint.
  if (active_ && !sameKey) requote();
}

std::string SolanaSwapState::trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(" \t") - first + 1));
}

bool SolanaSwapState::mintLike(std::string_view text) {
  return text.size() >= 32 && text.size() <= 44 && std::all_of(text.begin(), text.end(), [](char c) {
           return kBase58.find(c) != std::string_view::npos;
         });
}

std::size_t SolanaSwapState::searchLength() const { return core::graphemeCount(trimmed(search_)); }

std::vector<SolanaSwapState::Row> SolanaSwapState::merged(const std::vector<Row>& list) const {
  const std::string t = trimmed(search_);
  if (core::graphemeCount(t) < 2 || remoteFor_ != t) return list;
  std::set<std::string> ids;
  for (const auto& row : list) ids.insert(row.id);
  std::vector<Row> extra;
  for (const auto& row : remote_) {
    if (!ids.count(row.id)) extra.push_back(row);
  }
  const auto verified = [](const Row& r) { return !r.check || r.check->verified; };
  std::stable_sort(extra.begin(), extra.end(), [&](const Row& a, const Row& b) {
    if (verified(a) != verified(b)) return verified(a);
    return a.liquidity > b.liquidity;
  });
  std::vector<Row> out = list;
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

std::vector<SolanaSwapState::Row> SolanaSwapState::shownRows() const {
  return merged(tokens_.list(memes_, search_));
}

void SolanaSwapState::pickFirst() {
  if (sel_) return;
  const auto list = tokens_.list(memes_, search_);
  if (!list.empty()) setSel(list.front());
}

std::optional<SolanaSwapState::Row> SolanaSwapState::rowFor(std::string_view mint) const {
  for (const auto& row : tokens_.rows()) {
    if (row.id == mint) return row;
  }
  for (const auto& row : remote_) {
    if (row.id == mint) return row;
  }
  const auto& rows = holdings_.rows();
  if (const auto found = rows.find(std::string(mint)); found != rows.end()) return found->second;
  return std::nullopt;
}

std::string SolanaSwapState::amountSentence(const wallet::Jupiter::Token& pay) {
  return "Check the amount: up to " + std::to_string(pay.decimals) + " decimals for " + pay.symbol + ".";
}

void SolanaSwapState::requote() {
  const auto generation = ++quoteGen_;
  if (quoteWait_) wakeups_.cancel(*quoteWait_);
  quoteWait_.reset();
  if (quoteStop_) quoteStop_->request_stop();
  quoteStop_.reset();
  // The dropped task no longer speaks for the inputs: only the current key's task holds `quoting`.
  const bool changed = quote_ || quoteError_ || quoting_;
  quote_.reset();
  quoteError_.reset();
  quoting_ = false;
  if (changed) emit quoteChanged();
  if (!sel_) return;
  const std::string place = locale();
  const auto value = TradeAmount::value(amtText_, place);
  if (!value || !(*value > 0)) return;
  const auto& pay = payUSDC_ ? wallet::Jupiter::usdc() : wallet::Jupiter::sol();
  const auto units = TradeAmount::baseUnits(amtText_, pay.decimals, place);
  if (!units) {
    quoteError_ = amountSentence(pay);
    emit quoteChanged();
    return;
  }
  wallet::Jupiter::Token to{sel_->id, sel_->symbol, sel_->name, static_cast<int>(sel_->decimals),
                            sel_->check ? sel_->check->verified : true};
  quoteWait_ = wakeups_.after(quoteDelay, [this, generation, pay, to = std::move(to), units = *units] {
    quoteWait_.reset();
    if (generation == quoteGen_) startQuote(generation, pay, to, units);
  });
}

void SolanaSwapState::startQuote(std::uint64_t generation, wallet::Jupiter::Token pay,
                                 wallet::Jupiter::Token to, std::uint64_t units) {
  quoting_ = true;
  emit quoteChanged();
  auto stop = std::make_shared<std::stop_source>();
  quoteStop_ = stop;
  tasks_.spawn([this, generation, stop, pay = std::move(pay), to = std::move(to), units,
                life = std::weak_ptr<int>(life_)](std::stop_token group) {
    std::stop_callback forward(group, [stop] { stop->request_stop(); });
    std::optional<wallet::Jupiter::Quote> quote;
    std::string error;
    try {
      if (!quoteCall_) throw std::runtime_error("Quotes are not available here.");
      quote = quoteCall_(pay, to, units, slippageBps, stop->get_token());
    } catch (const std::exception& e) {
      error = failureText(e, "spot");
    }
    if (stop->stop_requested()) return;
    main_.post([this, life, generation, quote = std::move(quote), error = std::move(error)]() mutable {
      if (life.expired() || generation != quoteGen_) return;  // a newer key's task runs
      quoteStop_.reset();
      if (quote)
        quote_ = std::move(quote);
      else
        quoteError_ = error;
      quoting_ = false;
      emit quoteChanged();
    });
  });
}

void SolanaSwapState::searchJupiter() {
  const auto generation = ++searchGen_;
  if (searchWait_) wakeups_.cancel(*searchWait_);
  searchWait_.reset();
  if (searchStop_) searchStop_->request_stop();
  searchStop_.reset();
  const std::string t = trimmed(search_);
  if (core::graphemeCount(t) < 2) {
    const bool changed = !remote_.empty() || !remoteFor_.empty() || remoteFailed_ || remoteLoading_;
    remote_.clear();
    remoteFor_.clear();
    remoteFailed_ = false;
    remoteLoading_ = false;
    if (changed) {
      emit remoteChanged();
      emit listChanged();
    }
    return;
  }
  if (mintLike(t)) return startSearch(generation, t);
  searchWait_ = wakeups_.after(searchDelay, [this, generation, t] {
    searchWait_.reset();
    if (generation == searchGen_) startSearch(generation, t);
  });
}

void SolanaSwapState::startSearch(std::uint64_t generation, std::string t) {
  if (!remoteLoading_) {
    remoteLoading_ = true;
    emit remoteChanged();
    emit listChanged();
  }
  const std::string term = t.starts_with('$') ? t.substr(1) : t;
  auto stop = std::make_shared<std::stop_source>();
  searchStop_ = stop;
  tasks_.spawn([this, generation, stop, term, t, life = std::weak_ptr<int>(life_)](std::stop_token group) {
    std::stop_callback forward(group, [stop] { stop->request_stop(); });
    std::optional<std::vector<wallet::JupiterTokenFound>> found;
    try {
      if (searchCall_) found = searchCall_(term, stop->get_token());
    } catch (const std::exception&) {}
    if (stop->stop_requested()) return;
    main_.post([this, life, generation, t, found = std::move(found)] {
      if (life.expired() || generation != searchGen_) return;
      searchStop_.reset();
      remote_.clear();
      if (found) {
        for (const auto& hit : *found) {
          if (hit.row) remote_.push_back(*hit.row);
        }
      }
      remoteFor_ = t;
      remoteFailed_ = !found;
      remoteLoading_ = false;
      emit remoteChanged();
      emit listChanged();
      emit footnoteChanged();
    });
  });
}

void SolanaSwapState::choose(const QString& mint) {
  for (const auto& row : shownRows()) {
    if (row.id == mint.toStdString()) return setSel(row);
  }
}

void SolanaSwapState::chooseHolding(const QString& mintText) {
  const std::string mint = mintText.toStdString();
  const auto* holding = holdings_.holding(mint);
  const std::string symbol = holding ? holding->symbol : SolanaHoldings::shortMint(mint);
  const auto generation = ++selectGen_;
  if (auto row = rowFor(mint)) return setSel(std::move(*row));
  // Looked up by its mint. The answer only counts while the user has chosen nothing else since the
  // tap and no newer chip was tapped.
  const std::string before = sel_ ? sel_->id : std::string();
  tasks_.spawn(
      [this, generation, mint, symbol, before, life = std::weak_ptr<int>(life_)](std::stop_token stop) {
        std::optional<std::vector<wallet::JupiterTokenFound>> found;
        try {
          if (searchCall_) found = searchCall_(mint, stop);
        } catch (const std::exception&) {}
        if (stop.stop_requested()) return;
        main_.post([this, life, generation, mint, symbol, before, found = std::move(found)] {
          if (life.expired() || generation != selectGen_ || (sel_ ? sel_->id : std::string()) != before)
            return;
          if (found) {
            const auto hit = std::find_if(found->begin(), found->end(),
                                          [&](const wallet::JupiterTokenFound& f) { return f.id == mint; });
            if (hit != found->end() && hit->row) return setSel(*hit->row);
          }
          toasts_.show("Jupiter has no price for " + symbol + " right now", Toasts::Kind::info);
        });
      });
}

void SolanaSwapState::retryList() { tokens_.refresh(true, 600); }

void SolanaSwapState::retrySearch() {
  ++searchTick_;
  emit remoteChanged();
  if (active_) searchJupiter();
}

std::vector<SolanaHoldings::Holding> SolanaSwapState::strip() const {
  std::vector<SolanaHoldings::Holding> out;
  if (!search_.empty()) return out;
  for (const auto& h : holdings_.items()) {
    if (h.id == wallet::Jupiter::usdcMint || !h.price || SolanaHoldings::value(h) < 0.01) continue;
    out.push_back(h);
    if (out.size() == chipCap) break;
  }
  return out;
}

std::string SolanaSwapState::chipValue(double value) {
  return MoneyFmt::usd(value, MoneyFmt::usdDigits(value));
}

std::string SolanaSwapState::changeText(double change) {
  return (change >= 0 ? "+" : "") + platform::fixedDecimal(change, 1) + "%";
}

double SolanaSwapState::usdcHeld() const {
  if (!wallets_ || wallets_->wallets().empty()) return 0;
  const std::string id = wallets_->wallets().front().id();
  for (const auto& h : wallets_->holdings()) {
    if (h.walletID == id && h.chain.id == wallet::Chain::solana().id && h.symbol == "USDC") return h.amount;
  }
  return 0;
}

double SolanaSwapState::solHeld() const {
  if (!wallets_ || wallets_->wallets().empty()) return 0;
  const std::string id = wallets_->wallets().front().id();
  for (const auto& h : wallets_->holdings()) {
    if (h.walletID == id && h.chain.id == wallet::Chain::solana().id && h.symbol == "SOL") return h.amount;
  }
  return 0;
}

bool SolanaSwapState::heldKnown() const {
  if (!wallets_ || wallets_->wallets().empty()) return true;
  return wallets_->balanceKnown(wallets_->wallets().front().id(), wallet::Chain::solana().id);
}

std::optional<double> SolanaSwapState::solPrice() const {
  if (wallets_) {
    if (const auto found = wallets_->prices().find("SOL");
        found != wallets_->prices().end() && found->second.usd > 0)
      return found->second.usd;
  }
  for (const auto& row : tokens_.rows()) {
    if (row.id == wallet::Jupiter::solMint && row.price > 0) return row.price;
  }
  return std::nullopt;
}

double SolanaSwapState::usd() const {
  const double a = TradeAmount::value(amtText_, locale()).value_or(0);
  return payUSDC_ ? a : a * solPrice().value_or(0);
}

std::string SolanaSwapState::freshness() const {
  std::string text = tokens_.updated() ? "Prices from Jupiter, updated " +
                                             relativeAgo(*tokens_.updated(), now_(), locale()) + "."
                                       : "Prices from Jupiter, saved earlier.";
  if (tokens_.lastFailed()) text += " Couldn't refresh just now.";
  return text;
}

std::string SolanaSwapState::footnote() const {
  if (tokens_.rows().empty()) return {};
  const std::string lead = searchLength() < 2
                               ? std::string("Jupiter's verified list, ") +
                                     (memes_ ? "meme coins" : "the liquid coins") + ", by 24h volume. "
                               : "Verified tokens first, then the rest of Jupiter's search. Unverified ones "
                                 "are marked, with what their "
                                 "audit says. ";
  return lead + freshness();
}

QString SolanaSwapState::placeholder() const {
  return memes_ ? QStringLiteral("Search any Solana meme, or paste a mint")
                : QStringLiteral("Search any Solana token, or paste a mint");
}

QVariantMap SolanaSwapState::selectedMap() const {
  if (!sel_) return {};
  return {{"id", q(sel_->id)},
          {"symbol", q(sel_->symbol)},
          {"name", q(sel_->name)},
          {"icon", q(sel_->remoteIcon().value_or(""))},
          {"logoKey", q(wallet::TradeData::logo(sel_->id).value_or(""))}};
}

QString SolanaSwapState::quoteText() const {
  if (!quote_) return {};
  return q("\u2248 " + quote_->outFormatted() + " " + quote_->output.symbol);
}

QVariantList SolanaSwapState::rowList() const {
  QVariantList out;
  const std::string place = locale();
  const auto now = now_();
  for (const auto& row : shownRows()) {
    QVariantList tags;
    if (row.check) {
      for (const auto& tag : row.check->tags(now))
        tags.push_back(QVariantMap{{"text", q(tag.text)}, {"serious", tag.serious}});
    }
    out.push_back(QVariantMap{
        {"id", q(row.id)},
        {"symbol", q(row.symbol)},
        {"line", q(row.name + ", " + tradeCompactUSD(row.liquidity, place) + " liquidity")},
        {"icon", q(row.remoteIcon().value_or(""))},
        {"logoKey", q(wallet::TradeData::logo(row.id).value_or(""))},
        {"price", q("$" + tradePx(row.price, place))},
        {"change", q(changeText(row.change24h))},
        {"up", row.change24h >= 0},
        {"tags", tags},
        {"selected", sel_ && sel_->id == row.id},
    });
  }
  return out;
}

QVariantMap SolanaSwapState::lead() const {
  const auto n = searchLength();
  if (tokens_.rows().empty() && n < 2) {
    return tokens_.state() == FeedState::failed
               ? status("failed", tokens_.failureText().value_or("Couldn't reach Jupiter").c_str(), "list")
               : status("loading", "Loading Solana tokens from Jupiter", "list");
  }
  if (!shownRows().empty()) return {};
  if (n >= 2 && (remoteLoading_ || remoteFor_ != trimmed(search_)))
    return status("loading", "Searching every Solana token on Jupiter", "");
  if (n >= 2 && remoteFailed_) return status("failed", "Couldn't search Jupiter just now", "search");
  if (n >= 2) return status("empty", "No Solana token matches", "");
  return status("empty", "No verified token with enough liquidity matches", "");
}

QVariantMap SolanaSwapState::trail() const {
  if (searchLength() < 2 || shownRows().empty()) return {};
  if (remoteLoading_) return status("loading", "Searching the rest of Solana", "");
  if (remoteFailed_ && remoteFor_ == trimmed(search_))
    return status("failed", "Only verified tokens shown. Couldn't search the rest just now.", "search");
  return {};
}

QVariantList SolanaSwapState::chipList() const {
  QVariantList out;
  for (const auto& h : strip()) {
    Row icon;
    icon.icon = h.icon;
    const std::string value = chipValue(SolanaHoldings::value(h));
    out.push_back(QVariantMap{{"id", q(h.id)},
                              {"symbol", q(h.symbol)},
                              {"icon", q(icon.remoteIcon().value_or(""))},
                              {"logoKey", q(wallet::TradeData::logo(h.id).value_or(""))},
                              {"value", q(value)},
                              {"label", q(h.symbol + ", " + value)},
                              {"selected", sel_ && sel_->id == h.id}});
  }
  return out;
}

}  // namespace brisel::app

namespace brisel::app {

// MARK: - The buy panel and the position card

SpotPanel::Box SolanaSwapState::panel() const {
  SpotPanel::Box b;
  b.payUSDC = payUSDC_;
  b.amount = TradeAmount::value(amtText_, locale());
  b.usdcHeld = usdcHeld();
  b.solHeld = solHeld();
  b.heldKnown = heldKnown();
  b.hasQuote = quote_.has_value();
  b.quoting = quoting_;
  b.impact = quote_ ? quote_->priceImpactPct * 100 : 0;
  if (sel_ && sel_->check)
    b.refused =
        sel_->check->refusal([place = locale()](double v) { return tradeCompactUSD(v, place); }).has_value();
  return b;
}

QVariantMap SolanaSwapState::boxMap() const {
  if (!sel_) return {};
  return boxFor(*sel_, panel(), quote_, usd(), locale(), now_());
}

QVariantMap SolanaSwapState::boxFor(const Row& sel, const SpotPanel::Box& b,
                                    const std::optional<wallet::Jupiter::Quote>& quote, double dollars,
                                    const std::string& place, platform::Date now) {
  QVariantList warnings;
  QString refusal;
  const bool unverified = sel.check && !sel.check->verified;
  if (sel.check) {
    const auto compact = [place](double v) { return tradeCompactUSD(v, place); };
    for (const auto& w : sel.check->warnings(compact, now)) warnings.push_back(q(w));
    if (auto r = sel.check->refusal(compact)) refusal = q(*r);
  }
  const auto detail = quote ? SpotPanel::detail(*quote) : SpotPanel::Detail{};
  return {{"available", q(SpotPanel::available(b.payUSDC, b.usdcHeld, b.solHeld, b.heldKnown))},
          {"usd", dollars > 0 ? q("\u2248 " + MoneyFmt::usd(dollars, 2)) : QString()},
          {"amount",
           quote ? q(wallet::Units::format(quote->outAmount, quote->output.decimals, 6) + " " + sel.symbol)
                 : QString::fromUtf8("\u2014")},
          {"quoted", quote.has_value()},
          {"detail", q(detail.text)},
          {"tone", q(detail.tone)},
          {"warnings", warnings},
          {"refusal", refusal},
          {"unverified", unverified},
          {"disabled", SpotPanel::swapDisabled(b)},
          {"funding", q(SpotPanel::funding(b).value_or(""))},
          {"footnote", q(SpotPanel::footnote(unverified))}};
}

QVariantMap SolanaSwapState::cardMap() const {
  if (!sel_) return {};
  const auto* holding = holdings_.holding(sel_->id);
  if (!holding) return {};
  return cardFor(SpotPanel::card(*holding, holdings_.position(*holding), sellUSDC_, locale()));
}

QVariantMap SolanaSwapState::cardFor(const SpotPanel::Card& c) {
  return {{"amount", q(c.amount)},   {"value", q(c.value)},   {"priced", c.priced},
          {"average", q(c.average)}, {"result", q(c.result)}, {"tone", q(c.tone)},
          {"frozen", c.frozen},      {"sellFor", c.sellFor},  {"toUSDC", c.toUSDC}};
}

void SolanaSwapState::quick(double fraction) {
  setAmount(SpotPanel::quick(fraction, SpotPanel::spendable(payUSDC_, usdcHeld(), solHeld())));
}

void SolanaSwapState::swap() {
  if (!sel_ || !trade_) return;
  const wallet::Jupiter::Token token{sel_->id, sel_->symbol, sel_->name, static_cast<int>(sel_->decimals),
                                     sel_->check ? sel_->check->verified : true};
  trade_->buyOnSolana(token, payUSDC_, TradeAmount::value(amtText_, locale()).value_or(0), amtText_,
                      sel_->check);
}

void SolanaSwapState::addFunds() {
  if (fund_)
    fund_(TradeBuy::FundGoal::token(wallet::Chain::solana().id, SpotPanel::fundSymbol(payUSDC_, solHeld())));
}

void SolanaSwapState::sell(int percent) {
  if (!sel_ || !trade_) return;
  const auto* holding = holdings_.holding(sel_->id);
  if (!holding) return;
  const bool toUSDC = sellUSDC_ && holding->id != wallet::Jupiter::usdcMint;
  trade_->sellOnSolana(*holding, percent, toUSDC);
}

// MARK: - A finished trade

void SolanaSwapState::setReviewing(bool open) {
  if (open == reviewing_) return;
  reviewing_ = open;
  emit reviewingChanged();
  if (active_) showDone();
}

void SolanaSwapState::showDone() {
  if (reviewing_) return;
  const auto& d = holdings_.lastDone();
  if (!d) return;
  if (seenDone_ && *seenDone_ == d->id) return;
  if (now_().secondsSinceReferenceDate - d->date.secondsSinceReferenceDate >= doneWithin) return;
  seenDone_ = d->id;
  if (!sel_ || sel_->id != d->mint) {
    if (auto row = rowFor(d->mint)) setSel(std::move(*row));
  }
  setDone(*d);
}

void SolanaSwapState::setDone(std::optional<SolanaHoldings::Done> done) {
  if (done == done_) return;
  // A newer result gets its own time.
  if (doneWait_) wakeups_.cancel(*doneWait_);
  doneWait_.reset();
  done_ = std::move(done);
  emit doneChanged();
  if (!done_) return;
  doneWait_ = wakeups_.after(doneFor, [this] {
    doneWait_.reset();
    done_.reset();
    emit doneChanged();
  });
}

QVariantMap SolanaSwapState::doneMap() const {
  if (!done_) return {};
  return {{"id", q(done_->id.uuidString())},
          {"got", done_->got},
          {"gotSymbol", q(done_->gotSymbol)},
          {"sell", done_->sell},
          {"detail", q(done_->detail)}};
}

}  // namespace brisel::app
