// What the money and market texts cost per call: token amounts, dollar values and trade prices
// through the cached ICU formatters, beside the snprintf that a hand-rolled formatter would use (which
// follows the C locale and rounds in binary, so it is only a floor to compare against). The figure a
// user cares about is how many rows of a list fit in one 60 Hz frame (16.7 ms); a list of thousands
// of rows should cost well under one. Also at several thread counts, since the cache is shared.
//   bench_money_text

#include "Smoke.h"
#include "app/kit/MoneyFmt.h"
#include "app/kit/TradeAmount.h"
#include "app/kit/TradeFormat.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace brisel::app;
using Clock = std::chrono::steady_clock;

namespace {

const int kCalls = brisel::bench::sized(100'000, 1'000);
const int kRepeats = brisel::bench::sized(7, 1);

std::vector<double> values() {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> exponent(-7, 13);
  std::uniform_real_distribution<double> mantissa(1, 10);
  std::vector<double> out(kCalls);
  for (auto& v : out) v = mantissa(random) * std::pow(10.0, std::floor(exponent(random)));
  return out;
}

// Nanoseconds per call over `threads` threads each formatting every value: the median of the
// repeats, and the spread (slowest minus fastest).
std::pair<double, double> time(const std::vector<double>& input, int threads,
                               const std::function<std::string(double)>& format) {
  std::vector<double> ns;
  for (int r = 0; r < kRepeats; ++r) {
    std::vector<std::thread> workers;
    std::vector<std::size_t> sink(static_cast<std::size_t>(threads));
    const auto start = Clock::now();
    for (int t = 0; t < threads; ++t) {
      workers.emplace_back([&, t] {
        std::size_t bytes = 0;
        for (const double v : input) bytes += format(v).size();
        sink[static_cast<std::size_t>(t)] = bytes;
      });
    }
    for (auto& w : workers) w.join();
    ns.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / input.size());
  }
  std::sort(ns.begin(), ns.end());
  return {ns[ns.size() / 2], ns.back() - ns.front()};
}

std::string printfDollars(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "$%.2f", v);
  return buffer;
}

std::string printfPrice(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.4g", v);
  return buffer;
}

}  // namespace

int main() {
  const auto input = values();
  struct Row {
    const char* name;
    std::function<std::string(double)> format;
  };
  const std::vector<Row> rows{
      {"MoneyFmt::amount", [](double v) { return MoneyFmt::amount(v); }},
      {"MoneyFmt::usd (adaptive)", [](double v) { return MoneyFmt::usd(v); }},
      {"MoneyFmt::signedUsd", [](double v) { return MoneyFmt::signedUsd(-v); }},
      {"tradePx en_US", [](double v) { return tradePx(v, "en_US"); }},
      {"tradePx de_DE", [](double v) { return tradePx(v, "de_DE"); }},
      {"tradePx (user locale, read per call)", [](double v) { return tradePx(v); }},
      {"tradeCompactUSD en_US", [](double v) { return tradeCompactUSD(v, "en_US"); }},
      {"TradeAmount::text 6", [](double v) { return TradeAmount::text(v, 6); }},
      {"snprintf \"$%.2f\" (no grouping)", printfDollars},
      {"snprintf \"%.4g\"", printfPrice},
  };
  std::printf(
      "%d values from 1e-7 to 1e13, %d repeats; ns per call (median, spread), rows per 16.7 ms frame\n",
      kCalls, kRepeats);
  for (const int threads : {1, 8, 16, 24}) {
    std::printf("\n%d thread%s\n", threads,
                threads == 1 ? "" : "s at once, each formatting every value (ns per call on one of them)");
    for (const auto& row : rows) {
      const auto [median, spread] = time(input, threads, row.format);
      std::printf("  %-40s %8.1f ns  ±%7.1f  %10.0f rows/frame\n", row.name, median, spread, 16.7e6 / median);
    }
  }
  return 0;
}
