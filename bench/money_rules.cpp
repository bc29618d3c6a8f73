// How fast the money rules read what the user pastes and what the model says, next to the size of
// what they are given: a pasted batch list (the 200-row batch limit), a spreadsheet's text at the
// attachment budget, and the claim and figure checks over a full 22000-character prompt history.
// The figure a user cares about is milliseconds per message; anything under a few is invisible.
//   bench_money_rules

#include "core/tools/BriselPrompt.h"
#include "core/tools/MoneyIntent.h"
#include "core/tools/OutputFilter.h"
#include "core/tools/RecipientTable.h"
#include "core/tools/ToolChat.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace brisel::core;
using Clock = std::chrono::steady_clock;

namespace {

std::string address(int i) {
  char buffer[43];
  std::snprintf(buffer, sizeof buffer, "0x%040x", i + 1);
  return buffer;
}

std::string sheet(int rows) {
  std::string text = "name,wallet,amount,note\n";
  for (int i = 0; i < rows; ++i)
    text += "payee " + std::to_string(i) + "," + address(i) + "," + std::to_string(i % 97 + 1) + ".50,ok\n";
  return text;
}

// Median milliseconds of `repeats` runs, and the spread (slowest minus fastest).
std::pair<double, double> time(const std::function<void()>& work, int repeats) {
  std::vector<double> ms;
  for (int r = 0; r < repeats; ++r) {
    const auto start = Clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back() - ms.front()};
}

void row(const char* name, std::size_t bytes, const std::function<void()>& work) {
  const auto [median, spread] = time(work, 15);
  std::printf("%-44s %9zu B %9.3f ms  ±%7.3f  %8.1f MB/s\n", name, bytes, median, spread,
              bytes / 1e6 / (median / 1e3));
}

}  // namespace

int main() {
  const auto batch = "send 5 usdc each to these wallets on base\n" + sheet(200);
  const auto big = sheet(2000);
  std::vector<BriselPrompt::Message> history;
  std::size_t historyBytes = 0;
  while (historyBytes < 22000) {
    history.push_back(BriselPrompt::User{"what is eth at and send $1,250 to " + address(7)});
    history.push_back(BriselPrompt::Tool{R"({"symbol": "ETH", "price": 2510.37, "change_24h": -1.25})"});
    historyBytes += 150;
  }
  const std::string reply =
      "ETH is at $2,510.37, down 1.25% today. Your transfer is ready for review. It went through.";

  std::printf("%-44s %11s %12s %9s %13s\n", "work", "input", "median", "spread", "throughput");
  row("RecipientTable::parse, 200-row batch", batch.size(), [&] { (void)RecipientTable::parse(batch); });
  row("RecipientTable::parse, 2000-row sheet", big.size(), [&] { (void)RecipientTable::parse(big); });
  row("MoneyIntent::multisendArguments, 200 rows", batch.size(),
      [&] { (void)MoneyIntent::multisendArguments(batch); });
  row("ToolChat::appRoute, 200 rows", batch.size(), [&] { (void)ToolChat::appRoute(batch); });
  row("ToolChat::numbersBacked, 22000-char history", historyBytes,
      [&] { (void)ToolChat::numbersBacked(reply, history); });
  row("claims checks on a reply", reply.size(), [&] {
    (void)ToolChat::claimsPrepared(reply, true);
    (void)ToolChat::claimsDone(reply, true);
  });

  // A long reply, at two sizes: the same throughput at both says the work is linear in the text.
  // Replies mix plain sentences, markup, no-break spaces and a few languages, with no claim in them,
  // so every check reads the whole text.
  const auto longReply = [](std::size_t bytes) {
    const std::string pieces[] = {
        "ETH is at about two thousand five hundred dollars today and has moved little. ",
        "**Note:** the\u00a0gas  fee on Base is low, so a swap costs cents. ",
        "- Your balance shows 250 USDC and a tenth of an ETH on this wallet\n",
        "Der Kurs ist heute stabil, und nichts wurde gesendet. ",
        "Le solde n'a pas changé depuis hier. ",
    };
    std::string out;
    // Every sentence differs (it starts with its number), so the repeat guard never stops the reply.
    for (std::size_t i = 0; out.size() < bytes; ++i) out += std::to_string(i) + " " + pieces[i % 5];
    return out;
  };
  const auto filtered = [](const std::string& text) {
    OutputFilter filter;
    std::size_t shown = 0;
    for (std::size_t at = 0; at < text.size(); at += 16) shown += filter.push(text.substr(at, 16)).size();
    shown += filter.flush().size();
    return shown;
  };
  for (const std::size_t bytes : {std::size_t{100'000}, std::size_t{1'000'000}}) {
    const auto text = longReply(bytes);
    const auto label = [&](const char* what) {
      return std::string(what) + (bytes < 1'000'000 ? ", 100 kB" : ", 1 MB");
    };
    row(label("OutputFilter, 16-byte chunks").c_str(), text.size(), [&] { (void)filtered(text); });
    const std::string unended(text.size(), 'a');
    row(label("OutputFilter, one unended sentence").c_str(), unended.size(),
        [&] { (void)filtered(unended); });
    const std::string thinking = "<think>" + text;
    row(label("OutputFilter, inside a think section").c_str(), thinking.size(),
        [&] { (void)filtered(thinking); });
    row(label("claimsDone and claimsPrepared").c_str(), text.size(), [&] {
      (void)ToolChat::claimsPrepared(text, true);
      (void)ToolChat::claimsDone(text, true);
    });
  }
  return 0;
}
