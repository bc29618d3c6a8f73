#pragma once

// The on-device model's tokenizer, read from the model folder's "tokenizer.json" (and
// "tokenizer_config.json" for the named special tokens).
//
// Supported: a byte-level BPE model (merges by rank, no dropout, no byte fallback, no subword
// prefix or suffix), added tokens with their single_word, lstrip, rstrip, normalized and special
// flags, the NFC/NFD/NFKC/NFKD normalizers (alone or in a sequence), the Split (regex or literal,
// isolated or removed) and ByteLevel pre-tokenizers, the ByteLevel decoder and the ByteLevel and
// TemplateProcessing post-processors. Anything else fails to load with a TokenizerError that names
// it, rather than tokenising differently from the model's training.
//
// A loaded tokenizer is immutable apart from an internal cache, and every member may be called
// from several threads at once.

#include "model/runtime/TokenizerError.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::runtime {

using TokenId = int32_t;

class Tokenizer {
 public:
  // Reads "tokenizer.json" and, when present, "tokenizer_config.json" of `folder`. Throws
  // TokenizerError when a file is missing or unreadable, is not valid JSON, is past a model file's
  // size or depth (ModelFileBounds.h), gives an id past the tokens it declares (its vocabulary and
  // its added tokens together, at most kMaxVocabulary), or asks for something this tokenizer does
  // not support.
  static std::shared_ptr<const Tokenizer> load(const std::filesystem::path& folder);

  // The same from the two files' texts; an empty `configJson` stands for no config file.
  static std::shared_ptr<const Tokenizer> fromJson(std::string_view tokenizerJson,
                                                   std::string_view configJson = {});

  ~Tokenizer();
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  // Token ids of `text`. Added tokens (special ones included) written in the text become their own
  // ids. With `addSpecialTokens` the post-processor's tokens (for instance a beginning-of-sequence
  // token) are added around them. Ill-formed UTF-8 in `text` is read as U+FFFD.
  std::vector<TokenId> encode(std::string_view text, bool addSpecialTokens = false) const;

  // The text of `ids`; ids the tokenizer does not know are left out, as are special tokens when
  // `skipSpecialTokens` is set. Bytes that do not form whole UTF-8 characters become U+FFFD.
  std::string decode(std::span<const TokenId> ids, bool skipSpecialTokens = false) const;

  // The bytes that `id` contributes to a decoded text (not necessarily whole UTF-8 characters),
  // or none when the id is unknown. Empty for a special token when `skipSpecialTokens` is set.
  std::optional<std::string_view> tokenBytes(TokenId id, bool skipSpecialTokens = false) const;

  // A token's text as it appears in the vocabulary (byte-level form for model tokens, the content
  // for added tokens) and back.
  std::optional<TokenId> tokenToId(std::string_view token) const;
  std::optional<std::string> idToToken(TokenId id) const;

  bool isSpecial(TokenId id) const;

  // The named tokens of the config file; none when it names none (or there is no config file).
  const std::optional<std::string>& bosToken() const;
  const std::optional<std::string>& eosToken() const;
  const std::optional<std::string>& unknownToken() const;
  std::optional<TokenId> bosTokenId() const;
  std::optional<TokenId> eosTokenId() const;
  std::optional<TokenId> unknownTokenId() const;

  // One more than the largest id, model and added tokens together.
  std::size_t vocabularySize() const;

 private:
  struct Impl;
  explicit Tokenizer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace brisel::runtime
