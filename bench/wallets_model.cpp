// What the wallets view model's derived answers cost per call on the main thread, where the views ask
// for them while they lay out: token groups, totals, the extras line and the gas rows over 10 wallets
// × 16 networks × 20 tokens (3,200 holdings, every one priced), beside one 60 Hz frame (16.7 ms). The
// answers are worked out from the holdings on every call and never cached, so each must stay well
// under a frame. The model lives on one thread, so there is one thread count: the main thread's.
//   bench_wallets_model

#include "Smoke.h"
#include "app/wallets/FixedWalletSource.h"
#include "app/wallets/WalletsViewModel.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace brisel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWallets = 10;
constexpr int kTokens = 20;  // the network's coin and 19 tokens
const int kRepeats = brisel::bench::sized(7, 1);

wallet::WalletRecord record(int n) {
  platform::Uuid::Bytes bytes{};
  bytes.fill(static_cast<std::uint8_t>(n + 1));
  wallet::WalletRecord out;
  out.id = platform::Uuid(bytes);
  out.name = "Wallet " + std::to_string(n);
  return out;
}

// Microseconds per call: the median of the repeats and the spread (slowest minus fastest).
std::pair<double, double> time(int calls, const std::function<std::size_t()>& work) {
  std::vector<double> us;
  std::size_t sink = 0;
  for (int r = 0; r < kRepeats; ++r) {
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) sink += work();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls);
  }
  if (sink == 42) std::puts("");  // keeps the work from being optimised away
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us.back() - us.front()};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  auto source = std::make_shared<app::FixedWalletSource>();
  for (int w = 0; w < kWallets; ++w) {
    source->records.push_back(record(w));
    for (const auto& chain : wallet::Chain::all()) {
      auto& list = source->balances[source->records.back().id.uuidString()][chain.id];
      list.push_back({chain, std::nullopt, wallet::UInt128(w + 1) * 1'000'000'000'000'000ULL});
      for (int t = 1; t < kTokens; ++t) {
        const std::string symbol = "TK" + std::to_string(t);
        list.push_back(
            {chain, wallet::Token{chain.id, symbol, symbol, "0x01", 6}, wallet::UInt128(t * 1'000'000 + w)});
      }
    }
  }
  for (const auto& chain : wallet::Chain::all()) source->prices[chain.nativeSymbol] = {2000, 1.0};
  for (int t = 1; t < kTokens; ++t) source->prices["TK" + std::to_string(t)] = {1.0 + t, std::nullopt};

  app::WalletsViewModel model(source);
  model.refresh();
  const std::string one = source->records[3].id.uuidString();
  std::printf("%zu holdings (%d wallets x %zu networks x %d tokens)\n", model.holdings().size(), kWallets,
              wallet::Chain::all().size(), kTokens);

  struct Row {
    const char* name;
    int calls;
    std::function<std::size_t()> work;
  };
  const std::vector<Row> rows{
      {"tokenGroups(all wallets)", 50, [&] { return model.tokenGroups(std::nullopt, std::nullopt).size(); }},
      {"tokenGroups(one wallet)", 200, [&] { return model.tokenGroups(one, std::nullopt).size(); }},
      {"tokenGroups(one wallet, Base)", 1000,
       [&] { return model.tokenGroups(one, wallet::Chain::base()).size(); }},
      {"totalUSD", 500, [&] { return static_cast<std::size_t>(model.totalUSD().value_or(0)); }},
      {"total(one wallet)", 500, [&] { return static_cast<std::size_t>(model.total(one)); }},
      {"extrasUSD(all wallets)", 20000,
       [&] { return static_cast<std::size_t>(model.extrasUSD(std::nullopt)); }},
      {"extrasLine(one wallet)", 20000, [&] { return model.extrasLine(one).value_or("").size(); }},
      {"gas(all wallets)", 200, [&] { return model.gas(std::nullopt).size(); }},
      {"gas(one wallet)", 200, [&] { return model.gas(one).size(); }},
  };
  constexpr double frameUs = 16'700;
  std::printf("%-32s %12s %12s %14s\n", "answer", "us/call", "spread us", "share of frame");
  for (const auto& row : rows) {
    const auto [us, spread] = time(row.calls, row.work);
    std::printf("%-32s %12.2f %12.2f %13.3f%%\n", row.name, us, spread, 100.0 * us / frameUs);
  }
  std::printf("one frame at 60 Hz: %.0f us\n", frameUs);
  return 0;
}
