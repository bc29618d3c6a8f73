// The model's output reaches the user through the tool-call splitter and then the output filter,
// the way the tool loop reads one model turn. Whatever the chunking of the output, the shown text,
// the calls and the broken calls must come out the same.

#include "core/tools/OutputFilter.h"
#include "core/tools/ToolCallStream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace brisel::core {
namespace {

// The outcome of one turn. Turns are compared as a whole, so a chunking that alters a single field
// fails.
struct Turn {
  std::string shown;
  std::vector<std::string> calls;  // name + " " + arguments JSON
  std::vector<std::string> malformed;
  // True when the filter ended the turn, on a stop marker or a repeated sentence. Output that
  // merely runs out leaves it false.
  bool finished = false;

  bool operator==(const Turn&) const = default;
};

// Lets gtest print both turns readably when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Turn& t) {
  out << "shown=\"" << t.shown << "\" calls=[";
  for (const auto& c : t.calls) out << c << "; ";
  out << "] malformed=[";
  for (const auto& m : t.malformed) out << m << "; ";
  return out << "] finished=" << t.finished;
}

// Reads one model turn: stops reading once the filter is finished, as the loop stops the model.
Turn readTurn(const std::vector<std::string>& chunks, const std::set<std::string>& known) {
  ToolCallStream stream(known);
  OutputFilter filter;
  Turn turn;
  // Text goes through the filter and may be held or changed there, while calls and malformed calls
  // are recorded as the splitter gives them.
  const auto take = [&](std::vector<ToolCallStream::Piece> pieces) {
    for (auto& piece : pieces) {
      // Tested before each piece, because one push can yield the text that finishes the filter and
      // a call behind it. In "Done.</s><tool_call>..." read whole, that call must be dropped just
      // as when it arrives in a later chunk.
      if (filter.finished()) return;
      if (const auto* text = std::get_if<ToolCallStream::Text>(&piece)) {
        turn.shown += filter.push(text->text);
      } else if (const auto* call = std::get_if<ToolCallStream::Call>(&piece)) {
        turn.calls.push_back(call->call.name + " " + call->call.argumentsJSON());
      } else {
        // Anything that is neither Text nor Call must be Malformed; std::get throws for another
        // alternative.
        turn.malformed.push_back(std::get<ToolCallStream::Malformed>(piece).text);
      }
    }
  };
  for (const auto& chunk : chunks) {
    take(stream.push(chunk));
    if (filter.finished()) break;
  }
  // Gets what the splitter still holds at the end of the output. The "unclosed call" case lacks
  // its last brace as well as its closing tag, so its call can come out no earlier than this.
  if (!filter.finished()) take(stream.finish());
  // Shows the text the filter still held, such as the start of a repeat that never completed. It
  // must come after the last push, or held text would be lost or out of order.
  turn.shown += filter.flush();
  turn.finished = filter.finished();
  return turn;
}

// Byte offsets where a scalar starts (generators hand out whole scalars).
std::vector<std::size_t> scalarStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so the mask gives 0x80 for them alone. In
    // the two bytes C3 A9 only the offset of C3 is kept.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  return starts;
}

// The cuts must ascend and stay within the text; n cuts give n + 1 chunks. "abcd" cut at 1 and 3
// gives "a", "bc" and "d", and a cut at 0 gives an empty first chunk.
std::vector<std::string> cutAt(const std::string& text, const std::vector<std::size_t>& cuts) {
  std::vector<std::string> chunks;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    chunks.push_back(text.substr(from, cut - from));
    from = cut;
  }
  chunks.push_back(text.substr(from));
  return chunks;
}

struct Case {
  const char* name;
  std::string output;
  Turn expected;
};

// The tools the splitter is told of. "rm" is not one of them, so a bare object naming it is
// expected as malformed.
const std::set<std::string> kTools{"get_price", "get_balances"};

// Over 40 graphemes of key: final sigmas, a decomposed accent, "*", "#" and runs of white space.
const std::string kLongSentence =
    "\u039F\u0394\u039F\u03A3 **bold**  words\t# heading  ca\u0301fe\u0301 \u03A3\u039F\u03A6\u039F\u03A3 "
    "and more words to stream";

// The long cases take 70 bytes of kLongSentence, and that offset must fall between scalars. It
// does: the non-ASCII letters and accents take two bytes each, and the first 70 bytes end right
// after "and more words". Changing the sentence means checking this again.
const std::vector<Case>& cases() {
  // Some expectations are easy to misread. A second opening tag closes the first call, which
  // leaves an empty malformed entry. "<tool_c" is shown because text follows that rules the tag
  // out, while "<thin" at the very end is dropped as an unfinished tag. Numbers in arguments keep
  // their spelling, so 0.10 stays 0.10.
  static const std::vector<Case> all = {
      {"plain text", "Hello there. How can I help?", {"Hello there. How can I help?", {}, {}, false}},
      {"text then call",
       "Let me check the price.\n<tool_call>\n{\"name\": \"get_price\", \"arguments\": {\"symbol\": "
       "\"BTC\"}}\n</tool_call>",
       {"Let me check the price.\n", {"get_price {\"symbol\": \"BTC\"}"}, {}, false}},
      {"call then text",
       "<tool_call>{\"name\": \"get_balances\", \"arguments\": {\"chain\": \"base\", \"min\": "
       "0.10}}</tool_call> Done.",
       {"Done.", {"get_balances {\"chain\": \"base\", \"min\": 0.10}"}, {}, false}},
      {"bare call",
       "\n{\"name\": \"get_price\", \"arguments\": {\"symbol\": \"ETH\"}}",
       {"", {"get_price {\"symbol\": \"ETH\"}"}, {}, false}},
      {"bare unknown call",
       "{\"name\": \"rm\", \"arguments\": {}}",
       {"", {}, {"{\"name\": \"rm\", \"arguments\": {}}"}, false}},
      {"reply that starts with a brace",
       "{braces} are fine here.",
       {"{braces} are fine here.", {}, {}, false}},
      {"broken call",
       "<tool_call>{\"name\": \"get price\"}</tool_call>Sorry.",
       {"Sorry.", {}, {"{\"name\": \"get price\"}"}, false}},
      {"two opening tags",
       "<tool_call><tool_call>{\"name\": \"get_price\"}</tool_call>",
       {"", {"get_price {}"}, {""}, false}},
      {"unclosed call",
       "Sure.<tool_call>{\"name\": \"get_price\", \"arguments\": {\"symbol\": \"SOL\"}",
       {"Sure.", {"get_price {\"symbol\": \"SOL\"}"}, {}, false}},
      {"think block",
       "<think>The user wants BTC.</think>\n\nBTC is up 2% today.",
       {"BTC is up 2% today.", {}, {}, false}},
      {"orphan close tag", "Need the price first</think>\n\nHere it is.", {"Here it is.", {}, {}, false}},
      {"stop marker", "All set.<|im_end|>\n<|im_start|>user\nmore", {"All set.", {}, {}, true}},
      {"stop marker before a call",
       "Done.</s><tool_call>{\"name\": \"get_price\"}</tool_call>",
       {"Done.", {}, {}, true}},
      {"repeated sentence",
       "You can send it from the wallet page. You can send it from the wallet page. You can",
       {"You can send it from the wallet page.", {}, {}, true}},
      {"middle dots and a call",
       "<think>plan</think>Checking \u00B7 one moment\u00B7\n<tool_call>{\"name\": \"get_balances\", "
       "\"arguments\": {}}</tool_call>",
       {"Checking, one moment,\n", {"get_balances {}"}, {}, false}},
      {"non-ASCII text",
       "Le prix de l\u2019ETH est de 2\u202F000 \u20AC \u00B7 stable. \U0001F44D\U0001F3FD",
       {"Le prix de l\u2019ETH est de 2\u202F000 \u20AC, stable. \U0001F44D\U0001F3FD", {}, {}, false}},
      {"angle brackets that are no tags",
       "x <3 y and a < b <tool_c or <thin",
       {"x <3 y and a < b <tool_c or ", {}, {}, false}},
      {"long sentence streams",
       "This reply is one long sentence that keeps on going without a stop",
       {"This reply is one long sentence that keeps on going without a stop", {}, {}, false}},
      {"stray closing tag", "Done.</tool_call> Bye.", {"Done. Bye.", {}, {}, false}},
      // A long sentence that repeats, with the separators of a key and the letters whose lower case
      // or composition depends on what follows: held while it may still be the repeat, however it
      // was cut, and never shown once it is.
      {"long repeat with key separators",
       kLongSentence + ". " + kLongSentence + ".",
       {kLongSentence + ".", {}, {}, true}},
      {"long start of a repeat, then the end",
       kLongSentence + ". " + kLongSentence.substr(0, 70),
       {kLongSentence + ". " + kLongSentence.substr(0, 70), {}, {}, false}},
      {"long start of a repeat that turns away",
       kLongSentence + ". " + kLongSentence.substr(0, 70) + " and then something else entirely",
       {kLongSentence + ". " + kLongSentence.substr(0, 70) + " and then something else entirely",
        {},
        {},
        false}},
  };
  return all;
}

// If this test passes and one below fails, the expectation holds and the chunking is at fault.
TEST(ModelOutputChunking, WholeOutput) {
  for (const auto& c : cases()) EXPECT_EQ(readTurn({c.output}, kTools), c.expected) << c.name;
}

TEST(ModelOutputChunking, SplitInTwoAtEveryPosition) {
  for (const auto& c : cases()) {
    // The first offset is 0, so an empty chunk before the whole output is tried as well.
    for (std::size_t cut : scalarStarts(c.output)) {
      EXPECT_EQ(readTurn(cutAt(c.output, {cut}), kTools), c.expected) << c.name << " cut at " << cut;
    }
  }
}

TEST(ModelOutputChunking, OneScalarAtATime) {
  for (const auto& c : cases()) {
    auto starts = scalarStarts(c.output);
    // Without offset 0, n scalars get n - 1 cuts and so n chunks, none of them empty. The guard is
    // needed because erasing from an empty vector is undefined.
    if (!starts.empty()) starts.erase(starts.begin());
    EXPECT_EQ(readTurn(cutAt(c.output, starts), kTools), c.expected) << c.name;
  }
}

TEST(ModelOutputChunking, RandomChunkings) {
  // A fixed seed makes a failing round come up again on the next run.
  std::mt19937 random(20260417);
  for (const auto& c : cases()) {
    const auto starts = scalarStarts(c.output);
    for (int round = 0; round < 200; ++round) {
      std::vector<std::size_t> cuts;
      for (std::size_t i = 1; i < starts.size(); ++i) {
        // About one start in four becomes a cut, so a chunk holds some four scalars on average.
        // Going through the starts in order keeps the cuts ascending, as cutAt needs.
        if (random() % 4 == 0) cuts.push_back(starts[i]);
      }
      EXPECT_EQ(readTurn(cutAt(c.output, cuts), kTools), c.expected) << c.name << " round " << round;
    }
  }
}

// Outputs assembled at random from the pieces a model writes (sentences that may repeat, calls
// good and bad, think blocks, stop markers, separators, angle brackets), each read whole and in
// random chunks.
TEST(ModelOutputChunking, RandomOutputsReadTheSameInAnyChunks) {
  const std::vector<std::string> fragments = {
      "Hello there. ",
      "The price of ETH is about two thousand dollars today. ",
      "OK. ",
      "A \u00B7 B",
      "\u00B7",
      " ",
      "\n\n",
      "x < y ",
      "I <3 it",
      "<think>plan quietly</think>",
      "<tool_call>{\"name\": \"get_price\", \"arguments\": {\"symbol\": \"BTC\"}}</tool_call>",
      "<tool_call>\n{\"name\": \"bad name\"}\n</tool_call>",
      "</tool_call>",
      "<|im_end|>",
      "</s>",
      "**Note:** send it now to Bob.",
      "# Heading\n",
      "caf\u00e9 \u20AC",
      "This sentence is deliberately long so that it streams before it ends",
      "{\"name\": \"get_price\"}",
      "a<b>c",
  };
  std::mt19937 random(7);
  for (int output = 0; output < 400; ++output) {
    std::string text;
    // One to eight fragments, drawn with repetition, which is how repeated sentences come about.
    const int count = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < count; ++i) text += fragments[random() % fragments.size()];
    if (random() % 10 == 0) text += "<think>never closed";
    // The reading in one chunk is the reference here. This shows that chunking changes nothing,
    // not that the reading is right; the table of cases covers that.
    const Turn whole = readTurn({text}, kTools);
    const auto starts = scalarStarts(text);
    for (int round = 0; round < 20; ++round) {
      std::vector<std::size_t> cuts;
      // From 1, which cuts before every scalar, to 6, which cuts before about one in six.
      const unsigned density = 1 + random() % 6;
      for (std::size_t i = 1; i < starts.size(); ++i) {
        if (random() % density == 0) cuts.push_back(starts[i]);
      }
      // Stops at the first difference and prints the text, as one cause could otherwise fail
      // thousands of the 8000 readings.
      ASSERT_EQ(readTurn(cutAt(text, cuts), kTools), whole) << "output: " << text << "\nround " << round;
    }
  }
}

}  // namespace
}  // namespace brisel::core
