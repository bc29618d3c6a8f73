// The bounded tool loop of a tool chat's reply and the phase that closes it: generate, show the text
// as it streams, run the model's tool calls through the guards and the toolbox, feed the results
// back, and close with the money guards. The loop only ever prepares money moves for review.

#include "core/records/Equivalence.h"
#include "core/tools/MoneyIntent.h"
#include "core/tools/OutputFilter.h"
#include "core/text/TextPattern.h"
#include "core/tools/ToolCallStream.h"
#include "core/tools/ToolChat.h"
#include "core/tools/ToolGuard.h"
#include "core/tools/ToolResult.h"
#include "core/tools/ToolStatus.h"

#include <exception>
#include <map>

namespace brisel::core {

namespace {

constexpr std::string_view kUnreadableCall =
    "That tool call wasn't valid JSON. Write it again as {\"name\": ..., \"arguments\": {...}} inside "
    "<tool_call></tool_call>, or answer without tools.";
constexpr std::string_view kBatchDuplicate =
    "This payee is already in the batch send above. Nothing else was prepared.";
constexpr std::string_view kToolsOff = "Tools are off.";
constexpr std::string_view kNoMoreTools =
    "No more tools for this message. If a live price, balance or position was needed and no result above has "
    "it, say "
    "you couldn't get it right now and say nothing about its value. Otherwise answer in a few plain "
    "sentences.";
constexpr std::string_view kUnfinished = "I couldn't finish that here. Try asking another way.";
constexpr std::string_view kUnbackedNumber = "I couldn't get a live number just now. Try again in a moment.";
constexpr std::string_view kSettingAside = "Setting older messages aside to make room…";
constexpr std::string_view kModelStopped = "\n\nThe model stopped: ";

// A fixed tool message: {"key": "text"}.
BriselPrompt::Tool toolMessage(std::string_view key, std::string_view text) {
  return BriselPrompt::Tool{"{\"" + std::string(key) + "\": " + JSONValue::quote(text) + "}"};
}

std::string readyText() {
  return "It's ready for your review below. Nothing moves until you approve it with " + ToolChat::bioWord() +
         ".";
}

// Arguments text decoded into an object; anything but an object gives an empty one.
JSONValue decodedArguments(std::string_view text) {
  auto value = JSONValue::parse(text);
  if (value && value->isObject()) return *value;
  return JSONValue::fromObject({});
}

// The position of `symbol` as a whole word in the lower-cased `text`, if it is there.
std::optional<std::size_t> wordAt(const std::string& text, const std::string& symbol) {
  if (symbol.empty()) return std::nullopt;
  for (auto at = text.find(symbol); at != std::string::npos; at = text.find(symbol, at + 1)) {
    const auto edge = [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '.'; };
    const bool before = at == 0 || edge(text[at - 1]);
    const bool after = at + symbol.size() >= text.size() || edge(text[at + symbol.size()]);
    if (before && after) return at;
  }
  return std::nullopt;
}

// Whether a swap the loop builds from a quote swaps what the user's words name: both tokens, the one
// given first (a quote the model turned round swaps the other way).
bool swapsAsAsked(const JSONValue& arguments, std::string_view words) {
  const auto symbol = [&](const char* key) {
    const auto value = arguments[key];
    return value && value->string() ? text::lowercased(text::trimmed(*value->string())) : std::string();
  };
  const auto lowered = text::lowercased(words);
  const auto from = wordAt(lowered, symbol("from_symbol"));
  const auto to = wordAt(lowered, symbol("to_symbol"));
  if (!from || !to) return false;
  return *from < *to || symbol("from_symbol") == symbol("to_symbol");
}

// Clears the busy flag on every way out of a reply.
struct BusyRelease {
  std::atomic<bool>& busy;
  ~BusyRelease() { busy = false; }
};

}  // namespace

struct ToolChat::Reply {
  explicit Reply(const AgentEventSink& cont) : cont(cont) {}

  const AgentEventSink& cont;
  std::int64_t steps = 0;
  bool hasShown = false;
  bool shownThisRound = false;
  std::string roundText;
  std::string shownText;
  OutputFilter filter;
  std::vector<ToolCall> calls;
  std::vector<std::string> malformed;
  std::vector<Action> actions;
  std::map<std::string, std::string> resultCache;
  std::optional<std::string> swapArguments;
  std::optional<std::string> notPreparedReason;
  bool prepared = false;
  bool executed = false;
  bool moneyToolCalled = false;
  bool batchRerouted = false;
  int idleRounds = 0;
  bool malformedRetried = false;
  bool answered = false;

  void show(const std::string& text) {
    if (text.empty()) return;
    if (!hasShown) cont(AgentEvent::steps(steps));
    if (!shownThisRound && hasShown) cont(AgentEvent::text("\n\n"));
    cont(AgentEvent::text(text));
    roundText += text;
    shownText += text;
    shownThisRound = true;
    hasShown = true;
  }

  void handle(std::vector<ToolCallStream::Piece> pieces) {
    for (auto& piece : pieces) {
      if (auto* text = std::get_if<ToolCallStream::Text>(&piece)) {
        show(filter.push(text->text));
      } else if (auto* call = std::get_if<ToolCallStream::Call>(&piece)) {
        calls.push_back(std::move(call->call));
      } else if (auto* bad = std::get_if<ToolCallStream::Malformed>(&piece)) {
        malformed.push_back(std::move(bad->text));
      }
    }
  }

  // The closing checks on what the model said, run on every ending of a reply: a review it claims
  // that is not there, and a move it claims was carried out that nobody here can see.
  void correctClaims(std::string_view words) {
    const auto correction = ToolChat::claimCorrection(
        shownText, words, {prepared, executed, moneyToolCalled, steps > 0, notPreparedReason});
    if (!correction.empty()) cont(AgentEvent::text(correction));
  }

  // A fixed text bypasses shownText: the claim guards read only what the model said.
  void showFixed(std::string_view text) {
    if (!hasShown) {
      cont(AgentEvent::steps(steps));
      cont(AgentEvent::text(std::string(text)));
    } else {
      cont(AgentEvent::text("\n\n" + std::string(text)));
    }
  }
};

void ToolChat::reply(const std::string& to, TurnGenerator& generator, AgentToolbox* toolbox,
                     const AgentEventSink& cont, std::stop_token stop) {
  // A. Wait for the tool chat, then take it.
  for (bool expected = false; !busy_.compare_exchange_strong(expected, true); expected = false) {
    if (stop.stop_requested()) return;
    clock_->sleep(std::chrono::milliseconds(20), stop);
  }
  BusyRelease release{busy_};
  if (stop.stop_requested()) return;
  append(BriselPrompt::User{BriselPrompt::neutralize(to)});
  if (trimHistory()) cont(AgentEvent::status(std::string(kSettingAside)));

  Reply state(cont);
  const auto limits = config();
  std::optional<std::optional<std::pair<std::string, std::string>>> route;  // appRoute(to), once
  const auto routeOfMessage = [&]() -> const std::optional<std::pair<std::string, std::string>>& {
    if (!route) route = appRoute(to);
    return *route;
  };

  for (int round = 0; round < limits.maxRounds; ++round) {
    // B. One model turn.
    ToolCallStream splitter(toolNames_);
    state.calls.clear();
    state.malformed.clear();
    state.roundText.clear();
    state.shownThisRound = false;
    LinkedStopSource turn(stop);
    bool cut = false;
    std::optional<std::string> failure;
    try {
      generator.generate(
          prompt(true),
          [&](const std::string& piece) {
            if (cut) return;
            state.handle(splitter.push(piece));
            if (state.filter.finished()) {
              cut = true;
              turn.requestStop();
            }
          },
          turn.token());
    } catch (const std::exception& e) {
      if (!turn.stopRequested()) failure = e.what();
    } catch (...) {
      if (!turn.stopRequested()) failure = "Unknown error";
    }

    if (failure) {
      // H. The model failed: say so and end the reply without preparing anything more, but with the
      // claim checks on what it had said.
      if (!stop.stop_requested()) {
        const auto said = state.shownText;
        state.show(std::string(kModelStopped) + *failure);
        state.shownText = said;
      }
      append(BriselPrompt::Assistant{text::trimmed(state.roundText), {}});
      if (!stop.stop_requested()) state.correctClaims(withoutFiles(to));
      cont(AgentEvent::steps(state.steps));
      return;
    }

    // D. End of the turn's stream.
    if (stop.stop_requested()) {
      append(BriselPrompt::Assistant{text::trimmed(state.roundText), {}});
      return;
    }
    if (!cut) state.handle(splitter.finish());
    state.show(state.filter.newTurn());
    const auto turnText = text::trimmed(state.roundText);

    if (state.filter.finished() || (state.calls.empty() && state.malformed.empty())) {
      append(BriselPrompt::Assistant{turnText, {}});
      state.answered = !turnText.empty();
      break;
    }

    if (state.calls.empty()) {
      std::string content;
      for (const auto& bad : state.malformed) {
        if (!content.empty()) content += '\n';
        content += "<tool_call>\n" + text::trimmed(bad) + "\n</tool_call>";
      }
      if (!turnText.empty()) content = turnText + "\n" + content;
      append(BriselPrompt::Assistant{content, {}});
      append(toolMessage("error", kUnreadableCall));
      if (state.malformedRetried) break;
      state.malformedRetried = true;
      continue;
    }

    const auto keep = static_cast<std::size_t>(std::max(limits.maxCallsPerTurn, 0));
    if (state.calls.size() > keep) state.calls.resize(keep);
    append(BriselPrompt::Assistant{turnText, state.calls});
    // Networks may come from the whole chat; payees only from this message and the file it pays.
    const auto userWords = userText();
    const auto payees = userTextWithFiles();
    const auto paid = paidRows();
    bool ranThisRound = false;

    for (auto call : state.calls) {
      // E. One tool call.
      if (stop.stop_requested()) return;
      if (call.name == "prepare_send") {
        const auto& direct = routeOfMessage();
        if (direct && direct->first == "prepare_multisend" && recipientCount(direct->second) >= 2) {
          const auto toAddress = call.arguments["to_address"];
          const auto address = toAddress ? toAddress->string() : std::nullopt;
          if (isPayee(address, direct->second)) {
            if (state.batchRerouted) {
              append(toolMessage("note", kBatchDuplicate));
              continue;
            }
            call = ToolCall{"prepare_multisend", decodedArguments(direct->second)};
            state.batchRerouted = true;
          }
        }
      }
      const auto written = call.arguments.pythonText();
      const auto key = call.name + " " + written;
      if (const auto cached = state.resultCache.find(key); cached != state.resultCache.end()) {
        append(BriselPrompt::Tool{cached->second});
        continue;
      }
      ranThisRound = true;
      const auto adjustedText = ToolGuard::adjusted(call.name, written, userWords);
      const auto arguments = decodedArguments(adjustedText);
      cont(AgentEvent::status(ToolStatus::label(call.name, arguments) + "…"));
      state.steps += 1;

      std::optional<ToolOutcome> outcome;
      if (!toolNames_.contains(call.name)) {
        outcome = ToolOutcome(toolMessage("error", "Unknown tool " + call.name + ".").text);
      } else if (auto duplicate = ToolGuard::duplicateKeyRefusal(call.arguments)) {
        outcome = ToolOutcome(std::move(*duplicate));
      } else if (auto refusal = ToolGuard::refusal(call.name, arguments, payees)) {
        outcome = ToolOutcome(std::move(*refusal));
      } else if (call.name == "prepare_multisend") {
        if (auto batch = ToolGuard::multisendRefusal(arguments, payees)) outcome = ToolOutcome(std::move(*batch));
      }
      if (!outcome) {
        if (auto misfit = ToolGuard::argumentRefusal(call.name, arguments, payees)) {
          outcome = ToolOutcome(std::move(*misfit));
        } else if (auto all = ToolGuard::amountRefusal(call.name, arguments, withoutFiles(to), paid)) {
          outcome = ToolOutcome(std::move(*all));
        }
      }
      if (!outcome && !toolbox) outcome = ToolOutcome(toolMessage("error", kToolsOff).text);
      if (!outcome) outcome = toolbox->run(call.name, adjustedText, stop);

      // F. Record the outcome.
      const bool money = ToolGuard::moneyTools().contains(call.name);
      if (outcome->action) add(*outcome->action, state.actions);
      if (money && ((outcome->action && outcome->action->approval) || opened(outcome->content)))
        state.prepared = true;
      const auto& content = outcome->content;
      if (money && ToolChat::reportsExecution(content)) state.executed = true;
      if (call.name == "get_quote" && content.find("\"error\"") == std::string::npos)
        state.swapArguments = written;
      if (money) {
        state.moneyToolCalled = true;
        if (const auto value = JSONValue::parse(content)) {
          if (const auto reasons = (*value)["reasons"]; reasons && reasons->arrayElements()) {
            const auto& list = *reasons->arrayElements();
            if (!list.empty() && list.front().string()) state.notPreparedReason = *list.front().string();
          }
        }
      }
      auto cleaned = ToolResult::clean(content);
      state.resultCache[key] = cleaned;
      append(BriselPrompt::Tool{std::move(cleaned)});
    }

    // G. After the calls.
    if (!ranThisRound) {
      if (state.idleRounds >= 1) break;
      state.idleRounds = 1;
    }
  }

  finish(state, to, generator, toolbox, cont, stop);
}

void ToolChat::finish(Reply& state, const std::string& to, TurnGenerator& generator, AgentToolbox* toolbox,
                      const AgentEventSink& cont, std::stop_token stop) {
  if (stop.stop_requested()) return;

  const auto close = [&] {
    std::string closing;
    // Only a review may be called ready: an Add funds button alone is no review.
    if (std::any_of(state.actions.begin(), state.actions.end(), &ToolChat::isReview)) {
      closing = readyText();
    } else if (!state.hasShown) {
      closing = std::string(kUnfinished);
    }
    if (!closing.empty()) state.showFixed(closing);
    const auto last = history();
    if (last.empty() || !std::holds_alternative<BriselPrompt::Assistant>(last.back())) {
      append(BriselPrompt::Assistant{closing, {}});
    }
  };

  // B and C. Make sure the user gets an answer.
  if (!state.answered) {
    if (state.actions.empty() && !state.hasShown && !stop.stop_requested()) {
      append(toolMessage("note", kNoMoreTools));
      OutputFilter finalFilter;
      ToolCallStream splitter(toolNames_);
      std::string finalText;
      LinkedStopSource turn(stop);
      bool cut = false;
      try {
        generator.generate(
            prompt(false),
            [&](const std::string& piece) {
              if (cut) return;
              for (auto& part : splitter.push(piece)) {
                if (const auto* text = std::get_if<ToolCallStream::Text>(&part))
                  finalText += finalFilter.push(text->text);
              }
              if (finalFilter.finished()) {
                cut = true;
                turn.requestStop();
              }
            },
            turn.token());
      } catch (...) {
        // A failed answer is handled as its end: what came so far is used.
      }
      if (stop.stop_requested()) return;
      finalText += finalFilter.flush();
      auto answer = text::trimmed(finalText);
      if (!answer.empty() && !numbersBacked(answer, history())) answer = std::string(kUnbackedNumber);
      if (!answer.empty()) {
        cont(AgentEvent::steps(state.steps));
        cont(AgentEvent::text(answer));
        state.shownText += answer;
        state.hasShown = true;
        append(BriselPrompt::Assistant{answer, {}});
      } else {
        close();
      }
    } else {
      close();
    }
  }

  // D. Money steps and claim guards.
  const auto words = withoutFiles(to);
  // The loop's own swap after a quote stands in only for a swap nobody tried: after any money tool
  // of this reply (one refused by a guard or blocked by the spending policy too) the user's request
  // has had its answer. It swaps the amount the user wrote, never the quote's.
  const auto userAmount = MoneyIntent::parts(to).amount;
  if (!state.prepared && !state.moneyToolCalled && userAmount) {
    if (state.swapArguments && toolbox && asksToSwap(to) && !stop.stop_requested()) {
      // The quote's arguments are the model's: only the fields the swap tool takes go on, under the
      // same guards as a swap the model asked for itself.
      auto quoted = ToolGuard::parametersOnly("prepare_swap", decodedArguments(*state.swapArguments))
                        .value_or(JSONValue::fromObject({}));
      JSONValue::Object members;
      bool amountSet = false;
      for (auto member : *quoted.objectMembers()) {
        if (canonicallyEqual(member.first, "amount")) {
          if (amountSet) continue;
          member.second = JSONValue::fromNumber(*userAmount);
          amountSet = true;
        }
        members.push_back(std::move(member));
      }
      if (!amountSet) members.emplace_back("amount", JSONValue::fromNumber(*userAmount));
      const auto arguments = JSONValue::fromObject(std::move(members));
      const auto argumentsText = arguments.pythonText();
      if (swapsAsAsked(arguments, words) && !ToolGuard::argumentRefusal("prepare_swap", arguments, userTextWithFiles()) &&
          !ToolGuard::amountRefusal("prepare_swap", arguments, words)) {
        cont(AgentEvent::status(ToolStatus::label("prepare_swap", arguments) + "…"));
        state.steps += 1;
        const auto outcome = toolbox->run("prepare_swap", argumentsText, stop);
        if (outcome.action) add(*outcome.action, state.actions);
        append(BriselPrompt::Tool{ToolResult::clean(outcome.content)});
        if (outcome.action || opened(outcome.content)) state.prepared = true;
        if (ToolChat::reportsExecution(outcome.content)) state.executed = true;
      }
    }
  }
  if (!state.prepared) {
    if (!state.moneyToolCalled && toolbox && !stop.stop_requested() &&
        (toolNames_.contains("prepare_deposit") || toolNames_.contains("prepare_multisend"))) {
      const auto direct = appRoute(to);
      if (direct && toolNames_.contains(direct->first)) {
        const auto& [name, argumentsText] = *direct;
        const auto arguments = decodedArguments(argumentsText);
        const auto adjustedText = ToolGuard::adjusted(name, argumentsText, userText());
        // The app's own reading of the words passes the same guards as the model's call: one reader
        // decides the amount for every route.
        const auto payees = userTextWithFiles();
        const bool refused = (name == "prepare_multisend" && ToolGuard::multisendRefusal(arguments, payees)) ||
                             ToolGuard::argumentRefusal(name, arguments, payees) ||
                             ToolGuard::amountRefusal(name, arguments, words, paidRows());
        if (!refused) {
          cont(AgentEvent::status(ToolStatus::label(name, arguments) + "…"));
          state.steps += 1;
          const auto outcome = toolbox->run(name, adjustedText, stop);
          if (outcome.action) add(*outcome.action, state.actions);
          if (outcome.action || opened(outcome.content)) state.prepared = true;
          if (ToolChat::reportsExecution(outcome.content)) state.executed = true;
          append(BriselPrompt::Tool{ToolResult::clean(outcome.content)});
          if (const auto note = routeNote(outcome, name, arguments)) state.showFixed(*note);
        }
      } else if (const auto question = MoneyIntent::unclearQuestion(to)) {
        // The app's own route would have taken this request but for its amount: it asks.
        state.showFixed(*question);
      }
    }
  }
  state.correctClaims(words);
  cont(AgentEvent::steps(state.steps));
  if (!state.actions.empty()) cont(AgentEvent::block(ActionsBlock{state.actions}));
}

}  // namespace brisel::core
