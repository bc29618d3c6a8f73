#pragma once

// Test doubles for the tool loop: a generator that plays scripted model turns, a toolbox that
// answers the way the assistant's real toolbox does, and a clock that never sleeps.

#include "core/agent/AgentClock.h"
#include "core/agent/AgentToolbox.h"
#include "core/json/JSONValue.h"
#include "core/agent/TurnGenerator.h"

#include <functional>
#include <mutex>
#include <stdexcept>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace brisel::core::testing {

// One model turn: the pieces it streams, then an optional failure.
struct Turn {
  std::vector<std::string> pieces;
  std::optional<std::string> failure;
};

inline Turn say(std::string text) { return Turn{{std::move(text)}, std::nullopt}; }

inline std::string call(std::string_view name, std::string_view arguments) {
  return "<tool_call>\n{\"name\": \"" + std::string(name) + "\", \"arguments\": " + std::string(arguments) +
         "}\n</tool_call>";
}

class ScriptedGenerator final : public TurnGenerator {
 public:
  explicit ScriptedGenerator(std::vector<Turn> turns) : turns_(std::move(turns)) {}

  void generate(const std::string& prompt, const EventSink<std::string>& piece,
                std::stop_token stop) override {
    prompts.push_back(prompt);
    if (next_ >= turns_.size()) return;  // the model has nothing more to say
    const auto& turn = turns_[next_++];
    for (const auto& text : turn.pieces) {
      if (stop.stop_requested()) return;
      piece(text);
    }
    if (onTurnEnd) onTurnEnd();
    if (turn.failure) throw std::runtime_error(*turn.failure);
  }

  std::vector<std::string> prompts;
  std::function<void()> onTurnEnd;

 private:
  std::vector<Turn> turns_;
  std::size_t next_ = 0;
};

// Answers like the assistant's toolbox: a money tool opens a review (with an approval action and a
// "review_opened" result) unless a refusal was set up for it; the other tools give fixed data.
class FakeToolbox final : public AgentToolbox {
 public:
  struct Ran {
    std::string name;
    std::string arguments;
    bool operator==(const Ran& o) const = default;
  };

  ToolOutcome run(const std::string& name, const std::string& arguments, std::stop_token) override {
    ran.push_back({name, arguments});
    if (const auto custom = answers.find(name); custom != answers.end()) return custom->second(arguments);
    if (name == "get_price") return ToolOutcome(R"({"symbol": "BTC", "price": 65000.5, "change_24h": 2.1})");
    if (name == "get_quote") return ToolOutcome(R"({"amount_out": "2500.25", "fee_usd": 1.2})");
    if (name == "prepare_swap") {
      return ToolOutcome(R"({"status":"prepared_for_review","executed":false})",
                         review("Review swap", "Intents"));
    }
    if (isMoneyTool(name)) {
      const auto args = JSONValue::parse(arguments);
      std::string to = "Aave";
      if (args) {
        if (const auto address = (*args)["to_address"]; address && address->string()) to = *address->string();
      }
      const std::string kind = name.substr(8);
      return ToolOutcome(
          "{\"status\":\"review_opened\",\"kind\":\"" + kind +
              "\",\"executed\":false,\"note\":\"Waiting for the user to approve with Face ID.\"}",
          review("Review " + kind, to));
    }
    return ToolOutcome(R"({"ok": true})");
  }

  static Action review(std::string title, std::string to) {
    return Action(std::move(title), Approval("send", "Send", {{"To", std::move(to)}}, {}, "Sent"));
  }

  std::vector<Ran> ran;
  std::map<std::string, std::function<ToolOutcome(const std::string&)>> answers;

 private:
  static bool isMoneyTool(const std::string& name) { return name.starts_with("prepare_"); }
};

class FakeClock final : public AgentClock {
 public:
  std::chrono::steady_clock::time_point now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  bool sleep(std::chrono::milliseconds duration, std::stop_token stop) override {
    {
      std::lock_guard lock(mutex_);
      sleeps.push_back(duration);
      now_ += duration;
    }
    std::this_thread::yield();
    return !stop.stop_requested();
  }
  std::vector<std::chrono::milliseconds> taken() const {
    std::lock_guard lock(mutex_);
    return sleeps;
  }

 private:
  std::vector<std::chrono::milliseconds> sleeps;
  mutable std::mutex mutex_;
  std::chrono::steady_clock::time_point now_{};
};

}  // namespace brisel::core::testing
