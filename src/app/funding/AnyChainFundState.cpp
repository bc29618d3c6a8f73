/*
 * Turns a chosen token, amount and refund address into a one-time deposit address, and holds the
 * resulting quote until the user goes back. load() fetches the token list, getAddress() checks the
 * form and requests a quote, and issued() stores it for the getters that show the address, memo
 * and lines. The funding model supplies the wallets, the clock and the hooks that do the outside
 * work. Requests are spawned on that model and post their results to its main queue, where weak
 * pointers, and a ticket for the token list, decide whether an answer still applies.
 */
#include "app/funding/AnyChainFundState.h"

#include "app/funding/FundingViewModel.h"
#include "app/kit/AmountText.h"
#include "app/kit/FailureText.h"
#include "app/kit/NumberText.h"
#include "app/kit/TradeAmount.h"
#include "app/kit/UserLocale.h"
#include "app/wallets/WalletsViewModel.h"
#include "wallet/WalletError.h"
#include "wallet/intents/DrovoError.h"
#include "wallet/intents/IntentsAssets.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <variant>

namespace brisel::app {

namespace {

using wallet::IntentsPlace;
using wallet::IntentsQuote;
using wallet::IntentsQuoteRequest;
using wallet::IntentsToken;

QString q(const std::string& text) { return QString::fromStdString(text); }

// The sentence of a failed request: a Drovo error's minimum when it names one, else its own words.
std::string sentence(const std::exception_ptr& error, const IntentsToken& source) {
  // Rethrowing recovers the stored exception's type, which picks the text. Something that is not a
  // std::exception gets the general no-answer text.
  try {
    std::rethrow_exception(error);
  } catch (const wallet::DrovoError& e) {
    if (auto minimum = e.minimumText(static_cast<int>(source.decimals), source.symbol)) return *minimum;
    return e.errorDescription();
  } catch (const std::exception& e) {
    return failureText(e, "funding");
  } catch (...) {
    return AnyChainRules::noAnswerText;
  }
}

}  // namespace

AnyChainFundState::AnyChainFundState(QObject* parent) : QObject(parent), locale_(userLocale()) {}

AnyChainFundState::~AnyChainFundState() = default;

FundingViewModel* AnyChainFundState::funding() const { return funding_; }

void AnyChainFundState::setFunding(FundingViewModel* funding) {
  // The model can be set once: null and any later call are ignored, so the connections below are
  // never doubled.
  if (funding_ || !funding) return;
  funding_ = funding;
  // The goal is copied before the signals below, because the destination that their readers ask
  // for is derived from it.
  if (const auto goal = funding->goal()) goal_ = *goal;
  connect(funding, &FundingViewModel::intentsChanged, this, &AnyChainFundState::trackingChanged);
  // The refund address, the swap offer and canRequest() all depend on the funded wallet, so wallet
  // and holdings changes count as form changes.
  connect(&funding->wallets(), &WalletsViewModel::walletsChanged, this, &AnyChainFundState::formChanged);
  connect(&funding->wallets(), &WalletsViewModel::holdingsChanged, this, &AnyChainFundState::formChanged);
  emit fundingChanged();
  emit formChanged();
  load();
}

void AnyChainFundState::setLocale(const QString& locale) {
  if (locale.toStdString() == locale_) return;
  locale_ = locale.toStdString();
  emit formChanged();
  // The quote's lines hold a time written in this locale, so they need a refresh along with the
  // form.
  emit quoteChanged();
}

std::optional<wallet::WalletRecord> AnyChainFundState::fundedWallet() const {
  return funding_ ? funding_->fundedWallet() : std::nullopt;
}

// The choice is kept as an id and looked up each time, so it survives a reload of the list. An id
// that the list does not hold counts as no choice.
std::optional<IntentsToken> AnyChainFundState::src() const {
  for (const auto& token : tokens_)
    if (token.assetId == source_) return token;
  return std::nullopt;
}

AnyChainRules::Destination AnyChainFundState::dest() const {
  // The index needs no check here, as setTarget() refuses values outside the list.
  return AnyChainRules::destination(goal_, AnyChainRules::targets()[static_cast<std::size_t>(target_)]);
}

// Null when no token is chosen, when there is no funded wallet, or when the rules give no address
// of the wallet's own for that token.
std::optional<std::string> AnyChainFundState::ownRefund() const {
  const auto token = src();
  const auto wallet = fundedWallet();
  if (!token || !wallet) return std::nullopt;
  return AnyChainRules::ownRefund(*token, *wallet);
}

std::string AnyChainFundState::refundAddress() const {
  // The wallet's own address wins over typed text, even if the field still holds some from an
  // earlier source.
  if (auto own = ownRefund()) return *own;
  return QString(refund_).trimmed().toStdString();
}

double AnyChainFundState::value() const {
  // Text that does not parse counts as 0, which canRequest() turns down.
  const auto value = TradeAmount::value(amount_.toStdString(), locale_);
  return value ? *value : 0;
}

QString AnyChainFundState::title() const {
  return showing() ? QStringLiteral("Send to this address") : QStringLiteral("Add funds from any chain");
}

QString AnyChainFundState::subtitle() const {
  const auto d = dest();
  return q("Arrives as " + d.symbol + " on " + AnyChainRules::placeName(d.place));
}

QVariantList AnyChainFundState::sources() const {
  QVariantList out;
  for (const auto& token : AnyChainRules::options(tokens_)) {
    out.push_back(QVariantMap{{"id", q(token.assetId)},
                              {"title", q(AnyChainRules::label(token))},
                              {"logo", q(AnyChainRules::logoKey(token))}});
  }
  return out;
}

void AnyChainFundState::setSource(const QString& assetId) {
  if (assetId.toStdString() == source_) return;
  source_ = assetId.toStdString();
  emit formChanged();
}

int AnyChainFundState::sourceIndex() const {
  // The index counts within the same options list that sources() shows, not within tokens_, whose
  // positions can differ.
  const auto list = AnyChainRules::options(tokens_);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].assetId == source_) return static_cast<int>(i);
  return -1;
}

QVariantList AnyChainFundState::targets() const {
  QVariantList out;
  for (const auto& t : AnyChainRules::targets())
    out.push_back(QVariantMap{{"title", q(t.symbol + " on " + t.chain.name)}, {"logo", q(t.symbol)}});
  return out;
}

void AnyChainFundState::setTarget(int index) {
  if (index < 0 || index >= static_cast<int>(AnyChainRules::targets().size()) || index == target_) return;
  target_ = index;
  emit formChanged();
}

void AnyChainFundState::setAmount(const QString& amount) {
  if (amount == amount_) return;
  amount_ = amount;
  emit formChanged();
}

QString AnyChainFundState::amountTrailing() const {
  const auto token = src();
  return q(AnyChainRules::amountTrailing(token ? token->price : std::nullopt, value()));
}

QString AnyChainFundState::refundForm() const {
  // Gives "" without a source, "own" when the wallet can take the refund itself, and "field" when
  // the user has to type an address.
  if (!src()) return {};
  return ownRefund() ? QStringLiteral("own") : QStringLiteral("field");
}

QString AnyChainFundState::refundLabel() const {
  const auto token = src();
  if (!token) return {};
  return q("Your " + AnyChainRules::refundChainName(token->blockchain) + " address for refunds");
}

QString AnyChainFundState::ownRefundLine() const {
  const auto own = ownRefund();
  return own ? q(AnyChainRules::ownRefundLine(*own)) : QString();
}

void AnyChainFundState::setRefund(const QString& refund) {
  if (refund == refund_) return;
  refund_ = refund;
  emit formChanged();
}

QString AnyChainFundState::refundEcho() const {
  const auto token = src();
  // Echoes just a typed address on a chain where the rules cannot check it; the other cases give
  // an empty string.
  if (!token || ownRefund() || AnyChainRules::refundCheckable(token->blockchain)) return {};
  return q(refundAddress());
}

QString AnyChainFundState::note() const {
  return q(
      "VESK Intents gives you a one-time address on that chain. Send from any exchange or wallet; "
      "solvers swap it and pay out to your own " +
      AnyChainRules::placeName(dest().place) + " address.");
}

bool AnyChainFundState::offerSwap() const {
  const auto wallet = fundedWallet();
  if (!wallet || !funding_) return false;
  return !funding_->wallets().holdings(wallet->id.uuidString(), std::nullopt).empty();
}

bool AnyChainFundState::canRequest() const {
  // This asks only that a refund address is present; whether it fits the chain is tested in
  // getAddress(), which can then give a reason.
  return !busy_ && src() && value() > 0 && !refundAddress().empty() && fundedWallet();
}

QString AnyChainFundState::depositAddress() const {
  return showing() ? q(*quote_->depositAddress) : QString();
}

QString AnyChainFundState::addressText() const {
  return showing() ? q(AnyChainRules::addressText(*quote_->depositAddress)) : QString();
}

QString AnyChainFundState::memo() const {
  return showing() && quote_->depositMemo ? q(*quote_->depositMemo) : QString();
}

QString AnyChainFundState::qrLogo() const { return q(AnyChainRules::qrLogo(quoted_)); }

std::string AnyChainFundState::shortTime(platform::Date date, const std::string& locale,
                                         const QTimeZone& zone) {
  // Seconds become milliseconds before the cast drops the rest: 1700000000.5 turns into
  // 1700000000500. The zone decides which hour is shown.
  const auto when = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date.unixSeconds() * 1000.0), zone);
  return QLocale(q(locale)).toString(when.time(), QLocale::ShortFormat).toStdString();
}

QVariantList AnyChainFundState::lines() const {
  if (!showing()) return {};
  const auto d = dest();
  const auto row = [](const std::string& key, const std::string& value) {
    return QVariantMap{{"key", q(key)}, {"value", q(value)}};
  };
  QVariantList out;
  out.push_back(row("Send", AnyChainRules::sendLine(*quote_, quoted_)));
  out.push_back(row("You get about", AnyChainRules::serviceAmount(quote_->amountOutFormatted) + " " +
                                         d.symbol + " on " + AnyChainRules::placeName(d.place)));
  out.push_back(row("Address valid until",
                    quote_->deadline ? shortTime(*quote_->deadline, locale_, zone_) : "the quote deadline"));
  out.push_back(row("Route", "VESK Intents (Drovo)"));
  // A refund address the wallet can't check is shown back whole before anything is sent.
  if (quotedRefund_) out.push_back(row("Refunds go to", *quotedRefund_));
  return out;
}

QString AnyChainFundState::footer() const {
  // Without an address on show the footer is empty; with one but no funding model it stays
  // "pending".
  if (!showing() || !funding_) return showing() ? QStringLiteral("pending") : QString();
  const auto& hook = funding_->anyChain().state;
  const auto state = hook ? hook(*quote_->depositAddress) : std::nullopt;
  // No tracked state yet reads the same as one still waiting for the deposit; any other status
  // gives "done".
  if (!state || state->status == wallet::IntentsStatus::pendingDeposit) return QStringLiteral("pending");
  return QStringLiteral("done");
}

QVariantMap AnyChainFundState::progress() const {
  if (!showing() || !funding_ || !funding_->anyChain().progress) return {};
  return funding_->anyChain().progress(*quote_->depositAddress);
}

void AnyChainFundState::setError(std::optional<std::string> error) {
  // An unchanged error emits nothing, so the same failure in a row is not announced twice unless
  // it was cleared in between, as getAddress() does.
  if (error == error_) return;
  error_ = std::move(error);
  emit errorChanged();
  emit tokensChanged();
  // Clearing the error changes the property but is not a failure.
  if (error_) emit failed();
}

void AnyChainFundState::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  emit busyChanged();
  // canRequest() reads busy_, so the form has to be told as well.
  emit formChanged();
}

void AnyChainFundState::fail(std::string text) {
  // The error is in place before busy ends, so a view that redraws on busyChanged already finds
  // it.
  setError(std::move(text));
  setBusy(false);
}

void AnyChainFundState::load() {
  if (!funding_) return;
  // The hook is copied, so the task can run without touching this object, which may be gone by
  // then.
  const auto hook = funding_->anyChain().tokens;
  // Each load takes the next ticket. If load 2 starts while load 1 is still out, the answer with
  // ticket 1 no longer equals loads_ and is dropped, whichever arrives first.
  const std::uint64_t ticket = ++loads_;
  QPointer<AnyChainFundState> self = this;
  // Captured by reference below, so it has to outlive the task.
  auto& main = funding_->main();
  funding_->requests().spawn([hook, ticket, self, &main](std::stop_token stop) {
    // Starts as the no-answer text, which therefore remains when the hook is unset or throws
    // something that is not a std::exception.
    std::variant<std::vector<IntentsToken>, std::string> result = std::string(AnyChainRules::noAnswerText);
    try {
      if (hook) result = hook(stop);
    } catch (const wallet::DrovoError& e) {
      result = e.errorDescription();
    } catch (const std::exception& e) {
      // An exception with an empty message has nothing to tell, so it falls back to the general
      // text.
      result = *e.what() ? failureText(e, "funding") : std::string(AnyChainRules::noAnswerText);
    } catch (...) {}
    main.post([self, ticket, result = std::move(result)] {
      if (!self || ticket != self->loads_) return;
      if (const auto* list = std::get_if<std::vector<IntentsToken>>(&result)) {
        self->tokens_ = *list;
        emit self->tokensChanged();
        emit self->formChanged();
      } else {
        self->setError(std::get<std::string>(result));
      }
    });
  });
}

void AnyChainFundState::getAddress() {
  const auto token = src();
  const auto payee = fundedWallet();
  if (!funding_ || busy_ || !token || !payee) return;
  // Busy is set before the remaining checks, so each early exit from here on has to go through
  // fail(), which clears it; a plain return would leave the form locked.
  setBusy(true);
  // Clearing the old error lets the same message be announced again if this attempt fails the same
  // way.
  setError(std::nullopt);

  const auto d = dest();
  // The refund address and whether it was typed are fixed now, so later edits to the form do not
  // reach the running request.
  const std::string refund = refundAddress();
  const bool typed = !ownRefund();
  const auto recipient = AnyChainRules::recipient(d.place, *payee);
  if (!recipient) return fail(AnyChainRules::noAccountText);
  // Only a chain has a token record to look up here; other kinds of place pass none.
  const auto appToken = d.place.kind() == IntentsPlace::Kind::chain ? d.place.chain()->token(d.symbol)
                                                                    : std::optional<wallet::Token>();
  const auto asset = wallet::IntentsAssets::token(d.symbol, d.place, tokens_, appToken);
  if (!asset) {
    return fail("VESK Intents doesn't list " + d.symbol + " on " + AnyChainRules::placeName(d.place) + ".");
  }
  // The wallet's own address skips this test, which is for what the user typed.
  if (typed) {
    if (auto problem = AnyChainRules::refundProblem(*token, refund)) return fail(std::move(*problem));
  }
  // The locale's decimal separator is needed to read the typed amount. If either normalizing or
  // converting to the token's base units fails, the request stops with the message below.
  const auto plain = AmountText::normalize(amount_.toStdString(), decimalSeparator(locale_));
  const auto units = plain ? AnyChainRules::baseUnits(*plain, token->decimals) : std::nullopt;
  if (!units) return fail("That amount is too small to send as " + token->symbol + ".");

  IntentsQuoteRequest request;
  request.dry = false;
  request.swapType = IntentsQuoteRequest::SwapType::flexInput;
  // Basis points are hundredths of a percent, so 100 allows 1 percent.
  request.slippageBps = 100;
  request.originAsset = token->assetId;
  request.destinationAsset = asset->assetId;
  request.amount = *units;
  request.recipient = *recipient;
  request.refundTo = refund;
  request.refundType = "ORIGIN_CHAIN";
  request.deadline = funding_->now().adding(7200);
  request.confidentiality = IntentsQuoteRequest::Confidentiality::publicSwap;

  QPointer<AnyChainFundState> self = this;
  // Held apart from self, because the quote still has to be recorded when this object is gone but
  // the funding model lives on.
  QPointer<FundingViewModel> funding = funding_;
  auto& main = funding_->main();
  const auto hook = funding_->anyChain().quote;
  const auto counter = quoteRequests_;
  const bool echo = typed && !AnyChainRules::refundCheckable(token->blockchain);
  // The form's values travel as copies, and mutable lets the retry change the swap type in the
  // task's own request.
  funding_->requests().spawn([=, &main, from = *token, walletID = payee->id](std::stop_token stop) mutable {
    std::optional<IntentsQuote> quote;
    std::exception_ptr error;
    const auto ask = [&](const IntentsQuoteRequest& r) {
      // Counted per call, before the hook is tested, so one press adds 2 when the first swap type
      // is refused and the second is tried.
      ++*counter;
      if (!hook) throw wallet::WalletError::blocked(AnyChainRules::noAnswerText);
      return hook(r, stop);
    };
    try {
      try {
        quote = ask(request);
      } catch (const wallet::DrovoError& e) {
        // Only an error whose message names the swap type leads to a second try, with exact input.
        // Others go on to the outer handler, as does a failure of the second try.
        if (e.message().find("swapType") == std::string::npos) throw;
        request.swapType = IntentsQuoteRequest::SwapType::exactInput;
        quote = ask(request);
      }
      // Both tests come before the quote is posted, so one without an address or a valid signature
      // is never recorded, tracked or shown.
      if (!quote->depositAddress) throw wallet::WalletError::badResponse(AnyChainRules::noAddressText);
      if (!quote->signatureValid) throw wallet::WalletError::blocked(AnyChainRules::unsignedText);
    } catch (...) {
      // Kept as a pointer to carry the exception into the posted function, where sentence() words
      // it.
      error = std::current_exception();
    }
    main.post([=, quote = std::move(quote)]() mutable {
      if (error || !funding) {
        if (self) self->fail(error ? sentence(error, from) : std::string(AnyChainRules::noAnswerText));
        return;
      }
      // Recorded and tracked whatever became of the sheet.
      const auto& hooks = funding->anyChain();
      // The record is written before the reload and the tracking start, and any hook may be unset.
      // All of them read the quote before it is moved into issued() below.
      if (hooks.record) hooks.record(AnyChainRules::record(*quote, from, d, walletID, funding->now()));
      if (hooks.reload) hooks.reload();
      if (hooks.track) hooks.track(*quote->depositAddress);
      if (!self) return;
      // Set before issued() emits quoteChanged, since lines() and qrLogo() read these beside the
      // quote and would otherwise draw the previous values.
      self->quoted_ = from;
      self->quotedRefund_ = echo ? std::optional(refund) : std::nullopt;
      self->issued(std::move(*quote));
    });
  });
}

void AnyChainFundState::issued(IntentsQuote quote) {
  quote_ = std::move(quote);
  emit quoteChanged();
  emit trackingChanged();
  // Busy ends last, so the form does not unlock before the address is there to show.
  setBusy(false);
}

void AnyChainFundState::startOver() {
  if (!showing()) return;
  // Copied out, so the hook's argument does not depend on quote_ staying set while it runs.
  const std::string address = *quote_->depositAddress;
  if (funding_ && funding_->anyChain().hide) funding_->anyChain().hide(address);
  back();
  emit notice(QString::fromUtf8(AnyChainRules::hiddenText));
}

// Drops the quote with its token and echoed refund, so no part of an old quote remains. The form's
// inputs stay for another request, and no hook is called, so the record made earlier is left
// alone.
void AnyChainFundState::back() {
  if (!quote_) return;
  quote_.reset();
  quoted_.reset();
  quotedRefund_.reset();
  emit quoteChanged();
  emit trackingChanged();
}

void AnyChainFundState::copied() {
  // A rising count makes each copy a change of its own, even when the same address is copied
  // twice.
  ++copies_;
  emit copiesChanged();
}

void AnyChainFundState::openSwap() {
  if (funding_) funding_->openSwap();
}

void AnyChainFundState::close() {
  if (funding_) funding_->close();
}

}  // namespace brisel::app
