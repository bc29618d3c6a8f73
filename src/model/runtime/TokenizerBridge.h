#pragma once

// The tokenizer as the runtime and the local engine use it: `TransformersTokenizerLoader` reads the
// model folder's tokenizer and hands out a `TokenizerBridge`, which forwards every operation to it
// unchanged.

#include "model/runtime/StreamingDetokenizer.h"
#include "model/runtime/Tokenizer.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::runtime {

class TokenizerBridge {
 public:
  explicit TokenizerBridge(std::shared_ptr<const Tokenizer> upstream);

  std::vector<TokenId> encode(std::string_view text, bool addSpecialTokens) const {
    return upstream_->encode(text, addSpecialTokens);
  }
  std::string decode(std::span<const TokenId> tokenIds, bool skipSpecialTokens) const {
    return upstream_->decode(tokenIds, skipSpecialTokens);
  }
  std::optional<TokenId> convertTokenToId(std::string_view token) const {
    return upstream_->tokenToId(token);
  }
  std::optional<std::string> convertIdToToken(TokenId id) const { return upstream_->idToToken(id); }

  const std::optional<std::string>& bosToken() const { return upstream_->bosToken(); }
  const std::optional<std::string>& eosToken() const { return upstream_->eosToken(); }
  const std::optional<std::string>& unknownToken() const { return upstream_->unknownToken(); }
  std::optional<TokenId> bosTokenId() const { return upstream_->bosTokenId(); }
  std::optional<TokenId> eosTokenId() const { return upstream_->eosTokenId(); }
  std::optional<TokenId> unknownTokenId() const { return upstream_->unknownTokenId(); }

  // A fresh streaming detokenizer over this tokenizer (special tokens included, as in `decode`).
  StreamingDetokenizer detokenizer() const { return StreamingDetokenizer(upstream_); }

  // The ids that end a chat reply: "<|im_end|>", "<|endoftext|>", "<|im_start|>" and the
  // end-of-sequence token, each when the tokenizer knows it, without repeats, in that order.
  std::vector<TokenId> stopTokenIds() const;

  const std::shared_ptr<const Tokenizer>& upstream() const { return upstream_; }

 private:
  std::shared_ptr<const Tokenizer> upstream_;
};

struct TransformersTokenizerLoader {
  // Reads the tokenizer of a downloaded model folder. Throws TokenizerError when it cannot.
  TokenizerBridge load(const std::filesystem::path& from) const;
};

}  // namespace brisel::runtime
