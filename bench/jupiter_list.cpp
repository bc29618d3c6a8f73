// The verified token list as the spot screen reads it: the list for each keystroke of a search over
// 5,000 rows, in the spot and meme modes, with and without a search, and the time to read and decode
// the cached list. Prints one table (milliseconds: median and 99th percentile).

#include "wallet/market/JupiterTokenAPI.h"
#include "wallet/market/MarketDiskCache.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using brisel::wallet::JupiterTokenAPI;
using brisel::wallet::JupiterTokenRow;

// The generator has a fixed seed, so repeated runs of one build measure the same rows. Symbols and
// names draw on ten words and therefore repeat, while the index keeps every id distinct.
std::vector<JupiterTokenRow> rows(std::size_t count) {
  std::mt19937 random(7);
  const char* words[] = {"bonk", "wif", "jup", "sol", "pepe", "cat", "dog", "moon", "ray", "orca"};
  std::vector<JupiterTokenRow> out;
  for (std::size_t i = 0; i < count; ++i) {
    JupiterTokenRow row;
    // Ids come out 41 to 44 characters long for 5,000 rows: 4 for the prefix, 1 to 4 digits and 36
    // of padding.
    row.id = "Mint" + std::to_string(i) + std::string(36, 'x');
    row.symbol = std::string(words[random() % 10]) + std::to_string(i % 97);
    std::transform(row.symbol.begin(), row.symbol.end(), row.symbol.begin(), ::toupper);
    row.name = std::string(words[random() % 10]) + " " + words[random() % 10] + " token";
    row.decimals = 6;
    row.icon = "https://img.example/" + std::to_string(i) + ".png";
    row.price = 0.001 * (random() % 100000 + 1);
    row.liquidity = 50000 + random() % 10000000;
    row.volume24h = random() % 100000000;
    // Tags overlap: of 5,000 rows 1,667 are memes and 455 stable, row 33 is both, and every row is
    // also verified.
    if (i % 3 == 0) row.tags.push_back("meme");
    if (i % 11 == 0) row.tags.push_back("stable");
    row.tags.push_back("verified");
    out.push_back(std::move(row));
  }
  return out;
}

struct Figures {
  double median, p99;
};

// Times each call separately and sorts the times to read the figures by position; runs must be at
// least 1.
Figures measure(std::size_t runs, const std::function<void()>& work) {
  std::vector<double> ms;
  ms.reserve(runs);
  for (std::size_t i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  // 300 runs read positions 150 and 297; 50 runs read 25 and 49, so there the p99 is simply the
  // slowest run.
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

}  // namespace

int main() {
  const auto list = rows(5000);
  // Adding up the result sizes keeps the timed work in use, so it can't be dropped as dead code.
  std::size_t sink = 0;
  std::printf("%-34s %10s %10s\n", "case (5,000 rows)", "median ms", "p99 ms");
  const auto row = [](const char* name, Figures f) {
    std::printf("%-34s %10.3f %10.3f\n", name, f.median, f.p99);
  };
  row("spot list, no search", measure(300, [&] { sink += JupiterTokenAPI::list(list, false, "").size(); }));
  row("meme list, no search", measure(300, [&] { sink += JupiterTokenAPI::list(list, true, "").size(); }));
  // Each keystroke of "$bonk" as typed.
  const std::string typed = "$bonk";
  for (const bool memes : {false, true}) {
    // One timed run types the whole word, five searches from "$" to "$bonk".
    const auto f = measure(300, [&] {
      for (std::size_t n = 1; n <= typed.size(); ++n)
        sink += JupiterTokenAPI::list(list, memes, typed.substr(0, n)).size();
    });
    // Dividing by the five prefixes gives a mean per keystroke, so this p99 describes slow words,
    // not single slow keystrokes.
    row(memes ? "memes, per keystroke of \"$bonk\"" : "spot, per keystroke of \"$bonk\"",
        {f.median / typed.size(), f.p99 / typed.size()});
  }
  const auto folder = std::filesystem::temp_directory_path() / "brisel-bench-jupiter";
  std::filesystem::create_directories(folder);
  const brisel::wallet::MarketDiskCache cache(folder);
  // Saved once, outside the timing; the loads below need this entry under the same key.
  cache.save("jupiter-verified", list);
  row("read and decode the cached list", measure(50, [&] {
        sink += cache.load<std::vector<JupiterTokenRow>>("jupiter-verified", 3600)->size();
      }));
  std::filesystem::remove_all(folder);
  // The run fails only if every list and load came back empty.
  return sink == 0 ? 1 : 0;
}
