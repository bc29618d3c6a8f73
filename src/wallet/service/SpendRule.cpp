/*
 * Takes a move's reviewed dollars through check, booking and possible return under one mutex, so
 * two moves can't both pass on the same remaining dollars. book checks and records in one step and
 * returns a BookedSpend, whose sending, unsent and ended calls decide whether the record is
 * cancelled. hold only raises held_, and SpendHold::book later turns parts of it into ledger
 * records. Methods ending in Locked need the mutex held already; book, hold, release, takeBack and
 * rebook lock it themselves, so calling them with it held would deadlock.
 */
#include "wallet/service/SpendRule.h"

#include "platform/AtomicFile.h"
#include "wallet/WalletError.h"
#include "wallet/service/SpendPolicy.h"

#include <algorithm>

namespace brisel::wallet {

void BookedSpend::sending() const noexcept {
  if (state_) ++state_->out;
}

void BookedSpend::unsent() const noexcept {
  if (!state_) return;
  int out = state_->out.load();
  // The loop stops at 0, so an extra call can't push the count below it: with out at 1 and two
  // racing calls, one swaps in 0 and the other reloads 0 and leaves.
  while (out > 0 && !state_->out.compare_exchange_weak(out, out - 1)) {}
}

void BookedSpend::ended() const noexcept {
  // The exchange lets only the first call through, so sending has to come before ended for a
  // transaction that leaves, or its dollars go back.
  if (!state_ || state_->ended.exchange(true)) return;
  if (state_->out.load() > 0) return;  // it may be on the network: it keeps counting
  state_->rule->takeBack(state_->review);
}

void BookedSpend::costs(const Decimal& usd) const noexcept {
  if (state_) state_->rule->rebook(state_->review, usd);
}

BookedSpend SpendHold::book(const ReviewedSpend& part) const {
  if (!part.usd || !(*part.usd > Decimal(0))) return {};
  if (!state_) throw WalletError::blocked(SpendRule::spendNotRecordedText);
  SpendRule& rule = *state_->rule;
  std::lock_guard guard(rule.lock_);
  rule.recordLocked(*part.usd, part.review);
  // A part larger than the rest of the hold is recorded in full but lowers held_ only by what was
  // left: from a hold of 100, parts of 60 and 45 take off 60 and 40.
  const Decimal share = std::min(*part.usd, state_->left);
  rule.held_ -= share;
  state_->left -= share;
  auto booked = std::make_shared<BookedSpend::State>();
  booked->rule = state_->rule;
  booked->review = part.review;
  return BookedSpend(std::move(booked));
}

void SpendHold::release() const noexcept {
  if (!state_) return;
  std::lock_guard guard(state_->rule->lock_);
  state_->rule->held_ -= state_->left;
  state_->left = Decimal();
}

SpendHold::State::~State() {
  // After release() left is zero, so nothing is subtracted from held_ a second time.
  if (!rule || left.isZero()) return;
  std::lock_guard guard(rule->lock_);
  rule->held_ -= left;
}

SpendRule::SpendRule(std::shared_ptr<SpendLimit> limit, std::shared_ptr<PendingSends> pending,
                     std::function<platform::Date()> now)
    : limit_(std::move(limit)), pending_(std::move(pending)), now_(std::move(now)) {}

std::string SpendRule::overLimitText(const Decimal& left, const Decimal& limit) {
  return "Only " + SpendPolicy::money(left) + " of your " + SpendPolicy::money(limit) +
         " daily limit is left.";
}

Decimal SpendRule::leftLocked() const {
  const auto spent = limit_->spentLast24h(now_());
  if (!spent) return Decimal();  // nobody can say what went out today: the limit counts as reached
  // With a limit of 500, 300 spent and 150 held, 50 is left; with 250 held the result is -50 and
  // counts as 0.
  const Decimal left = limit_->dailyLimitUSD() - *spent - held_;
  return left.isNegative() ? Decimal() : left;
}

void SpendRule::checkLocked(const Decimal& usd) const {
  const Decimal left = leftLocked();
  if (left < usd) throw WalletError::blocked(overLimitText(left, limit_->dailyLimitUSD()));
}

void SpendRule::recordLocked(const Decimal& usd, const platform::Uuid& review) {
  // A spend that is not on record would let a later start pass the limit, so a move whose spend
  // can't be written does not go out.
  try {
    limit_->record(usd, now_(), review);
  } catch (const platform::FileError& e) {
    throw WalletError::blocked(std::string(spendNotRecordedText) + " (" + e.reason() + ")");
  }
}

BookedSpend SpendRule::book(const ReviewedSpend& spend) {
  std::lock_guard guard(lock_);
  return bookLocked(spend);
}

BookedSpend SpendRule::bookLocked(const ReviewedSpend& spend) {
  // Once per review, also across restarts: one that went out, or may have, is on the books.
  if (limit_->contains(spend.review) || (pending_ && pending_->containsReview(spend.review)))
    throw WalletError::blocked(reviewUsedText);
  if (!spend.usd || !(*spend.usd > Decimal(0))) return {};
  checkLocked(*spend.usd);
  recordLocked(*spend.usd, spend.review);
  auto state = std::make_shared<BookedSpend::State>();
  // shared_from_this needs the rule to be owned by a shared_ptr; the handle then keeps the rule
  // alive.
  state->rule = shared_from_this();
  state->review = spend.review;
  return BookedSpend(std::move(state));
}

SpendHold SpendRule::hold(const std::optional<Decimal>& usd) {
  if (!usd || !(*usd > Decimal(0))) return {};
  std::lock_guard guard(lock_);
  checkLocked(*usd);
  held_ += *usd;
  auto state = std::make_shared<SpendHold::State>();
  state->rule = shared_from_this();
  state->left = *usd;
  return SpendHold(std::move(state));
}

void SpendRule::takeBack(const platform::Uuid& review) noexcept {
  std::lock_guard guard(lock_);
  try {
    limit_->cancel(review);
  } catch (const std::exception&) {}  // it keeps counting: the safe side
}

void SpendRule::rebook(const platform::Uuid& review, const Decimal& usd) noexcept {
  std::lock_guard guard(lock_);
  try {
    limit_->rebook(review, usd);
  } catch (const std::exception&) {}  // the review's dollars keep counting
}

}  // namespace brisel::wallet
