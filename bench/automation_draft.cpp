// What reading an automation from a sentence costs: a typical sentence, and pasted texts built to be
// slow for the reader's patterns (a run of 20,000 spaces, of 20,000 marks, 20,000 characters of
// words, a schedule word repeated over and over). Beside them, the peer: the first tidy pattern
// searched over the same run of spaces without the reader's collapsing of white-space runs first,
// which is what the collapsing saves.
//   bench_automation_draft

#include "Smoke.h"
#include "app/automations/AutomationDraft.h"
#include "core/text/TextPattern.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

using brisel::app::AutomationDraft;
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

std::string repeated(const std::string& piece, std::size_t length) {
  std::string out;
  while (out.size() < length) out += piece;
  out.resize(length);
  return out;
}

std::size_t sink = 0;

}  // namespace

int main() {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a typical sentence", "Every morning at 8, brief me on my portfolio and the market"},
      {"20,000 spaces inside a prompt", "check " + std::string(20'000, ' ') + " my balances"},
      {"20,000 spaces before a comma", "every day at 7 check" + std::string(20'000, ' ') + ", then stop"},
      {"20,000 exclamation marks", "every hour check " + std::string(20'000, '!')},
      {"20,000 characters of words", repeated("summarise my open positions and the market, ", 20'000)},
      {"'every ' x 3,333", repeated("every ", 20'000)},
      {"'at 1 ' x 3,333", repeated("at 1 ", 20'000)},
  };
  std::printf("%-52s %10s\n", "case", "ms");
  for (const auto& c : cases) {
    std::printf("%-52s %10.3f\n", c.name,
                bestMs([&] { sink += AutomationDraft::from(c.text).prompt.size(); }));
  }
  const brisel::core::TextPattern beforeMark("\\s+([,.;:!?])");
  const std::string spaces = "check " + std::string(20'000, ' ') + " my balances";
  std::printf("%-52s %10.3f\n", "peer: '\\s+([,.;:!?])' over 20,000 spaces, uncollapsed",
              bestMs([&] { sink += beforeMark.replacingAll(spaces, "$1").size(); }, 1));
  return sink == 0;
}
