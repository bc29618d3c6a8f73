/*
 * Wraps a loaded tokenizer, refusing a null one at construction so that the forwarding calls can
 * dereference it unchecked, and gathers the ids that stop a reply.
 */
#include "model/runtime/TokenizerBridge.h"

#include <algorithm>

namespace brisel::runtime {

TokenizerBridge::TokenizerBridge(std::shared_ptr<const Tokenizer> upstream) : upstream_(std::move(upstream)) {
  if (!upstream_) throw TokenizerError("No tokenizer was given.");
}

std::vector<TokenId> TokenizerBridge::stopTokenIds() const {
  std::vector<TokenId> ids;
  const auto add = [&ids](std::optional<TokenId> id) {
    // The end-of-sequence id may equal one added earlier; the search keeps it from being listed
    // twice.
    if (id && std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
  };
  add(upstream_->tokenToId("<|im_end|>"));
  add(upstream_->tokenToId("<|endoftext|>"));
  add(upstream_->tokenToId("<|im_start|>"));
  add(upstream_->eosTokenId());
  return ids;
}

TokenizerBridge TransformersTokenizerLoader::load(const std::filesystem::path& from) const {
  return TokenizerBridge(Tokenizer::load(from));
}

}  // namespace brisel::runtime
