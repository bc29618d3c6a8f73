#pragma once

// Turns generated token ids into text as they arrive. A character may be spread over several
// tokens (byte-level models split emoji and CJK that way), so bytes are held back until they form
// whole UTF-8 characters: a piece of text is never a broken character, and the pieces joined are
// exactly the tokenizer's decoding of all the ids.

#include "model/runtime/Tokenizer.h"

#include <memory>
#include <string>

namespace brisel::runtime {

class StreamingDetokenizer {
 public:
  explicit StreamingDetokenizer(std::shared_ptr<const Tokenizer> tokenizer, bool skipSpecialTokens = false);

  // Adds one token and returns the text that is now complete (often empty). Unknown ids add nothing.
  std::string append(TokenId id);

  // Ends the stream: bytes still held back cannot complete any more and come out as U+FFFD.
  std::string finish();

  // Starts over, dropping anything held back.
  void reset() { pending_.clear(); }

  // Whether bytes are being held back for an unfinished character.
  bool hasPending() const { return !pending_.empty(); }

 private:
  std::shared_ptr<const Tokenizer> tokenizer_;
  bool skipSpecialTokens_;
  std::string pending_;
};

}  // namespace brisel::runtime
