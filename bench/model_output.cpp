// How many generated pieces per second the reading of the on-device model's output keeps up with:
// the tool-call splitter and the output filter that every streamed piece passes through, next to
// plain concatenation of the same pieces (the floor) and to the rate a local model produces pieces
// at (tens per second). The long-sentence row is the filter's worst case: an unfinished sentence
// that keeps growing is re-keyed on every piece. The last row times the filter alone over text that
// never ends a sentence, at three lengths.
//   bench_model_output

#include "core/tools/OutputFilter.h"
#include "core/tools/ToolCallStream.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using brisel::core::OutputFilter;
using brisel::core::ToolCallStream;
using Clock = std::chrono::steady_clock;

namespace {

// A reply of many sentences, a think block and a few calls, cut into token-sized pieces.
std::vector<std::string> pieces(const std::string& text, std::size_t size) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size(); i += size) out.push_back(text.substr(i, size));
  return out;
}

std::string typicalReply() {
  std::string reply = "<think>\nThe user wants prices and balances. I will check.\n</think>\n\n";
  for (int i = 0; i < 200; ++i) {
    reply +=
        "Sentence number " + std::to_string(i) + " tells you about ETH \u00B7 BTC and the market today. ";
    if (i % 25 == 0) {
      reply += "<tool_call>\n{\"name\": \"get_price\", \"arguments\": {\"symbol\": \"ETH\"}}\n</tool_call>\n";
    }
  }
  return reply;
}

std::string longSentence() {
  std::string reply;
  for (int i = 0; i < 600; ++i) reply += "word" + std::to_string(i) + " ";
  return reply;
}

std::size_t sink = 0;

// Text that never ends a sentence (code, a table, a model that loops without a full stop), `bytes`
// long.
std::string withoutSentenceEnd(std::size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i)
    text += "cell" + std::to_string(i) + " | value " + std::to_string(i * 7) + " ";
  text.resize(bytes);
  return text;
}

std::string separatorsOnly(std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += "* # ";
  text.resize(bytes);
  return text;
}

// Milliseconds the output filter takes over `text` pushed in 4-byte pieces (median of 5).
double filterMilliseconds(const std::string& text) {
  const auto input = pieces(text, 4);
  std::vector<double> times;
  for (int repeat = 0; repeat < 5; ++repeat) {
    const auto start = Clock::now();
    OutputFilter filter;
    for (const auto& piece : input) sink += filter.push(piece).size();
    sink += filter.flush().size();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

template <class Body>
double piecesPerSecond(const std::vector<std::string>& input, Body&& body) {
  std::vector<double> rates;
  for (int repeat = 0; repeat < 7; ++repeat) {
    const auto start = Clock::now();
    int rounds = 0;
    do {
      body(input);
      ++rounds;
    } while (Clock::now() - start < std::chrono::milliseconds(200));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    rates.push_back(static_cast<double>(input.size()) * rounds / seconds);
  }
  std::sort(rates.begin(), rates.end());
  std::printf("%12.0f  (%.0f .. %.0f)", rates[rates.size() / 2], rates.front(), rates.back());
  return rates[rates.size() / 2];
}

void concatenate(const std::vector<std::string>& input) {
  std::string all;
  for (const auto& piece : input) all += piece;
  sink += all.size();
}

void split(const std::vector<std::string>& input) {
  ToolCallStream stream({"get_price"});
  for (const auto& piece : input) sink += stream.push(piece).size();
  sink += stream.finish().size();
}

void splitAndFilter(const std::vector<std::string>& input) {
  ToolCallStream stream({"get_price"});
  OutputFilter filter;
  for (const auto& piece : input) {
    for (const auto& out : stream.push(piece)) {
      if (const auto* text = std::get_if<ToolCallStream::Text>(&out)) sink += filter.push(text->text).size();
    }
  }
  sink += filter.flush().size();
}

}  // namespace

int main() {
  std::printf("pieces per second (median of 7, min .. max); a local model makes about 20-100 per second\n\n");
  struct Input {
    const char* name;
    std::vector<std::string> pieces;
  };
  const Input inputs[] = {{"typical reply, 4-byte pieces", pieces(typicalReply(), 4)},
                          {"long unfinished sentence, 4-byte pieces", pieces(longSentence(), 4)}};
  for (const auto& input : inputs) {
    std::printf("%s (%zu pieces)\n", input.name, input.pieces.size());
    std::printf("  concatenation only   ");
    piecesPerSecond(input.pieces, concatenate);
    std::printf("\n  splitter             ");
    piecesPerSecond(input.pieces, split);
    std::printf("\n  splitter and filter  ");
    piecesPerSecond(input.pieces, splitAndFilter);
    std::printf("\n\n");
  }
  // The time must grow with the length, not with its square.
  std::printf("output filter over text without a sentence end, 4-byte pieces (ms, median of 5)\n");
  std::printf("  64 KB %8.1f   128 KB %8.1f   1 MB %8.1f\n", filterMilliseconds(withoutSentenceEnd(64 << 10)),
              filterMilliseconds(withoutSentenceEnd(128 << 10)),
              filterMilliseconds(withoutSentenceEnd(1 << 20)));
  // The same, where the held sentence's key never grows: only key separators (a rule of "* " or "#").
  std::printf("  separators only: 64 KB %8.1f   1 MB %8.1f\n", filterMilliseconds(separatorsOnly(64 << 10)),
              filterMilliseconds(separatorsOnly(1 << 20)));
  return sink == 0 ? 1 : 0;
}
