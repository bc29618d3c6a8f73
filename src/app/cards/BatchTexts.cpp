/*
 * Works out the wording, counts, symbols and tones of a batch from its rows' statuses at the
 * moment of the call, keeping nothing between calls. The figures rest on two helpers: one counts
 * rows in a given status, the other counts the rows that are not invalid, so left-out rows weigh
 * on no progress figure. Whether a run is under way is not read from the plan; callers pass it in.
 * Where several states hold at once, the order of the tests decides which text wins.
 */
#include "app/cards/BatchTexts.h"

#include "core/text/Names.h"

#include <algorithm>

namespace brisel::app {

namespace {

using Status = wallet::BatchRow::Status;

std::size_t count(const wallet::BatchPlan& plan, Status status) {
  return static_cast<std::size_t>(std::count_if(
      plan.rows.begin(), plan.rows.end(), [&](const wallet::BatchRow& row) { return row.status == status; }));
}

// The base for progress, titles and button texts: 7 rows with 2 invalid give 5. The difference
// can't drop below zero, since the invalid rows are part of the size.
std::size_t validCount(const wallet::BatchPlan& plan) {
  return plan.rows.size() - count(plan, Status::invalid);
}

// Counts the way the list writes them: only whole characters of the text (UTF-8 lead bytes).
std::size_t characters(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Cuts just before character n + 1 begins, so a multi-byte character is never split. The test
// order matters: `seen` moves only on lead bytes, because && skips the increment for continuation
// bytes.
std::string firstCharacters(const std::string& text, std::size_t n) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == n) return text.substr(0, i);
  }
  return text;
}

// Walks backwards. The lead byte is the last byte of a character met from this side, so cutting at
// the n-th one keeps that character whole.
std::string lastCharacters(const std::string& text, std::size_t n) {
  std::size_t seen = 0;
  for (std::size_t i = text.size(); i-- > 0;) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++seen == n) return text.substr(i);
  }
  return text;
}

}  // namespace

std::string BatchTexts::shortAddress(const wallet::BatchRow& row) {
  if (row.address.empty()) return row.input;
  // Six leading and four trailing characters make ten, so up to that length there is nothing to
  // hide. From eleven on the middle gives way to the ellipsis.
  if (characters(row.address) <= 10) return row.address;
  return firstCharacters(row.address, 6) + "\u2026" + lastCharacters(row.address, 4);
}

// There is no default label, so a compiler that warns about unhandled enum values points here when
// a status is added. A ready row falls through to the empty text.
std::string BatchTexts::stateText(const wallet::BatchRow& row) {
  switch (row.status) {
    case Status::invalid:
      return row.problem.value_or("Left out");
    case Status::sent:
      // A sent row can carry a text of its own in `error`; it replaces the waiting words, while
      // the tone stays amber.
      return row.error.value_or("Sent, confirming");
    case Status::confirmed:
      return "Sent";
    case Status::failed:
      return row.error.value_or("Failed");
    case Status::ready:
      break;
  }
  return "";
}

std::string BatchTexts::stateTone(const wallet::BatchRow& row) {
  switch (row.status) {
    case Status::confirmed:
      return "green";
    case Status::sent:
      return "amber";
    case Status::failed:
    case Status::invalid:
      return "red";
    case Status::ready:
      break;
  }
  return "";
}

std::string BatchTexts::amountText(const wallet::BatchRow& row, const std::string& symbol) {
  return row.amount.empty() ? "\u2013" : row.amount + " " + symbol;
}

// Needs both the hash and a known chain; the chain may still answer with no page, and then the row
// has no link either.
std::optional<std::string> BatchTexts::link(const wallet::BatchRow& row, const wallet::BatchPlan& plan) {
  if (!row.hash) return std::nullopt;
  const auto chain = plan.chain();
  if (!chain) return std::nullopt;
  return chain->explorerTxURL(*row.hash);
}

// The link is asked first because the filled symbols and the clock stand for something to open.
// Without a link, a failed row gets the same faint minus as an invalid one, and a sent or
// confirmed row gets no symbol.
std::pair<std::string, std::string> BatchTexts::mark(const wallet::BatchRow& row,
                                                     const wallet::BatchPlan& plan) {
  if (link(row, plan)) {
    if (row.status == Status::confirmed) return {"checkmark.circle.fill", "green"};
    if (row.status == Status::failed) return {"xmark.circle.fill", "red"};
    if (row.status == Status::sent) return {"clock", "amber"};
    return {"", ""};  // a link on a row of another state shows nothing to tap
  }
  if (row.status == Status::invalid || row.status == Status::failed) return {"minus.circle", "faintRed"};
  return {"", ""};
}

std::size_t BatchTexts::confirmed(const wallet::BatchPlan& plan) { return count(plan, Status::confirmed); }
std::size_t BatchTexts::failed(const wallet::BatchPlan& plan) { return count(plan, Status::failed); }

// Invalid rows don't count against it, so a plan with 3 ready and 1 invalid row passes. One row
// that is sent, confirmed or failed is enough to turn the buttons from starting to resuming. A
// plan without rows passes too.
bool BatchTexts::allReady(const wallet::BatchPlan& plan) {
  return std::all_of(plan.rows.begin(), plan.rows.end(), [](const wallet::BatchRow& row) {
    return row.status == Status::invalid || row.status == Status::ready;
  });
}

std::string BatchTexts::networkName(const wallet::BatchPlan& plan) {
  const auto chain = plan.chain();
  return chain ? chain->name : "";
}

std::string BatchTexts::headTitle(const wallet::BatchPlan& plan) {
  return plan.source.value_or("Batch send");
}

bool BatchTexts::progressShown(const wallet::BatchPlan& plan, bool running) {
  return confirmed(plan) > 0 || running || failed(plan) >= 1;
}

// A finished plan says so even while its run is still marked as running. Failures are named only
// once the run is over, so a resumed plan reads as sending, not as failed.
std::string BatchTexts::statusText(const wallet::BatchPlan& plan, bool running) {
  if (plan.done()) return "All sent";
  if (running) return "Sending\u2026";
  if (const auto n = failed(plan); n >= 1) return std::to_string(n) + " failed";
  return "Stopped";
}

std::string BatchTexts::countText(const wallet::BatchPlan& plan) {
  return std::to_string(confirmed(plan)) + " / " + std::to_string(validCount(plan));
}

// The divisor is at least 1: a plan with no valid rows gives 0 / 1 = 0 instead of the NaN of 0 /
// 0. Rows sent but not yet confirmed add nothing: 2 confirmed of 5 valid is 0.4.
double BatchTexts::fraction(const wallet::BatchPlan& plan) {
  return static_cast<double>(confirmed(plan)) /
         static_cast<double>(std::max<std::size_t>(validCount(plan), 1));
}

std::string BatchTexts::cardButton(const wallet::BatchPlan& plan, bool running) {
  if (running) return "Open";
  return allReady(plan) ? "Review" : "Resume";
}

std::string BatchTexts::doneText(const wallet::BatchPlan& plan) {
  return "All " + std::to_string(validCount(plan)) + " sent";
}

// Counts all rows, invalid ones included, since the list shows them too: 9 rows cut at 5 give "+ 4
// more". No limit, or one that covers the list, gives no text.
std::string BatchTexts::moreText(const wallet::BatchPlan& plan, std::optional<std::size_t> limit) {
  if (!limit || *limit >= plan.rows.size()) return "";
  return "+ " + std::to_string(plan.rows.size() - *limit) + " more";
}

std::string BatchTexts::title(const wallet::BatchPlan& plan) {
  const std::size_t n = validCount(plan);
  return "Send " + plan.total + " " + plan.symbol + " to " + std::to_string(n) + " address" +
         (n == 1 ? "" : "es");
}

std::string BatchTexts::reviewWords(const wallet::BatchPlan& plan) {
  constexpr std::size_t named = 3;
  std::string payees;
  std::size_t listed = 0, valid = 0;
  for (const auto& row : plan.valid()) {
    ++valid;
    // The loop goes on after the third address only to count the rest: 5 valid rows name 3 and end
    // with " and 2 more".
    if (listed == named) continue;
    payees += (listed ? ", " : "") + shortAddress(row);
    ++listed;
  }
  if (valid > listed) payees += " and " + std::to_string(valid - listed) + " more";
  std::string words = title(plan);
  // Overwrites a single byte, which works because title() begins with a plain ASCII "S". A new
  // wording there has to keep that or change this line.
  words.front() = 's';  // "Send …" in the middle of a sentence
  return payees.empty() ? words : words + " (" + payees + ")";
}

std::string BatchTexts::subtitle(const wallet::BatchPlan& plan) {
  std::vector<std::string> parts;
  if (const auto chain = plan.chain()) parts.push_back(chain->name);
  if (plan.source) parts.push_back(*plan.source);
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : ", ") + part;
  return out;
}

std::vector<std::pair<std::string, std::string>> BatchTexts::summary(
    const wallet::BatchPlan& plan, const std::optional<std::string>& walletName) {
  const std::size_t left = count(plan, Status::invalid);
  const auto chain = plan.chain();
  std::string recipients = std::to_string(validCount(plan));
  if (left > 0) recipients += ", " + std::to_string(left) + " left out";
  std::vector<std::pair<std::string, std::string>> out{
      {"From", walletName ? core::names::inSentence(*walletName) : std::string("Wallet")},
      {"Network", chain ? chain->name : plan.chainID},
      {"Recipients", recipients},
      {"Total", plan.total + " " + plan.symbol},
      {"Network fees", "up to " + plan.feeText},
  };
  if (plan.origin == wallet::ActionOrigin::agent)
    out.emplace_back("Asked for by", "Brisel, from your message");
  return out;
}

std::string BatchTexts::progress(const wallet::BatchPlan& plan) {
  const std::size_t n = validCount(plan);
  const std::size_t out = count(plan, Status::sent) + count(plan, Status::confirmed);
  // The row in hand is the one after those already out: 1 sent or confirmed of 5 gives "Sending 2
  // of 5". With all 5 out the minimum holds it at 5. Failed rows are not counted as out.
  return "Sending " + std::to_string(std::min(n, out + 1)) + " of " + std::to_string(n);
}

// Shares its order with statusText(): done wins over running. The approving words appear only
// while no valid row has been tried; after that the button tells how many rows remain.
std::string BatchTexts::sheetButton(const wallet::BatchPlan& plan, bool running) {
  if (plan.done()) return "Done";
  if (running) return progress(plan);
  if (allReady(plan)) return "Approve and send";
  return "Resume, " + std::to_string(plan.remaining().size()) + " left";
}

}  // namespace brisel::app
