#include "model/runtime/StreamingDetokenizer.h"

#include "platform/Utf8.h"

namespace brisel::runtime {

StreamingDetokenizer::StreamingDetokenizer(std::shared_ptr<const Tokenizer> tokenizer, bool skipSpecialTokens)
    : tokenizer_(std::move(tokenizer)), skipSpecialTokens_(skipSpecialTokens) {}

std::string StreamingDetokenizer::append(TokenId id) {
  const auto bytes = tokenizer_->tokenBytes(id, skipSpecialTokens_);
  if (!bytes || bytes->empty()) return {};
  pending_.append(*bytes);
  std::string text;
  // Only an unfinished sequence at the very end stays behind, so reading in pieces gives what
  // reading everything at once would.
  const std::size_t used = platform::utf8::appendLossy(pending_, false, text);
  pending_.erase(0, used);
  return text;
}

std::string StreamingDetokenizer::finish() {
  std::string text = platform::utf8::lossy(pending_);
  pending_.clear();
  return text;
}

}  // namespace brisel::runtime
