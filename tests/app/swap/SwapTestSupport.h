#pragma once

// Shared pieces of the swap sheet's tests: wakeups on a clock the test moves, quotes as the services
// answer them, and a loop that runs the Qt events (and the wallet service's main jobs) until a
// condition holds.

#include "app/host/Wakeups.h"
#include "support/ManualExecutor.h"
#include "wallet/defi/Relay.h"
#include "wallet/intents/IntentsQuote.h"

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace brisel::app::test {

class SwapWakeups final : public Wakeups {
 public:
  Id after(double seconds, std::function<void()> job) override {
    jobs_[next_] = {seconds, std::move(job)};
    return next_++;
  }
  void cancel(Id id) override { jobs_.erase(id); }
  std::size_t waiting() const { return jobs_.size(); }
  // Runs every job waiting now (none of them may schedule another); the pauses they asked for.
  std::vector<double> runAll() {
    std::vector<double> pauses;
    auto jobs = std::move(jobs_);
    jobs_.clear();
    for (auto& [id, job] : jobs) {
      pauses.push_back(job.first);
      job.second();
    }
    return pauses;
  }

 private:
  Id next_ = 1;
  std::map<Id, std::pair<double, std::function<void()>>> jobs_;
};

// Runs Qt's events and the manual main executor's jobs until `done`, or false after ten seconds.
inline bool spinUntil(const std::function<bool()>& done, support::ManualExecutor* main = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (main) main->drain();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// A VESK Intents quote with these figures.
inline wallet::IntentsQuote intentsQuote(std::string outFormatted, wallet::UInt128 minOut = 980000,
                                         std::optional<double> inUSD = 1.0,
                                         std::optional<double> outUSD = 0.99, std::int64_t feeBps = 0,
                                         std::int64_t seconds = 20) {
  wallet::JSON raw = wallet::JSON::object();
  raw["quote"] = {{"amountIn", "1000000"}, {"amountOut", "990000"}};
  wallet::IntentsQuote q(wallet::IntentsQuoteRequest{}, raw, "");
  q.amountOutFormatted = std::move(outFormatted);
  q.minAmountOut = minOut;
  q.amountInUSD = inUSD;
  q.amountOutUSD = outUSD;
  q.appFeeBps = feeBps;
  q.seconds = seconds;
  return q;
}

inline wallet::Relay::Quote relayQuote(std::string out, std::optional<std::string> minOut = std::nullopt,
                                       double feeUSD = 0.42, std::int64_t seconds = 30) {
  wallet::Relay::Quote q;
  q.amountOut = std::move(out);
  q.minAmountOut = std::move(minOut);
  q.feeUSD = feeUSD;
  q.seconds = seconds;
  return q;
}

}  // namespace brisel::app::test
