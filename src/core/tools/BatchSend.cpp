/*
 * Builds the JSON arguments for a batch of transfers and turns the JSON answer into a reply for
 * the user. The reply takes the first case that applies: unreadable content, a question, an error,
 * and otherwise a summary that closes with the approval note or the reasons against sending.
 * Missing members become empty texts, empty lists or zero, so a partial answer still gives a
 * reply.
 */
#include "core/tools/BatchSend.h"

#include "core/json/JSONValue.h"
#include "core/tools/ToolChat.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <string_view>

namespace brisel::core {

namespace {

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

// A member read as a decimal integer from its literal text; a fraction or exponent counts as missing.
std::optional<long long> integer(const std::optional<JSONValue>& value) {
  if (!value) return std::nullopt;
  auto literal = value->numberText();
  if (!literal) return std::nullopt;
  std::string_view digits = *literal;
  // from_chars accepts a minus sign but not a plus.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  long long out = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  // Parsing stops at the first character that does not fit, so "12.5" leaves the end on the point
  // and is refused. A value too large for long long sets the error.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return out;
}

std::vector<std::string> strings(const std::optional<JSONValue>& value) {
  std::vector<std::string> out;
  if (!value || !value->arrayElements()) return out;
  // Elements that are not texts are dropped, so the result can be shorter than the array.
  for (const auto& element : *value->arrayElements()) {
    if (auto s = element.string()) out.push_back(std::move(*s));
  }
  return out;
}

std::optional<std::string> string(const std::optional<JSONValue>& value) {
  if (!value) return std::nullopt;
  return value->string();
}

}  // namespace

std::string BatchSend::arguments(const std::string& symbol, const std::vector<Recipient>& recipients,
                                 const std::optional<std::string>& chain) {
  // The ordered type keeps members in the order they are added; plain nlohmann::json would sort
  // them by name.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& recipient : recipients)
    list.push_back({{"address", recipient.address}, {"amount", recipient.amount}});
  nlohmann::ordered_json arguments{{"symbol", symbol}, {"recipients", std::move(list)}};
  if (chain) arguments["chain"] = *chain;
  return arguments.dump();
}

ToolOutcome BatchSend::failure(const std::string& sentence) {
  return ToolOutcome(nlohmann::json{{"error", sentence}}.dump());
}

std::string BatchSend::reply(const ToolOutcome& outcome, const std::string& file) {
  const auto json = JSONValue::parseLenient(outcome.content);
  if (!json || !json->isObject()) return "I couldn't check that list.";
  // A question goes ahead of an error, and either one replaces the whole summary.
  if (auto question = string((*json)["question"])) return *question;
  if (auto error = string((*json)["error"])) return *error;
  const auto reasons = strings((*json)["reasons"]);
  const long long count = integer((*json)["recipients"]).value_or(0);
  const std::string total = string((*json)["total"]).value_or("");
  const std::string network = string((*json)["network"]).value_or("");
  const auto leftOut = strings((*json)["left_out"]);

  std::string head;
  if (count >= 1) {
    head = file + " has **" + std::to_string(count) + " recipient" + (count == 1 ? "" : "s") + "**, " +
           total + " in total on " + network + ".";
  }
  if (!leftOut.empty()) {
    // The answer may list fewer rows than it left out: a count of 12 with 10 listed adds "and 2
    // more". Without a count the surplus is zero and nothing is added.
    const long long surplus =
        integer((*json)["left_out_count"]).value_or(static_cast<long long>(leftOut.size())) -
        static_cast<long long>(leftOut.size());
    head += " Left out: " + join(leftOut, "; ");
    if (surplus >= 1) head += ", and " + std::to_string(surplus) + " more";
    head += ".";
  }
  if (reasons.empty()) {
    // "One <biometric> approval" reads wrongly with a password, so the approval names what it asks for.
    return head + " Review the list below. One approval with " + ToolChat::bioWord() +
           " sends them one after another, and you can follow each transfer here.";
  }
  // Each reason is expected to be a sentence of its own, as only a space joins them.
  return head + (head.empty() ? "" : " ") + "It can't go out yet: " + join(reasons, " ");
}

}  // namespace brisel::core
