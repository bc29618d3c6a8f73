/*
 * Feeds model-style output through OutputFilter and checks both the text it releases and the
 * moment it releases it. Text passes two holding places: buffer() keeps characters that may begin
 * a tag, and pending() keeps visible text whose sentence is still undecided. What push returns is
 * final, so a caller joins the results of push, then of newTurn or flush, to get the whole reply.
 * One table checks whole outputs in a single chunk, while the other tests split the input to pin
 * down when text is held.
 */
#include "core/tools/OutputFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::core {
namespace {

struct Filtered {
  std::string shown;
  bool finished = false;
  // In the table below this is true only together with finished; finished alone marks an end by
  // stop marker.
  bool repeated = false;
};

// Pushes every chunk (stopping once the filter is finished, as the loop does) and flushes.
Filtered filter(const std::vector<std::string>& chunks) {
  OutputFilter f;
  Filtered run;
  for (const auto& chunk : chunks) {
    run.shown += f.push(chunk);
    if (f.finished()) break;
  }
  // Flush also runs after an early break, which is harmless because a finished filter returns an
  // empty string. The flags are read afterwards, so a change made by flush would count too.
  run.shown += f.flush();
  run.finished = f.finished();
  run.repeated = f.repeated();
  return run;
}

TEST(OutputFilter, StepByStep) {
  {
    OutputFilter f;  // a think section split over chunks
    EXPECT_EQ(f.push("<th"), "");
    // Nothing can be shown yet, since "<th" may still grow into a think tag.
    EXPECT_EQ(f.buffer(), "<th");
    EXPECT_EQ(f.push("ink>plan</think>Hi"), "");  // "Hi" is an unfinished short sentence, held
    EXPECT_EQ(f.flush(), "Hi");
  }
  {
    OutputFilter f;  // "<3" cannot begin a tag
    f.push("Hello <");
    EXPECT_EQ(f.buffer(), "<");
    EXPECT_EQ(f.pending(), "Hello");  // the trailing space waits for a possible " · "
    // The "3" settles that "<" is plain text, so it rejoins the held "Hello ". The full stop then
    // ends the sentence and everything comes out without a flush.
    EXPECT_EQ(f.push("3 you."), "Hello <3 you.");
  }
  {
    OutputFilter f;  // stop marker
    EXPECT_EQ(f.push("Done.<|im_end|>extra"), "Done.");
    EXPECT_TRUE(f.finished());
    EXPECT_FALSE(f.repeated());
    EXPECT_EQ(f.push("more."), "");
    EXPECT_EQ(f.flush(), "");
  }
  {
    OutputFilter f;  // reasoning already released stays shown
    const std::string reasoning = "First I will look at the balances. ";
    EXPECT_EQ(f.push(reasoning + "Then I will"), "First I will look at the balances.");
    EXPECT_EQ(f.push(" answer.</think>Answer"), "");
    EXPECT_EQ(f.flush(), "Answer");
  }
}

TEST(OutputFilter, WholeOutputs) {
  struct Case {
    const char* name;
    std::string output;
    // Push and flush results joined, so a case here cannot tell whether text came out early or
    // only at the end.
    std::string shown;
    bool finished;
    bool repeated;
  };
  const std::string ethSentence = "The price of ETH is about two thousand.";
  // An orphan close tag drops all text still held, even from before an earlier think block:
  // "A<think>x</think>B</think>C" leaves just "C". A line break ends a sentence as a full stop
  // does, which is why the repeated line without punctuation is caught.
  const Case cases[] = {
      {"think block", "<think>plan</think>Hi", "Hi", false, false},
      {"orphan close tag", "plan quietly</think>Answer", "Answer", false, false},
      {"orphan close drops leading blank lines", "plan</think>\n\n Answer", "Answer", false, false},
      {"text before a think block stays", "A <think>x</think>B", "A B", false, false},
      {"text before a think block and a later orphan close", "A<think>x</think>B</think>C", "C", false,
       false},
      {"unclosed think never shows", "Hi <think>secret", "Hi ", false, false},
      {"stop marker", "Done.<|im_end|>extra", "Done.", true, false},
      {"earliest stop marker wins", "a</s>b<|im_start|>c", "a", true, false},
      {"stop marker inside think", "<think>x<|endoftext|>y</think>z", "", true, false},
      {"repeated sentence", ethSentence + " " + ethSentence, ethSentence, true, true},
      {"repeat with other marks and spacing",
       "**Note:** send it now to Bob. Note: send   it now to Bob. Tail", "**Note:** send it now to Bob.",
       true, true},
      {"repeat after a line break", "We need more data here\nWe need more data here\nok",
       "We need more data here\n", true, true},
      {"short sentences repeat freely", "OK. OK. OK.", "OK. OK. OK.", false, false},
      {"middle dots", "A \u00B7 B\u00B7C", "A, B,C", false, false},
      {"leading blank lines", "\n\n  \tHello", "Hello", false, false},
      {"a lone < at the end is never shown", "x <", "x ", false, false},
      {"trailing space is kept", "Let me check. ", "Let me check. ", false, false},
      {"only white space", " \n ", "", false, false},
  };
  for (const auto& c : cases) {
    const Filtered run = filter({c.output});
    EXPECT_EQ(run.shown, c.shown) << c.name;
    EXPECT_EQ(run.finished, c.finished) << c.name;
    EXPECT_EQ(run.repeated, c.repeated) << c.name;
  }
}

TEST(OutputFilter, SentenceKeys) {
  // Asterisks are dropped and runs of spaces count as one, so a sentence repeated with other
  // formatting gets the same key.
  EXPECT_EQ(OutputFilter::sentenceKey("**Note:** send it now."),
            OutputFilter::sentenceKey("Note: send   it now."));
  EXPECT_EQ(OutputFilter::sentenceKey("## Big\tNEWS\n"), "big news");
  // Lower-casing reaches beyond ASCII.
  EXPECT_EQ(OutputFilter::sentenceKey("STRASSE \u00C9T\u00C9"), "strasse \u00e9t\u00e9");
  EXPECT_EQ(OutputFilter::sentenceKey("Cafe\u0301"), "caf\u00e9");  // canonical form
  EXPECT_EQ(OutputFilter::sentenceKey(" * # "), "");
}

TEST(OutputFilter, UnfinishedSentenceStreamsFromFortyCharacters) {
  OutputFilter f;
  const std::string start = "This answer keeps going for quite a while";  // key of 41 characters
  // 23 characters, still too short to stream, so the text waits and comes out with the next push.
  EXPECT_EQ(f.push("This answer keeps going"), "");
  EXPECT_EQ(f.push(" for quite a while"), start);
  EXPECT_EQ(f.push(" longer"), " longer");
  EXPECT_EQ(f.push(" still."), " still.");
  EXPECT_EQ(f.flush(), "");
}

TEST(OutputFilter, PossibleRepeatIsHeldUntilItEnds) {
  const std::string first = "The market is calm today and the spread is tight for now.";
  {
    OutputFilter f;  // it turns out to be a repeat: nothing of it is shown
    EXPECT_EQ(f.push(first + " "), first);
    // At 42 characters this would stream by length alone, but it matches the start of the earlier
    // sentence and so stays held.
    EXPECT_EQ(f.push("The market is calm today and the spread is"), "");
    EXPECT_EQ(f.push(" tight for now. More"), "");
    EXPECT_TRUE(f.repeated());
    EXPECT_EQ(f.flush(), "");
  }
  {
    OutputFilter f;  // it turns out different: released whole when it ends
    EXPECT_EQ(f.push(first + " "), first);
    EXPECT_EQ(f.push("The market is calm today and the spread is"), "");
    // "wide" departs from "tight", so the sentence is new. The space held back after the first
    // sentence comes out in front of it.
    EXPECT_EQ(f.push(" wide."), " The market is calm today and the spread is wide.");
    EXPECT_FALSE(f.finished());
  }
}

TEST(OutputFilter, NewTurnKeepsWhatMustOutliveTheTurn) {
  OutputFilter f;
  const std::string sentence = "Your balance on Base is 12 USDC right now.";
  EXPECT_EQ(f.push("<think>a</think>"), "");
  EXPECT_EQ(f.push(sentence + " Let me check"), sentence);
  // The held text is handed over by newTurn, so a caller that ignores the result loses it.
  EXPECT_EQ(f.newTurn(), " Let me check");
  EXPECT_FALSE(f.inThink());
  EXPECT_FALSE(f.started());
  // the next turn drops its leading blank lines, and a sentence repeated after a tool result still
  // ends the reply
  EXPECT_EQ(f.push("\n\nFine."), "Fine.");
  // The key of the sentence shown in the first turn survives newTurn, though started() was reset.
  EXPECT_EQ(f.push(" " + sentence), "");
  EXPECT_TRUE(f.finished());
  EXPECT_TRUE(f.repeated());
  EXPECT_EQ(f.newTurn(), "");
  EXPECT_EQ(f.flush(), "");
}

TEST(OutputFilter, NewTurnDropsAnOpenThinkSection) {
  OutputFilter f;
  EXPECT_EQ(f.push("Hi <think>never closed"), "");
  // The visible "Hi " is returned while the unclosed section is dropped. The think state ends as
  // well, or "Back." would be swallowed as reasoning.
  EXPECT_EQ(f.newTurn(), "Hi ");
  EXPECT_EQ(f.push("Back."), "Back.");
}

}  // namespace
}  // namespace brisel::core
