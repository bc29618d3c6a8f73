/*
 * Works out the progress display of a swap from two optional inputs, its stored record and its
 * latest status answer. status() picks the one status that both steps() and problem() build on, so
 * the markers and the boxed note agree. steps() places each of the four steps before, at or after
 * the current one and asks detail() for its second line. variant() runs both and packs the results
 * into Qt maps for the views. Nothing is kept between calls, and either input may be missing.
 */
#include "app/swap/IntentsTimeline.h"

#include "app/swap/IntentsFmt.h"

#include <QVariantList>

namespace brisel::app::IntentsTimeline {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

// Characters as the user counts them: the texts here are addresses and hashes, so code points do.
std::u32string points(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU32String();
}
std::string utf8(const std::u32string& text) { return QString::fromStdU32String(text).toStdString(); }

// Shortens a text of `from` or more code points to its head, an ellipsis and its tail. `from` must
// be larger than head + tail, or the ends could overlap; the callers pass 19 for 8 + 6 and 15 for
// 6 + 4. A text of 19 characters thus becomes 15.
std::string shortForm(std::string_view text, std::size_t from, std::size_t head, std::size_t tail) {
  const auto all = points(text);
  if (all.size() < from) return std::string(text);
  return utf8(all.substr(0, head)) + std::string(kEllipsis) + utf8(all.substr(all.size() - tail));
}

// Only web pages are opened from an answer of the service.
std::optional<std::string> webLink(const std::optional<std::string>& url) {
  if (!url) return std::nullopt;
  // rfind with position 0 can match only at the start, which makes it a prefix test. It is
  // case-sensitive, and a link with any other scheme is dropped, so the step has no link.
  if (url->rfind("https://", 0) == 0 || url->rfind("http://", 0) == 0) return url;
  return std::nullopt;
}

std::string destination(const std::optional<wallet::IntentsSwapState>& state) {
  // The fallback words have to fit the notes in problem(), which put this result after "to".
  if (!state || !state->refundTo) return "your address";
  return shortAddress(*state->refundTo);
}

std::optional<std::string> fromSymbol(const std::optional<wallet::TrackedSwap>& swap) {
  return swap ? IntentsFmt::trackedSymbol(swap->from) : std::nullopt;
}

std::optional<std::string> detail(int index, const std::optional<wallet::TrackedSwap>& swap,
                                  const std::optional<wallet::IntentsSwapState>& state,
                                  wallet::IntentsStatus status, bool external) {
  using S = wallet::IntentsStatus;
  switch (index) {
    case 0:
      // The wallet's own transaction hash comes first, even for an external swap; the waiting text
      // is for an external one with no hash on record.
      if (swap && swap->txHash) return shortHash(*swap->txHash);
      if (external) return "Waiting for it to arrive";
      return std::nullopt;
    case 1: {
      if (!state || state->originTxs.empty()) return std::nullopt;
      const auto& first = state->originTxs.front().hash;
      // A hash that differs from the recorded one, or has no recorded one to match, is shown here
      // as new information. A matching hash already stands under step 0, so this step says only
      // that the deposit is confirmed, and only for the four statuses below.
      if (!swap || !swap->txHash || first != *swap->txHash) return shortHash(first);
      if (status == S::processing || status == S::success || status == S::refunded || status == S::failed)
        return "Deposit confirmed";
      return std::nullopt;
    }
    case 2: {
      const std::size_t n = state ? state->veskTxs.size() : 0;
      if (n == 0) return std::nullopt;
      return std::to_string(n) + " VESK transaction" + (n == 1 ? "" : "s");
    }
    default:
      // Index 3, the delivery. The amount counts as arrived only on success; before that an amount
      // in the answer is left out here.
      if (status != S::success || !state || !state->amountOutFormatted) return std::nullopt;
      return IntentsFmt::amount(*state->amountOutFormatted,
                                swap ? IntentsFmt::trackedSymbol(swap->to) : std::nullopt) +
             " arrived";
  }
}

std::string_view markName(Mark mark) {
  switch (mark) {
    case Mark::done:
      return "done";
    case Mark::problem:
      return "problem";
    case Mark::active:
      return "active";
    case Mark::pending:
      return "pending";
  }
  // Reached only by a value outside the enumerators, which then reads as pending.
  return "pending";
}

QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

wallet::IntentsStatus status(const std::optional<wallet::TrackedSwap>& swap,
                             const std::optional<wallet::IntentsSwapState>& state) {
  // The answer wins over the status stored in the record, even when the two differ.
  if (state) return state->status;
  if (swap) return swap->status;
  return wallet::IntentsStatus::pendingDeposit;
}

std::vector<Step> steps(const std::optional<wallet::TrackedSwap>& swap,
                        const std::optional<wallet::IntentsSwapState>& state, bool external) {
  using S = wallet::IntentsStatus;
  const S s = status(swap, state);
  const int current = s.step();
  std::vector<Step> out(4);
  out[0].title = external ? "You send to the deposit address" : "Deposit sent from your wallet";
  out[1].title = "Drovo sees the deposit";
  out[2].title = "Solvers swap it on VESK Intents";
  out[3].title = "Delivered to " + (swap ? swap->toPlaceName : std::string("you"));
  for (int i = 0; i < 4; ++i) {
    Step& step = out[static_cast<std::size_t>(i)];
    step.current = i == current;
    // Success closes its own step as well as those before it. For a current step of 2 without a
    // problem, steps 0 and 1 are done, 2 is active and 3 is pending.
    if (i < current || (i == current && s == S::success)) {
      step.mark = Mark::done;
      step.symbol = "checkmark.circle.fill";
      step.tint = "green";
    } else if (i == current && s.isProblem()) {
      step.mark = Mark::problem;
      step.symbol =
          s == S::incompleteDeposit ? "exclamationmark.circle.fill" : "arrow.uturn.backward.circle.fill";
      // Red is kept for a failed swap; an incomplete deposit and other problems are amber.
      step.tint = s == S::failed ? "red" : "amber";
    } else if (i == current) {
      step.mark = Mark::active;
    } else {
      step.mark = Mark::pending;
    }
    step.detail = detail(i, swap, state, s, external);
  }
  if (state && !state->originTxs.empty()) out[0].link = webLink(state->originTxs.front().url);
  // The delivery link waits for success, so a destination transaction reported earlier isn't
  // linked yet.
  if (s == S::success && state && !state->destinationTxs.empty())
    out[3].link = webLink(state->destinationTxs.front().url);
  return out;
}

std::optional<Note> problem(const std::optional<wallet::TrackedSwap>& swap,
                            const std::optional<wallet::IntentsSwapState>& state) {
  using S = wallet::IntentsStatus;
  switch (status(swap, state)) {
    case S::failed:
      return Note{"xmark.octagon", "red",
                  "The swap failed and nothing was delivered. Drovo returns deposits to " +
                      destination(state) + "; the explorer shows where the funds are."};
    case S::refunded: {
      const std::string amount = state && state->refundedFormatted
                                     ? IntentsFmt::amount(*state->refundedFormatted, fromSymbol(swap))
                                     : std::string("the deposit");
      const std::string reason =
          state && state->refundReason ? " (" + reasonText(*state->refundReason) + ")" : std::string();
      return Note{"arrow.uturn.backward.circle", "amber",
                  "Refunded " + amount + " to " + destination(state) + reason + ". Nothing was swapped."};
    }
    case S::incompleteDeposit: {
      // The deposit is counted in the token the user sends, so the symbol comes from the record's
      // `from` text. Without an amount the sentence starts "Only part arrived".
      const std::string amount = state && state->depositedFormatted
                                     ? IntentsFmt::amount(*state->depositedFormatted, fromSymbol(swap))
                                     : std::string("part");
      return Note{"exclamationmark.circle", "amber",
                  "Only " + amount + " arrived, less than the quote needs. " +
                      "Send the rest to the same address before the quote expires, or it all goes back to " +
                      destination(state) + "."};
    }
    default:
      return std::nullopt;
  }
}

std::string shortHash(std::string_view text) { return shortForm(text, 19, 8, 6); }

std::string shortAddress(std::string_view text) { return shortForm(text, 15, 6, 4); }

std::string reasonText(std::string_view code) {
  if (code == "PARTIAL_DEPOSIT") return "less than the quoted amount arrived";
  if (code == "DEADLINE_EXCEEDED" || code == "EXPIRED") return "the quote expired";
  // An unlisted code is still made readable: "SOME_OTHER_CODE" becomes "some other code".
  QString words = text(code);
  words.replace(QLatin1Char('_'), QLatin1Char(' '));
  return words.toLower().toStdString();
}

QVariantMap variant(const std::optional<wallet::TrackedSwap>& swap,
                    const std::optional<wallet::IntentsSwapState>& state, bool external) {
  QVariantList list;
  for (const auto& step : steps(swap, state, external)) {
    list.push_back(QVariantMap{{"title", QString::fromStdString(step.title)},
                               {"detail", QString::fromStdString(step.detail.value_or(""))},
                               {"mark", text(markName(step.mark))},
                               {"symbol", QString::fromStdString(step.symbol)},
                               {"tint", QString::fromStdString(step.tint)},
                               {"current", step.current},
                               {"link", QString::fromStdString(step.link.value_or(""))}});
  }
  const auto note = problem(swap, state);
  // The note map is present even without a problem, with all three texts empty, so a view can read
  // its keys without testing for the map first.
  QVariantMap noteMap{{"symbol", QString::fromStdString(note ? note->symbol : "")},
                      {"tint", QString::fromStdString(note ? note->tint : "")},
                      {"text", QString::fromStdString(note ? note->text : "")}};
  return {{"steps", list}, {"note", noteMap}};
}

}  // namespace brisel::app::IntentsTimeline
