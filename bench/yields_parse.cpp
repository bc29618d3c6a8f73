// The yield pools' reader on a generated 20 MB pools answer (rows shaped like the service's, with
// the members the reader skips): time per parse and the peak of heap memory held during it, beside
// a full JSON document read of the same text for scale. Prints one table.

#include "wallet/market/EarnAPI.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

// Heap in use and its peak, counted by the global allocation functions below.
std::atomic<long long> inUse{0}, peak{0};

// fetch_add returns the old count, so adding `delta` gives the count after this change. With 100
// bytes in use, note(50) gives 150 and lifts a peak of 120 to 150. If another thread changes the
// peak first, the exchange reloads `seen`, and the loop ends once the stored peak is at least
// `now`. This must not allocate, as operator new calls it.
void note(long long delta) {
  const long long now = inUse.fetch_add(delta) + delta;
  for (long long seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {}
}

}  // namespace

// Replaces the allocator for the whole program. It counts the usable size of the block rather than
// `size`, because delete can ask malloc for the same number again and the two cancel out. The
// standard array forms forward to these functions, so they are counted as well.
void* operator new(std::size_t size) {
  void* p = std::malloc(size);
  if (!p) throw std::bad_alloc();
  note(static_cast<long long>(malloc_usable_size(p)));
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  // The size has to be read before free, after which the block may no longer be asked about.
  note(-static_cast<long long>(malloc_usable_size(p)));
  std::free(p);
}
// The compiler may call this sized form instead, so it forwards to the counted one; otherwise the
// two sides would not balance.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

// Builds the JSON text from a fixed seed, so repeated runs of one build parse the same input.
// Whole rows are added until `bytes` is reached, which leaves the result slightly longer than
// asked.
std::string answer(std::size_t bytes) {
  std::mt19937 random(42);
  const char* chains[] = {"Ethereum", "Base",    "Arbitrum",  "BSC",
                          "Solana",   "Polygon", "Avalanche", "Optimism"};
  const char* symbols[] = {"USDC",  "WETH", "WSTETH", "UNI-WETH", "JITOSOL",
                           "CBBTC", "LINK", "USDT",   "DAI-USDC"};
  const char* projects[] = {"aave-v3", "morpho-blue", "uniswap-v3", "kamino-lend", "pendle-v2", "curve-dex"};
  std::string out = R"({"status":"success","data":[)";
  // A full row has to fit, since snprintf would cut a longer one and leave broken JSON. Check this
  // size when members are added to the format.
  char row[1400];
  for (int i = 0; out.size() < bytes; ++i) {
    // Spreads the values evenly over powers of ten, from 1,000 to just under 10 billion. A draw of
    // 3500 gives 10^6.5, about 3.2 million.
    const double tvl = std::pow(10.0, 3 + (random() % 7000) / 1000.0);
    const double apy = (random() % 30000) / 1000.0;
    std::snprintf(
        row, sizeof row,
        R"(%s{"chain":"%s","project":"%s","symbol":"%s","tvlUsd":%.2f,"apyBase":%.4f,"apyReward":null,)"
        R"("apy":%.4f,"rewardTokens":null,"pool":"%08x-c668-4682-b9f9-%012x","apyPct1D":0.01,"apyPct7D":-0.2,)"
        R"("apyPct30D":0.3,"stablecoin":%s,"ilRisk":"no","exposure":"%s","predictions":{"predictedClass":)"
        R"("Stable/Up","predictedProbability":72,"binnedConfidence":2},"poolMeta":null,"mu":5.1,"sigma":0.2,)"
        R"("count":500,"outlier":false,"underlyingTokens":["0x%040x"],"il7d":null,"apyBase7d":null,)"
        R"("apyMean30d":%.3f,"volumeUsd1d":null,"volumeUsd7d":null,"apyBaseInception":null})",
        i ? "," : "", chains[random() % 8], projects[random() % 6], symbols[random() % 9], tvl, apy, apy,
        static_cast<unsigned>(i), static_cast<unsigned>(random()), random() % 3 ? "false" : "true",
        random() % 4 ? "single" : "multi", static_cast<unsigned>(i), apy);
    out += row;
  }
  out += "]}";
  return out;
}

// Returns the median time in milliseconds and the highest heap growth of any run. Growth is
// counted from what was in use as the run began, so the input text held by main is left out.
// `runs` must be at least 1.
template <class F>
std::pair<double, long long> measure(F f, int runs) {
  std::vector<double> times;
  long long most = 0;
  for (int i = 0; i < runs; ++i) {
    const long long base = inUse.load();
    // Lowers the peak to the current level, so that an earlier run's peak does not hide this
    // one's.
    peak.store(base);
    const auto start = std::chrono::steady_clock::now();
    f();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    most = std::max(most, peak.load() - base);
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], most};
}

}  // namespace

int main() {
  const std::string text = answer(20 * 1024 * 1024);
  std::size_t kept = 0;
  // Only the count leaves the lambda. The parsed pools are freed inside it, so the time covers
  // releasing them as well as reading them; the same holds for the document below.
  const auto reader = measure([&] { kept = brisel::wallet::EarnAPI::parse(text).size(); }, 7);
  const auto document = measure([&] { (void)nlohmann::json::parse(text).size(); }, 3);
  std::printf("pools answer: %.1f MB, %zu pools kept\n", text.size() / 1048576.0, kept);
  std::printf("%-28s %12s %16s\n", "read", "median ms", "peak heap MB");
  std::printf("%-28s %12.1f %16.2f\n", "EarnAPI::parse (streaming)", reader.first, reader.second / 1048576.0);
  std::printf("%-28s %12.1f %16.2f\n", "full JSON document", document.first, document.second / 1048576.0);
  return 0;
}
