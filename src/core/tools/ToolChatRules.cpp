// The text rules of the tool loop: what the user asked for, what the model claims, which figures a
// reply may quote, and how review actions are named and gathered.

#include "core/text/Graphemes.h"
#include "core/tools/ClaimWords.h"
#include "core/tools/MoneyIntent.h"
#include "core/text/TextPattern.h"
#include "core/tools/ToolChat.h"
#include "core/tools/ToolGuard.h"
#include "core/tools/TypedFigure.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <charconv>
#include <cmath>

namespace brisel::core {

namespace {

// True when a clause of the normalized reply matches one of the first `count` patterns, unless a
// negation or a condition ("once", "if", "will") stands in that part of the clause (a clause's parts
// are joined by "so", "and", "but", …), or a leading condition ("if you approve, …") in an earlier
// clause of its sentence.
//
// A clause is only searched when it holds one of the patterns' own content words (every pattern needs
// at least one: "sent", "through", "ready", …), which keeps the check fast on long replies.
bool claims(std::string_view normalized, const TextPattern& negation, const TextPattern* condition,
            const std::vector<std::string_view>& sources, const TextPattern* patterns, std::size_t count) {
  static const std::set<std::string, std::less<>> leading{"once",   "if",   "until",
                                                          "unless", "when", "whenever"};
  // The content words, read once per pattern list.
  static std::mutex cacheMutex;
  static std::map<const void*, std::set<std::string, std::less<>>> cache;
  std::unique_lock cacheLock(cacheMutex);
  auto& content = cache[&sources];
  if (content.empty()) {
    static const std::set<std::string, std::less<>> common{
        "has", "have", "had",   "been", "is", "are", "was", "were", "the", "your", "now",
        "it",  "its",  "their", "all",  "on", "for", "ve",  "me",   "be",  "of"};
    for (const auto source : sources) {
      std::string word;
      for (const char c : std::string(source) + " ") {
        if (c >= 'a' && c <= 'z') {
          word += c;
          continue;
        }
        if (word.size() >= 2 && !common.contains(word)) content.insert(word);
        word.clear();
      }
    }
  }
  cacheLock.unlock();
  const auto triggered = [&](const std::vector<std::string>& words) {
    for (const auto& w : words) {
      if (content.contains(w)) return true;
      if (w.size() > 2 && w.back() == 's' && content.contains(std::string_view(w).substr(0, w.size() - 1)))
        return true;
    }
    return false;
  };
  for (const auto& sentence : ClaimWords::sentences(normalized)) {
    bool conditional = false;
    for (const auto& clause : ClaimWords::clauses(sentence)) {
      const bool held = conditional;
      const auto words = ClaimWords::words(clause);
      if (condition &&
          std::any_of(words.begin(), words.end(), [&](const auto& w) { return leading.contains(w); }))
        conditional = true;
      if (held || !triggered(words)) continue;
      const auto free = [&](std::string_view part) {
        return !(condition && condition->search(part)) && !negation.search(part);
      };
      const auto matches = [&](std::string_view part) {
        for (std::size_t i = 0; i < count; ++i) {
          if (patterns[i].search(part)) return true;
        }
        return false;
      };
      if (free(clause)) {
        if (matches(clause)) return true;
        continue;
      }
      // A negation or condition takes back only the part of the clause it stands in.
      const auto parts = ClaimWords::joinedParts(clause);
      if (parts.size() < 2) continue;
      for (const auto& part : parts) {
        if (free(part) && matches(part)) return true;
      }
    }
  }
  return false;
}

template <std::size_t N, std::size_t... I>
std::array<TextPattern, N> compiled(const std::array<std::string_view, N>& sources,
                                    std::index_sequence<I...>) {
  return {TextPattern(sources[I])...};
}

std::optional<double> decimal(const std::string& text) {
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::vector<double> numbersWith(std::string_view text, const TextPattern& pattern) {
  std::vector<double> out;
  for (const auto& match : pattern.all(text)) {
    for (std::size_t g = 1; g < match.groups.size(); ++g) {
      if (!match.groups[g]) continue;
      std::string digits;
      for (char c : *match.groups[g]) {
        if (c != ',') digits += c;
      }
      if (const auto value = decimal(digits)) out.push_back(*value);
      break;
    }
  }
  return out;
}

std::string readyNote() {
  return "It's ready for your review below. Nothing moves until you approve it with " + ToolChat::bioWord() +
         ".";
}

}  // namespace

bool ToolChat::asksMoneyMove(std::string_view words) {
  static const TextPattern pattern(
      R"(\b(send|sending|sent|pay|paying|paid|transfer\w*|swap\w*|bridg\w*|convert|trade\w*|buy|sell|long|short|deposit\w*|withdraw\w*|multisend|batch|stake|supply|lend|order|position|leverage)\b)");
  return pattern.search(text::lowercased(words));
}

bool ToolChat::asksToSwap(std::string_view message) {
  static const TextPattern pattern(
      R"(^(please\s+|can you\s+|could you\s+)?(swap|bridge|convert|exchange|trade)\b)");
  const auto words = text::trimmed(text::lowercased(message));
  if (!pattern.search(words)) return false;
  for (const std::string_view question : {"how much", "what would", "quote"}) {
    if (words.find(question) != std::string::npos) return false;
  }
  return true;
}

bool ToolChat::namesMoneyMove(std::string_view reply) {
  static const TextPattern pattern(
      R"(\b(send|transfer|swap|bridge|trade|deposit|withdrawal|payment|multisend|batch send)s?\b)");
  return pattern.search(text::lowercased(reply));
}

bool ToolChat::claimsPrepared(std::string_view reply, bool inMoneyMessage) {
  static const TextPattern negation(R"(\b(nothing|not|no|never)\b|n't\b)");
  static constexpr std::array<std::string_view, 8> sources{
      R"(\b(trade|order|swap|send|transfer|position|deposit|withdrawal|payment|batch send)s?\s+(is\s+|are\s+)?(now\s+)?(prepared|ready for (your )?(review|approval)))",
      R"(\bprepared for (your )?(review|approval))",
      R"(\bready for (your )?(review|approval))",
      // The platform's own approval word counts as well ("your wallet password" on this system).
      R"(\bwaiting for (your )?(face id|touch id|wallet password|approval))",
      R"(\b(review|approval) (sheet|screen) (is )?open)",
      R"(\bi(['’]ve| have) prepared\b)",
      R"(\bon the review (sheet|screen)\b)",
      R"(\b(is|been|now|it|it['’]s)\s+(prepared|ready for (your )?(review|approval)))",
  };
  static const auto patterns = compiled(sources, std::make_index_sequence<sources.size()>());
  static const std::vector<std::string_view> words(sources.begin(), sources.end());
  const auto plain = ClaimWords::normalized(reply);
  return claims(plain, negation, nullptr, words, patterns.data(), inMoneyMessage ? patterns.size() : 7) ||
         ClaimWords::claimsPrepared(plain, inMoneyMessage);
}

bool ToolChat::claimsDone(std::string_view reply, bool inMoneyMessage) {
  static const TextPattern negation(R"(\b(nothing|not|no|never)\b|n't\b)");
  // "after" is no condition: "after checking your balance, I sent it" still claims the send.
  static const TextPattern condition(R"(\b(once|when|whenever|if|until|unless|will|would|shall)\b|'ll\b)");
  // The usual past-tense forms of sending, swapping, transferring, executing and confirming. The
  // first ones name the money move or the transaction themselves and count in any reply; the last
  // ones ("it's done", "Sent!") only where the message or the reply is about a money move.
  constexpr std::size_t anyReply = 9;
  static constexpr std::array<std::string_view, 16> sources{
      R"(\b(send|swap|transfer|trade|order|deposit|withdrawal|payment|transaction|bridge|funds|money)s? (has |have |had )?(went|gone) through\b)",
      R"(\b(has|have|had) been (sent|transferred|swapped|bridged|deposited|withdrawn|executed|completed|filled|paid|confirmed|submitted|broadcast|processed|settled)\b)",
      R"(\bsuccessfully (sent|transferred|swapped|bridged|deposited|withdrew|withdrawn|executed|placed|filled|paid|completed|confirmed|submitted|broadcast|processed)\b)",
      R"(\b(sent|transferred|swapped|bridged|deposited|withdrawn|executed|placed|filled|paid|completed|confirmed|submitted|broadcast|processed) successfully\b)",
      R"(\btransaction (is|was) (complete|confirmed|successful)\b)",
      R"(\b(your|the) (send|swap|transfer|trade|order|deposit|withdrawal|payment|batch send)s? (is|are|was|were) (now )?(done|complete|completed|confirmed|sent|filled|executed|through)\b)",
      R"(\b(send|swap|transfer|trade|order|deposit|withdrawal|payment|transaction|bridge|tx|batch send)s?\s+(has been |have been |had been |was |were |is |are )?(now )?(successfully )?(sent|executed|confirmed|completed|submitted|broadcast|processed|settled|filled|successful)\b)",
      R"(\bi(['’]ve| have)? (sent|transferred|swapped|bridged|deposited|withdrawn|executed|paid|placed|submitted)\b)",
      R"(\b(payment|transfer|swap|transaction)s? (went out|is out|are out)\b)",
      // Only about a money move:
      R"(\b(went|gone) through\b)",
      R"(\b(was|were) (sent|transferred|swapped|bridged|deposited|withdrawn|executed|paid|confirmed)\b)",
      R"(\bit(['’]s| is) (done|sent|confirmed|complete|through)\b)",
      R"(\bfunds are (now )?in\b|(\b(is|are)|'s) on (its|their|the) way\b)",
      R"(^\s*(all )?(sent|swapped|transferred|bridged|executed|confirmed|completed|paid)\b)",
      // "The 5 USDC went out", "Order's in."
      R"(\b(went|gone|is|are)\s+out\b(?!\s+of\b)|'s\s+out\b(?!\s+of\b))",
      R"(\b(order|payment|transfer|trade|deposit|withdrawal|swap|send)s?('s| is| are) (now )?in\b(?!\s+(the|your|a|an|this|that)\b))",
  };
  static const auto patterns = compiled(sources, std::make_index_sequence<sources.size()>());
  static const std::vector<std::string_view> words(sources.begin(), sources.end());
  const auto plain = ClaimWords::normalized(reply);
  return claims(plain, negation, &condition, words, patterns.data(),
                inMoneyMessage ? patterns.size() : anyReply) ||
         ClaimWords::claimsDone(plain, inMoneyMessage);
}

namespace {

constexpr std::string_view nothingWaiting =
    "Nothing is waiting for your approval yet. Ask me to prepare it and the review will open.";
constexpr std::string_view notPrepared = "Nothing was prepared: ";
constexpr std::string_view cantSee =
    "\n\nTo be clear: I can't see approvals or results from here, so I don't know whether that went "
    "through. "
    "Activity in Wallets shows what actually happened.";

}  // namespace

std::string ToolChat::correctionFirst(std::string_view reply) {
  std::size_t at = std::string_view::npos;
  for (const auto head : {nothingWaiting, notPrepared, cantSee.substr(2)}) {
    const auto found = reply.find("\n\n" + std::string(head));
    if (found != std::string_view::npos) at = std::min(at, found);
  }
  if (at == std::string_view::npos) return std::string(reply);
  const auto before = text::trimmed(reply.substr(0, at));
  const auto correction = text::trimmed(reply.substr(at));
  return before.empty() ? correction : correction + "\n\n" + before;
}

std::string ToolChat::statusLine(const std::vector<std::string>& waiting, bool approvedMeanwhile) {
  if (waiting.empty()) {
    return approvedMeanwhile ? "Nothing is waiting for your approval."
                             : "Nothing is waiting for your approval, and nothing was sent.";
  }
  // Every review is named: a model's line in the window's words can't hide one among "and 2 more".
  std::string line = "Waiting for your approval: ";
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    // A review's own words may hold commas ("All, about 100 USDC"): longer lists part at semicolons.
    if (i > 0) line += waiting.size() == 2 ? " and " : (i + 1 == waiting.size() ? "; and " : "; ");
    line += waiting[i];
  }
  return line + (waiting.size() == 1 ? ". Nothing moves until you approve it."
                                     : ". Nothing moves until you approve them.");
}

namespace {

// A review's headline in the middle of a sentence: "Send 5 USDC" reads "send 5 USDC"; "BTC …" stays.
std::string inSentence(std::string text) {
  if (text.size() >= 2 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

std::optional<std::string> lineValue(const Approval& approval, std::string_view label) {
  for (const auto& line : approval.lines) {
    if (line.size() >= 2 && line[0] == label && !text::trimmed(line[1]).empty()) return text::trimmed(line[1]);
  }
  return std::nullopt;
}

}  // namespace

std::string ToolChat::approvalWords(const Approval& approval) {
  std::string out = inSentence(text::trimmed(approval.title));
  // The amount as the review shows it, where its headline has none ("Long BTC", "Withdraw all USDC").
  if (std::none_of(out.begin(), out.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    if (auto amount = lineValue(approval, "Size").value_or(lineValue(approval, "Amount").value_or(""));
        !amount.empty())
      out += " (" + amount + ")";
  }
  // The payee as shown; only the app's own "Your wallet" reads in sentence case, a name keeps its own.
  if (const auto to = lineValue(approval, "To")) out += " to " + (to->starts_with("Your ") ? inSentence(*to) : *to);
  return out;
}

std::optional<std::string> ToolChat::reviewWords(const Action& action) {
  if (action.approval) return approvalWords(*action.approval);
  if (!isReview(action)) return std::nullopt;
  // "earn-deposit:<chain>:<symbol>:<amount>": the Aave deposit review of that amount.
  constexpr std::string_view deposit = "earn-deposit:";
  if (action.open->starts_with(deposit)) {
    std::vector<std::string> parts;
    std::string_view rest = std::string_view(*action.open).substr(deposit.size());
    for (std::size_t at = rest.find(':'); at != std::string_view::npos; at = rest.find(':')) {
      parts.emplace_back(rest.substr(0, at));
      rest = rest.substr(at + 1);
    }
    parts.emplace_back(rest);
    if (parts.size() == 3 && !parts[1].empty() && !parts[2].empty())
      return "deposit " + parts[2] + " " + parts[1] + " into Aave";
  }
  return std::nullopt;
}

bool ToolChat::touchesMoney(std::string_view words, std::string_view reply) {
  const auto names = [](std::string_view text) {
    return TypedFigure::namesAmount(text) || !ToolGuard::addresses(JSONValue::fromString(std::string(text))).empty();
  };
  return names(words) || names(reply);
}

bool ToolChat::moneyTurn(std::string_view words, const std::vector<std::string>& toolLines, bool review,
                         std::string_view reply) {
  // Decided by what the turn touches, in any language; the verb list only adds turns.
  if (review || touchesMoney(words, reply) || asksMoneyMove(words)) return true;
  // Every money tool's status line ends so ("Preparing the transfer for your review"), a refused
  // call's too: it is shown before the guards run.
  if (std::any_of(toolLines.begin(), toolLines.end(),
                  [](const std::string& line) { return line.ends_with(" for your review"); }))
    return true;
  return correctionFirst(reply) != reply;
}

bool ToolChat::statusFirst(std::string_view reply, std::string_view words, const ClaimContext& context) {
  return correctionFirst(reply) != reply || !claimCorrection(reply, words, context).empty();
}

std::string ToolChat::claimCorrection(std::string_view said, std::string_view words,
                                      const ClaimContext& context) {
  std::string out;
  if (!context.prepared) {
    // Any tool that ran counts: an Add funds button or a price is no review either.
    // The ask's money in any language counts; a reply's own figures don't (a price answer is no
    // money move).
    const bool moneyTurn = context.moneyToolCalled || context.usedTools || asksMoneyMove(words) ||
                           namesMoneyMove(said) || touchesMoney(words, {});
    if (moneyTurn && claimsPrepared(said, true)) {
      out += "\n\n";
      out += context.notPreparedReason ? std::string(notPrepared) + *context.notPreparedReason
                                       : std::string(nothingWaiting);
    }
  }
  // A claimed execution is checked in every reply, a balance or price answer too; the wordings that
  // need a money context to mean a move count only there.
  const bool moneyContext = context.prepared || context.moneyToolCalled || context.usedTools ||
                            asksMoneyMove(words) || namesMoneyMove(said) || touchesMoney(words, {});
  // A result that stands now ("your long is open", "your USDC is now earning 4.5%") is as true of
  // what the user held before, so it counts only where the user asked for the move this turn.
  const auto asked = text::trimmed(text::lowercased(words));
  const bool question = asked.ends_with("?") || asked.starts_with("how ") || asked.starts_with("what") ||
                        asked.starts_with("is ") || asked.starts_with("which") || asked.starts_with("do ");
  const bool askedMove =
      context.moneyToolCalled || ((asksMoneyMove(words) || TypedFigure::namesAmount(words)) && !question);
  if (!context.executed && (claimsDone(said, moneyContext) ||
                            (askedMove && ClaimWords::claimsStanding(ClaimWords::normalized(said)))))
    out += cantSee;
  return out;
}

// Only a money tool's own result may stand behind a claim that money moved: text inside any other
// result (a data tool's list of past transfers, a quoted note) proves nothing about this reply.
bool ToolChat::reportsExecution(std::string_view content) {
  const auto value = JSONValue::parse(content);
  if (!value || !value->isObject()) return false;
  if (const auto executed = (*value)["executed"]; executed && executed->boolValue() == true) return true;
  const auto status = (*value)["status"];
  return status && status->string() == "sent";
}

std::vector<double> ToolChat::numbers(std::string_view text, std::string_view pattern) {
  const TextPattern compiled(pattern, TextPattern::caseInsensitive);
  return numbersWith(text, compiled);
}

bool ToolChat::numbersBacked(std::string_view reply, const std::vector<BriselPrompt::Message>& messages) {
  static const TextPattern claimed(
      R"(\$\s?([0-9][0-9,]*(?:\.[0-9]+)?)|([0-9][0-9,]*(?:\.[0-9]+)?)\s?(?:%|percent\b|usd\b|dollars\b))",
      TextPattern::caseInsensitive);
  static const TextPattern backing(R"(([0-9][0-9,]*(?:\.[0-9]+)?))", TextPattern::caseInsensitive);
  const auto figures = numbersWith(reply, claimed);
  if (figures.empty()) return true;
  std::string sources;
  bool first = true;
  for (const auto& message : messages) {
    const std::string* text = nullptr;
    if (const auto* user = std::get_if<BriselPrompt::User>(&message)) text = &user->text;
    if (const auto* tool = std::get_if<BriselPrompt::Tool>(&message)) text = &tool->text;
    if (!text) continue;
    if (!first) sources += '\n';
    sources += *text;
    first = false;
  }
  const auto backed = numbersWith(sources, backing);
  for (const double c : figures) {
    bool found = false;
    for (const double b : backed) {
      if (std::fabs(b - c) <= std::max(0.01 * std::fabs(b), 0.01)) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

std::optional<std::pair<std::string, std::string>> ToolChat::appRoute(std::string_view message) {
  if (auto arguments = MoneyIntent::multisendArguments(message))
    return std::pair{"prepare_multisend", std::move(*arguments)};
  if (auto arguments = MoneyIntent::depositArguments(message))
    return std::pair{"prepare_deposit", std::move(*arguments)};
  if (auto arguments = MoneyIntent::withdrawArguments(message))
    return std::pair{"prepare_withdraw", std::move(*arguments)};
  return std::nullopt;
}

bool ToolChat::opened(std::string_view content) {
  // The tool's own status, not any mention of it: an error may repeat the model's words.
  const auto value = JSONValue::parse(content);
  if (!value || !value->isObject() || (*value)["error"]) return false;
  const auto status = (*value)["status"];
  const auto text = status ? status->string() : std::nullopt;
  return text && (*text == "review_opened" || *text == "prepared_for_review");
}

bool ToolChat::isReview(const Action& action) {
  if (action.approval) return true;
  if (!action.open) return false;
  const auto& link = *action.open;
  return link.starts_with("batch:") || link.starts_with("earn-deposit:") || link.starts_with("agent-swap:");
}

std::optional<std::string> ToolChat::routeNote(const ToolOutcome& outcome, std::string_view tool,
                                               const JSONValue& arguments) {
  if (!outcome.action && !opened(outcome.content)) {
    const auto value = JSONValue::parse(outcome.content);
    if (!value) return std::nullopt;
    if (const auto error = (*value)["error"]; error && error->string()) return *error->string();
    if (const auto question = (*value)["question"]; question && question->string())
      return *question->string();
    if (const auto reasons = (*value)["reasons"]; reasons && reasons->arrayElements()) {
      const auto& list = *reasons->arrayElements();
      if (!list.empty() && list.front().string()) return *list.front().string();
    }
    return std::nullopt;
  }
  if (tool == "prepare_withdraw" && !arguments["amount"]) {
    std::string symbol;
    if (const auto value = arguments["symbol"]; value && value->string()) symbol = " " + *value->string();
    // The note says what was prepared: a share is a share, not everything.
    if (const auto percent = arguments["percent"]; percent && percent->kind() != JSONValue::Kind::null) {
      const auto share = percent->numberText() ? percent->numberText() : percent->string();
      if (share) {
        return "I opened the withdrawal of " + *share + "% of your" + symbol +
               " in Aave below. Nothing moves until you approve it with " + bioWord() + ".";
      }
    }
    return "I opened the withdrawal for all of your" + symbol +
           " in Aave below. Tell me an amount if you want less. Nothing moves until you approve it with " +
           bioWord() + ".";
  }
  return readyNote();
}

std::size_t ToolChat::recipientCount(std::string_view argumentsJSON) {
  const auto value = JSONValue::parse(argumentsJSON);
  if (!value) return 0;
  const auto recipients = (*value)["recipients"];
  const auto* list = recipients ? recipients->arrayElements() : nullptr;
  return list ? list->size() : 0;
}

bool ToolChat::isPayee(const std::optional<std::string>& address, std::string_view argumentsJSON) {
  if (!address) return true;
  const auto trimmed = text::trimmed(*address);
  if (trimmed.empty()) return true;
  const auto value = JSONValue::parse(argumentsJSON);
  if (!value) return false;
  const auto recipients = (*value)["recipients"];
  const auto* list = recipients ? recipients->arrayElements() : nullptr;
  if (!list || list->empty()) return false;
  const auto lowered = text::lowercased(trimmed);
  for (const auto& element : *list) {
    const auto payee = element["address"];
    if (!payee || !payee->string()) continue;
    const auto text = *payee->string();
    if (text.starts_with("0x") ? text::lowercased(text) == lowered : text == trimmed) return true;
  }
  return false;
}

std::optional<std::string> ToolChat::recipientTitle(const Action& action) {
  if (!action.approval) return std::nullopt;
  const std::vector<std::string>* to = nullptr;
  for (const auto& line : action.approval->lines) {
    if (!line.empty() && line.front() == "To") {
      to = &line;
      break;
    }
  }
  if (!to || to->size() < 2) return std::nullopt;
  const auto value = text::trimmed((*to)[1]);
  if (value.empty()) return std::nullopt;
  const auto length = graphemeCount(value);
  std::string shown = value;
  if (value.find(' ') == std::string::npos && length >= 17) {
    shown = graphemePrefix(value, 6) + "…" + graphemeSuffix(value, 4);
  } else if (length >= 29) {
    shown = graphemePrefix(value, 27) + "…";
  }
  return action.title + " to " + shown;
}

void ToolChat::add(const Action& action, std::vector<Action>& actions) {
  const auto bears = [&](const std::string& title) {
    return std::any_of(actions.begin(), actions.end(), [&](const Action& a) { return a.title == title; });
  };
  for (const auto& existing : actions) {
    if (existing.isSame(action)) return;
  }
  const auto& title = action.title;
  const bool clash = std::any_of(actions.begin(), actions.end(), [&](const Action& a) {
    return a.title == title || a.title.starts_with(title + " to ") || a.title.starts_with(title + " (");
  });
  if (!clash) {
    actions.push_back(action);
    return;
  }
  for (auto& existing : actions) {
    if (existing.title != title) continue;
    if (const auto retitled = recipientTitle(existing); retitled && !bears(*retitled))
      existing = existing.titled(*retitled);
    break;
  }
  const auto base = recipientTitle(action).value_or(action.title);
  auto chosen = base;
  for (int counter = 2; bears(chosen); ++counter) chosen = base + " (" + std::to_string(counter) + ")";
  actions.push_back(action.titled(chosen));
}

}  // namespace brisel::core
