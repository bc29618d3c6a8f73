// What styling a reply costs: a 20,000-character reply restyled whole after every token as it streams
// in (about four characters a token, as the thread does), and texts built to be slow for a careless
// reader: 10,000 asterisks, opening brackets, link starts or backticks. The reading is linear, so the
// pathological texts cost about what plain text of their length does.
//   bench_rich_text

#include "Smoke.h"
#include "app/chat/RichText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

using brisel::app::rich;
using Clock = std::chrono::steady_clock;

namespace {

double bestMs(const std::function<void()>& run, int repeats = brisel::bench::sized(5, 1)) {
  double best = 1e300;
  for (int i = 0; i < repeats; ++i) {
    const auto start = Clock::now();
    run();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

std::string reply(std::size_t length) {
  const std::string piece =
      "The **swap** of *25 USDC* for `ETH` costs ~0.4 % and takes ~~two~~ one block; see "
      "[the pool](https://example.com/pool). ";
  std::string out;
  while (out.size() < length) out += piece;
  out.resize(length);
  return out;
}

std::size_t sink = 0;

}  // namespace

int main() {
  const std::string full = reply(20'000);
  const double stream = bestMs(
      [&] {
        for (std::size_t shown = 4; shown <= full.size(); shown += 4)
          sink += rich(full.substr(0, shown)).size();
      },
      3);
  std::printf("%-44s %10s\n", "case", "ms");
  std::printf("%-44s %10.2f\n", "20,000-char reply, restyled per 4-char token", stream);
  std::printf("%-44s %10.3f\n", "20,000-char reply, once", bestMs([&] { sink += rich(full).size(); }));
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"10,000 asterisks", std::string(10'000, '*')},
      {"10,000 '*a' (unmatched openers)",
       [] {
         std::string s;
         for (int i = 0; i < 5'000; ++i) s += "*a";
         return s;
       }()},
      {"10,000 opening brackets", std::string(10'000, '[')},
      {"10,000 closing brackets", std::string(10'000, ']')},
      {"'[](' x 3,333 (unclosed links)",
       [] {
         std::string s;
         for (int i = 0; i < 3'333; ++i) s += "[](";
         return s;
       }()},
      {"10,000 backticks", std::string(10'000, '`')},
      {"'`' runs of 1..140 (no closers)",
       [] {
         std::string s;
         for (int n = 1; s.size() < 10'000; ++n)
           s += std::string(static_cast<std::size_t>(n % 140 + 1), '`') + "a";
         return s;
       }()},
      {"10,000 plain characters", std::string(10'000, 'a')},
  };
  for (const auto& c : cases)
    std::printf("%-44s %10.3f\n", c.name, bestMs([&] { sink += rich(c.text).size(); }));
  return sink == 0;
}
