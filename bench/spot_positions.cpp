// The spot holdings' positions as a redraw asks for them: the cost basis and profit of each of 100
// holdings, walked over a full spot book of 2,000 trades (20 per mint, dates shuffled, a third of
// them sells). Prints the time of one redraw's 100 positions (median and 99th percentile) beside the
// budget of one frame at 60 Hz.

#include "app/host/Wakeups.h"
#include "app/shell/Toasts.h"
#include "app/spot/JupiterTokens.h"
#include "app/spot/SolanaHoldings.h"
#include "app/spot/SpotBook.h"
#include "app/stores/LocalJSON.h"
#include "platform/MainExecutor.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace brisel;

class Dropped final : public platform::MainExecutor {
 public:
  // The job is destroyed without being run, so nothing handed to this executor ever takes effect
  // during the bench.
  void post(Job) override {}
};
class Silent final : public app::Toasts {
 public:
  void show(const std::string&, std::optional<Kind>) override {}
};
class NoWakeups final : public app::Wakeups {
 public:
  // The callback is never kept or called, and every timer gets the same id 0, which is harmless
  // because cancel does nothing.
  Id after(double, std::function<void()>) override { return 0; }
  void cancel(Id) override {}
};

struct Figures {
  double median, p99;
};

// Times each call of `work` on its own with a monotonic clock. `runs` must be at least 1, since
// the figures are read from the sorted samples by index: with 200 samples the median is ms[100]
// and the 99th percentile ms[198].
Figures measure(std::size_t runs, const std::function<void()>& work) {
  std::vector<double> ms;
  for (std::size_t i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  Dropped main;
  Silent toasts;
  NoWakeups wakeups;
  const app::LocalJSON files(std::nullopt, toasts, main);  // nothing is written
  app::SpotBook book(files);
  wallet::WalletRecord record;
  record.id = *platform::Uuid::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF");
  record.solanaAddress = "Owner1111111111111111111111111111111111111";
  const std::string walletID = record.id.uuidString();

  // The fixed seed makes the generator yield the same numbers on every run, so that timings can be
  // compared.
  std::mt19937 random(11);
  constexpr int mints = 100, perMint = 20;
  std::vector<app::SpotTrade> trades;
  for (int m = 0; m < mints; ++m) {
    for (int t = 0; t < perMint; ++t) {
      // Of t = 0 to 19, the sells are 2, 5, 8, 11, 14 and 17: 6 sells to 14 buys for each mint.
      const bool sell = t % 3 == 2;
      // A braced list is evaluated left to right, so the three random draws keep a fixed order.
      trades.push_back({walletID, "Mint" + std::to_string(m), "TOK",
                        std::to_string(1'000'000 + random() % 9'000'000), 6, 1.0 + random() % 500, sell,
                        platform::Date{double(random() % 1'000'000)},
                        "tx" + std::to_string(m) + "-" + std::to_string(t)});
    }
  }
  std::shuffle(trades.begin(), trades.end(), random);
  for (const auto& trade : trades) book.record(trade);

  app::JupiterTokens tokens({.main = main, .api = nullptr});
  app::SolanaHoldings model(
      {.main = main, .wakeups = wakeups, .tokens = tokens, .book = book, .wallets = [&] {
         return std::vector<wallet::WalletRecord>{record};
       }});
  std::vector<app::SolanaHoldings::Holding> holdings;
  for (int m = 0; m < mints; ++m) {
    app::SolanaHoldings::Holding h;
    // The same text as the trades' mint, which ties this holding to its 20 trades in the book.
    h.id = "Mint" + std::to_string(m);
    h.decimals = 6;
    // In raw units: with 6 decimals, from 5 to just under 55 tokens.
    h.amount = 5'000'000 + random() % 50'000'000;
    h.price = 0.5 + random() % 100;
    holdings.push_back(h);
  }

  // Summed over all the redraws and printed at the end, so that the compiler can't discard the
  // positions as unused.
  double sink = 0;
  const auto redraw = measure(200, [&] {
    for (const auto& h : holdings) {
      if (const auto p = model.position(h)) sink += p->average.value_or(0) + p->pnl.value_or(0);
    }
  });
  std::printf("spot positions: %d holdings over a book of %zu trades\n", mints, book.trades().size());
  std::printf("%-34s %10s %10s\n", "work", "median ms", "p99 ms");
  std::printf("%-34s %10.3f %10.3f\n", "positions of one redraw", redraw.median, redraw.p99);
  std::printf("%-34s %10.3f %10s\n", "one frame at 60 Hz (the budget)", 1000.0 / 60, "");
  std::printf("(checksum %.3f)\n", sink);
  return 0;
}
