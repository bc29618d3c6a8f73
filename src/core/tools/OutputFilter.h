#pragma once

// Sits between the on-device model's raw output and the text the user sees. It
//  - hides reasoning between "<think>" and "</think>" (tags split across chunks included), and
//    whatever came before a "</think>" that arrives without its opening tag;
//  - stops at the first end-of-turn marker;
//  - stops the reply when the model starts repeating a sentence it already wrote, holding back an
//    unfinished sentence while it may still turn into such a repeat;
//  - drops leading white space of each turn and turns the middle dot used as a list separator into
//    a comma.
// Text that could still grow into a tag, a marker or a " · " separator is held back until the next
// chunk decides it, so what is shown does not depend on how the output was chunked.
//
// A plain value owned by one reply's loop: push() every chunk that is not a tool call, newTurn()
// after each model turn, flush() at the end of the reply, and stop reading once finished() is set.

#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>

namespace brisel::core {

class OutputFilter {
 public:
  static constexpr std::array<std::string_view, 4> stopMarkers = {"<|im_start|>", "<|im_end|>",
                                                                  "<|endoftext|>", "</s>"};

  // Returns the text to show now (possibly empty).
  std::string push(std::string_view chunk);
  // Ends the current model turn: returns what was still held and resets the per-turn state. A
  // sentence repeated after a tool result still ends the reply.
  std::string newTurn();
  // At the end of the reply: returns what was still held. An unclosed think section is never shown.
  std::string flush();

  // A stop marker or a repeated sentence was met; every later push returns nothing.
  bool finished() const { return finished_; }
  // The stop came from a repeated sentence.
  bool repeated() const { return repeated_; }
  bool started() const { return started_; }
  bool inThink() const { return inThink_; }
  const std::string& buffer() const { return buffer_; }
  const std::string& pending() const { return pending_; }

  // A sentence's key: lower-cased, cut at white space, "*" and "#", empty pieces dropped, joined by
  // single spaces (NFC).
  static std::string sentenceKey(std::string_view sentence);

 private:
  std::string guard(std::string_view text);
  std::string release();
  // Whether the unfinished sentence in pending_ may stream out: its key is long enough and begins
  // no key already seen.
  bool mayStream();
  void clearPending();

  std::string buffer_;
  bool started_ = false;
  bool inThink_ = false;
  bool finished_ = false;
  std::string pending_;
  std::set<std::string> seen_;
  // Bytes at the start of pending_ that were already released early.
  std::size_t releasedTail_ = 0;
  // Each byte is read a bounded number of times, however long a sentence grows without ending:
  // pending_ before scanned_ holds no sentence end, and pending_ before keyedTo_ (which ends at a
  // separator of the key) is already keyed in stableKey_, with its grapheme count, and that of it
  // followed by a space (a key's pieces join at single spaces, and grapheme clusters never reach
  // across one to the left, so counts add up around it).
  std::size_t scanned_ = 0;
  std::size_t keyedTo_ = 0;
  std::string stableKey_;
  std::size_t stableCount_ = 0;
  std::size_t stableSpaced_ = 0;
  bool repeated_ = false;
  // A trailing " " or " ·" of visible text, held until the next chunk shows whether it is part of
  // a " · " separator.
  std::string separatorTail_;
};

}  // namespace brisel::core
