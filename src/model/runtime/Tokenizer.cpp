/*
 * Loads a byte-level BPE tokenizer from its JSON description, then turns text into token ids and
 * ids back into bytes. Loading rejects settings the encoder does not implement and derives lookup
 * tables by byte and by id; the id limit and the normalizer must be in place before the added
 * tokens, which use both. Encoding cuts out added tokens, normalises the rest, splits it into
 * words and runs BPE over the bytes of each word. A word cache behind a mutex is what encoding
 * changes in the otherwise fixed tables. Decoding joins the stored bytes of all ids before making
 * UTF-8 of them.
 */
#include "model/runtime/Tokenizer.h"

#include "model/runtime/ModelFileBounds.h"
#include "model/runtime/RuntimeError.h"
#include "model/runtime/TokenizerBpe.h"
#include "model/runtime/TokenizerRegex.h"
#include "platform/Text.h"
#include "platform/Utf8.h"

#include <nlohmann/json.hpp>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>
#include <mutex>
#include <unordered_map>

namespace brisel::runtime {
namespace {

using Json = nlohmann::json;

// The pre-tokenizer regex of ByteLevel when it splits by itself (use_regex).
constexpr std::string_view kByteLevelPattern =
    R"('s|'t|'re|'ve|'m|'ll|'d| ?\p{L}+| ?\p{N}+| ?[^\s\p{L}\p{N}]+|\s+(?!\S)|\s+)";

// Words up to this many bytes have their tokens cached, and the cache is emptied when it holds this
// many words: prompts repeat the same words over and over.
constexpr std::size_t kCacheableWordBytes = 256;
constexpr std::size_t kCacheCapacity = 20000;

[[noreturn]] void unsupported(const std::string& what) {
  throw TokenizerError("This model's tokenizer uses " + what + ", which is not supported.");
}

// The byte-level alphabet: every byte is written as one printable character, so that BPE works on
// text. Printable Latin-1 bytes stand for themselves; the others take code points from U+0100 on.
std::array<char32_t, 256> byteLevelAlphabet() {
  // The 68 bytes that are not printable get U+0100 to U+0143 in byte order: 0x00 becomes U+0100,
  // the space 0x20 becomes U+0120, and 0xAD, the last, U+0143. The vocabulary is written in this
  // alphabet, so the numbering must not change.
  std::array<char32_t, 256> map{};
  char32_t next = 256;
  for (int b = 0; b < 256; ++b) {
    const bool printable = (b >= 0x21 && b <= 0x7E) || (b >= 0xA1 && b <= 0xAC) || (b >= 0xAE && b <= 0xFF);
    map[b] = printable ? static_cast<char32_t>(b) : next++;
  }
  return map;
}

// Decides what counts as part of a word when a single-word added token is checked against its
// neighbours. Numbers of every Unicode kind count, so a token beside U+00BD (one half) is inside a
// word.
bool isWordCharacter(char32_t c) {
  if (c == U'_') return true;
  if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Looks at bytes, not characters: in UTF-8 every byte of a character beyond ASCII is 0x80 or
// higher, so one such byte settles it.
bool isAscii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Treats a non-object, an absent key and an explicit null alike, as nullptr, so callers need one
// test for "not given". The pointer leads into the caller's JSON and lasts no longer than that
// document.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::string typeOf(const Json& object, const std::string& where) {
  const Json* type = member(object, "type");
  if (!type || !type->is_string()) throw TokenizerError("The tokenizer's " + where + " has no type.");
  return type->get<std::string>();
}

// Falls back only when the setting is absent or null. A value of another type, such as the string
// "false", is an error, since reading it as the default would change the encoding unnoticed.
bool flag(const Json& object, const char* key, bool fallback) {
  const Json* value = member(object, key);
  if (!value) return fallback;
  if (!value->is_boolean())
    throw TokenizerError(std::string("The tokenizer setting \"") + key + "\" is not true or false.");
  return value->get<bool>();
}

// Reads a token name that may be a plain string or an added-token record. Absent, null and the
// empty string all mean no token; anything else without a string content throws.
std::optional<std::string> optionalText(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (!value) return std::nullopt;
  if (value->is_string()) {
    const auto text = value->get<std::string>();
    return text.empty() ? std::nullopt : std::optional(text);
  }
  if (value->is_object()) {
    // An added-token record: {"content": "...", ...}
    if (const Json* content = member(*value, "content"); content && content->is_string()) {
      return content->get<std::string>();
    }
  }
  throw TokenizerError(std::string("The tokenizer config's \"") + key + "\" is not a token.");
}

// ---- normalizer

class Normalizer {
 public:
  // Appends one normalization form, or the forms of a sequence in their listed order by calling
  // itself per step. An unknown type throws, because skipping it would yield different tokens than
  // the model was trained with.
  void add(const Json& config) {
    const auto type = typeOf(config, "normalizer");
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* form = nullptr;
    if (type == "NFC")
      form = icu::Normalizer2::getNFCInstance(status);
    else if (type == "NFD")
      form = icu::Normalizer2::getNFDInstance(status);
    else if (type == "NFKC")
      form = icu::Normalizer2::getNFKCInstance(status);
    else if (type == "NFKD")
      form = icu::Normalizer2::getNFKDInstance(status);
    else if (type == "Sequence") {
      const Json* steps = member(config, "normalizers");
      if (!steps || !steps->is_array())
        throw TokenizerError("The tokenizer's normalizer sequence has no steps.");
      for (const Json& step : *steps) add(step);
      return;
    } else {
      unsupported("the normalizer \"" + type + "\"");
    }
    // ICU reports failure through the status as well as the pointer, for instance when its data
    // cannot be loaded, so both are checked before the form is stored.
    if (U_FAILURE(status) || !form) throw TokenizerError("Unicode normalization is not available.");
    forms_.push_back(form);
  }

  bool empty() const { return forms_.empty(); }

  std::string apply(std::string_view text) const {
    // Every Unicode normalization form leaves ASCII alone.
    if (forms_.empty() || isAscii(text)) return std::string(text);
    // ICU normalises UTF-16 strings, so the text is converted once here, passes through all forms,
    // and is converted back at the end.
    icu::UnicodeString s =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    for (const icu::Normalizer2* form : forms_) {
      UErrorCode status = U_ZERO_ERROR;
      // Text already in the form is left as it is, without building a new string. If the check
      // itself fails, the code goes on to normalise.
      if (form->isNormalized(s, status) && U_SUCCESS(status)) continue;
      // ICU functions return at once when handed a status that already holds a failure, so it is
      // reset after the check.
      status = U_ZERO_ERROR;
      icu::UnicodeString normalized = form->normalize(s, status);
      if (U_FAILURE(status)) throw TokenizerError("Unicode normalization failed.");
      s = std::move(normalized);
    }
    std::string out;
    s.toUTF8String(out);
    return out;
  }

 private:
  // ICU's shared instances, which ICU owns: they must not be deleted here.
  std::vector<const icu::Normalizer2*> forms_;
};

// ---- added tokens

struct AddedToken {
  // The matchers refer to these records by index in Impl::added, not by id, so a match gives
  // access to the flags below as well.
  TokenId id = 0;
  std::string content;
  bool singleWord = false;
  // lstrip and rstrip make the token swallow the white space on its left or right, which then
  // reaches no other token.
  bool lstrip = false;
  bool rstrip = false;
  // Chooses the text the token is looked for in: the normalised one when true, the raw input when
  // false.
  bool normalized = false;
  bool special = false;
};

// Finds added tokens in a text: at the leftmost position where any token starts, the longest one.
class AddedTokenMatcher {
 public:
  // Adds a pattern to a trie over bytes, creating the nodes it lacks. A new node's number is the
  // size of terminal_ before the push, so terminal_ has one entry per node. A pattern added twice
  // keeps the later token.
  void add(const std::string& pattern, std::size_t token) {
    if (pattern.empty()) return;
    int node = 0;
    for (const char c : pattern) {
      const auto k = edgeKey(node, static_cast<unsigned char>(c));
      auto it = edges_.find(k);
      if (it == edges_.end()) {
        it = edges_.emplace(k, static_cast<int>(terminal_.size())).first;
        terminal_.push_back(-1);
      }
      node = it->second;
    }
    terminal_[static_cast<std::size_t>(node)] = static_cast<int>(token);
    first_[static_cast<unsigned char>(pattern[0])] = true;
  }

  // The root is there from the start, so a size of 1 means no pattern was added.
  bool empty() const { return terminal_.size() == 1; }

  // The next match at or after `from`: (start, end, token), or none.
  std::optional<std::array<std::size_t, 3>> find(std::string_view text, std::size_t from) const {
    for (std::size_t i = from; i < text.size(); ++i) {
      // Most positions cannot start a token; this table rules them out without a hash lookup.
      if (!first_[static_cast<unsigned char>(text[i])]) continue;
      int node = 0;
      int best = -1;
      std::size_t bestEnd = 0;
      // Walks on after a hit, because a longer pattern may share the prefix. With patterns "<a"
      // and "<a>" in "x<a>", the hit ending at 3 is replaced by the one ending at 4, and the
      // result is (1, 4, token).
      for (std::size_t j = i; j < text.size(); ++j) {
        const auto it = edges_.find(edgeKey(node, static_cast<unsigned char>(text[j])));
        if (it == edges_.end()) break;
        node = it->second;
        if (terminal_[static_cast<std::size_t>(node)] >= 0) {
          best = terminal_[static_cast<std::size_t>(node)];
          bestEnd = j + 1;
        }
      }
      if (best >= 0) return std::array<std::size_t, 3>{i, bestEnd, static_cast<std::size_t>(best)};
    }
    return std::nullopt;
  }

 private:
  // Packs node and byte into one key: node 3 with byte 0x61 gives 0x361. The byte fills the low 8
  // bits exactly, so two different edges cannot share a key.
  static uint64_t edgeKey(int node, unsigned char c) { return (static_cast<uint64_t>(node) << 8) | c; }
  std::unordered_map<uint64_t, int> edges_;
  // Per node the index of the token that ends there, or -1. The first entry is the root.
  std::vector<int> terminal_{-1};
  std::array<bool, 256> first_{};
};

// A piece of text on its way through encoding: either an added token already found, or text still
// to be tokenised.
struct Segment {
  // When set, the segment is finished and text is left empty; later passes hand it on untouched.
  std::optional<TokenId> added;
  std::string text;
};

// ---- pre-tokenizer

struct SplitStep {
  std::unique_ptr<TokenizerRegex> regex;
  // Removed matches vanish from the text; isolated ones become pieces of their own.
  bool removeMatches = false;  // "Removed"; otherwise "Isolated"
};

struct ByteLevelStep {
  bool addPrefixSpace = false;
  std::unique_ptr<TokenizerRegex> regex;  // when it splits by itself
};

// Turns a literal string into a regex that matches exactly it, so that a split on "." does not
// match any character.
std::string literalPattern(const std::string& text) {
  // \Q...\E quotes everything except a literal "\E", which is split out.
  std::string out = "\\Q";
  std::size_t pos = 0;
  while (true) {
    const auto found = text.find("\\E", pos);
    if (found == std::string::npos) break;
    // Closes the quote, matches a backslash and an E by escaping the backslash, and opens the
    // quote again: the text a\Eb becomes \Qa\E\\E\Qb\E.
    out += text.substr(pos, found - pos) + "\\E\\\\E\\Q";
    pos = found + 2;
  }
  out += text.substr(pos) + "\\E";
  return out;
}

}  // namespace

// ---- the tokenizer

struct Tokenizer::Impl {
  // Model vocabulary.
  std::unordered_map<std::string, TokenId> vocab;
  // Empty where the vocabulary has no token for an id, as the ids may have gaps.
  std::vector<std::optional<std::string>> idToModelToken;  // byte-level text per id
  std::vector<std::optional<std::string>> idToBytes;       // decoded bytes per id
  TokenizerBpe bpe;
  bool ignoreMerges = false;
  // The token for bytes the vocabulary cannot express. It comes from the model section, whereas
  // unknownToken below is the name given in the tokenizer config.
  std::optional<TokenId> modelUnknown;
  bool fuseUnknown = false;

  // Byte-level alphabet.
  std::array<std::string, 256> byteChar;
  std::array<TokenId, 256> byteId{};  // -1 when the vocabulary lacks the byte's character

  // Added tokens.
  std::vector<AddedToken> added;
  // Both maps lead to an index in added.
  std::unordered_map<TokenId, std::size_t> addedById;
  std::unordered_map<std::string, std::size_t> addedByContent;
  // Searched in the input as given, before normalisation; the matcher below is searched in what
  // remains afterwards.
  AddedTokenMatcher rawMatcher;
  AddedTokenMatcher normalizedMatcher;

  Normalizer normalizer;
  std::vector<SplitStep> splits;
  ByteLevelStep byteLevel;
  // Ids the post-processor's template puts before and after the text when special tokens are asked
  // for.
  std::vector<TokenId> prefixIds;
  std::vector<TokenId> suffixIds;

  std::optional<std::string> bosToken;
  std::optional<std::string> eosToken;
  std::optional<std::string> unknownToken;
  // One more than the largest id, not the number of tokens: ids 0, 1 and 5 give 6.
  std::size_t vocabularySize = 0;
  // Ids are below the number of tokens the file declares (its vocabulary and its added tokens
  // together) and below kMaxVocabulary: the tables by id are sized by the largest one.
  std::int64_t idLimit = 0;

  // Guards cache alone. Both are mutable because encoding is const yet fills the cache, and one
  // const tokenizer can be shared by several threads.
  mutable std::mutex cacheMutex;
  // Keyed by the word's raw bytes, including a leading space. Entries stay right only as long as
  // the vocabulary, merges and unknown settings stay as loaded.
  mutable std::unordered_map<std::string, std::vector<TokenId>> cache;

  TokenizerError pastTheVocabulary(int64_t id) const {
    return TokenizerError("The tokenizer file tokenizer.json gives a token the id " + std::to_string(id) +
                          ", past the " + std::to_string(idLimit) + " tokens it declares.");
  }

  void loadModel(const Json& model);
  void loadAddedTokens(const Json& list, bool splitSpecialTokens);
  void loadPreTokenizer(const Json& config);
  void loadPostProcessor(const Json& config);
  void loadDecoder(const Json& config);

  // Added tokens come first, so that a content which also stands in the vocabulary resolves to the
  // id the matchers would give it.
  std::optional<TokenId> idOf(std::string_view token) const {
    if (const auto it = addedByContent.find(std::string(token)); it != addedByContent.end()) {
      return added[it->second].id;
    }
    if (const auto it = vocab.find(std::string(token)); it != vocab.end()) return it->second;
    return std::nullopt;
  }

  void splitAdded(std::vector<Segment>& segments, const AddedTokenMatcher& matcher) const;
  void encodeText(std::string_view text, std::vector<TokenId>& out) const;
  void encodeWord(std::string_view word, std::vector<TokenId>& out) const;
};

void Tokenizer::Impl::loadModel(const Json& model) {
  if (!model.is_object()) throw TokenizerError("The tokenizer file has no model.");
  const Json* type = member(model, "type");
  // A missing type is accepted as BPE; the checks that follow still require a vocabulary and
  // merges.
  if (type && (!type->is_string() || type->get<std::string>() != "BPE")) {
    unsupported("the model type \"" + (type->is_string() ? type->get<std::string>() : std::string("?")) +
                "\"");
  }
  // Dropout would make merges random. Null and 0 mean it is off and pass.
  if (const Json* dropout = member(model, "dropout");
      dropout && (!dropout->is_number() || dropout->get<double>() != 0.0)) {
    unsupported("BPE dropout");
  }
  if (flag(model, "byte_fallback", false)) unsupported("BPE byte fallback");
  for (const char* key : {"continuing_subword_prefix", "end_of_word_suffix"}) {
    // An empty prefix or suffix changes no token, so only a non-empty one is refused.
    if (const Json* affix = member(model, key);
        affix && (!affix->is_string() || !affix->get<std::string>().empty())) {
      unsupported(std::string("a BPE ") + key);
    }
  }
  ignoreMerges = flag(model, "ignore_merges", false);
  fuseUnknown = flag(model, "fuse_unk", false);

  const Json* vocabJson = member(model, "vocab");
  if (!vocabJson || !vocabJson->is_object()) throw TokenizerError("The tokenizer's model has no vocabulary.");
  vocab.reserve(vocabJson->size());
  for (const auto& [token, idJson] : vocabJson->items()) {
    // The value is read as 64 bits and held against the limit before it is converted to TokenId,
    // so an oversized id cannot turn into a valid one on the way.
    if (!idJson.is_number_integer() || idJson.get<int64_t>() < 0) {
      throw TokenizerError("The tokenizer's vocabulary has a bad id for \"" + token + "\".");
    }
    if (idJson.get<int64_t>() >= idLimit) throw pastTheVocabulary(idJson.get<int64_t>());
    const auto id = idJson.get<TokenId>();
    vocab.insert_or_assign(token, id);
    // Ids come in any order, so the table grows to the largest seen so far. The limit check above
    // bounds this growth by the number of declared tokens.
    if (static_cast<std::size_t>(id) >= idToModelToken.size())
      idToModelToken.resize(static_cast<std::size_t>(id) + 1);
    idToModelToken[static_cast<std::size_t>(id)] = token;
  }

  // Must follow the loop above, as the name is resolved to an id through the finished vocabulary.
  if (const auto unk = optionalText(model, "unk_token")) {
    const auto it = vocab.find(*unk);
    if (it == vocab.end())
      throw TokenizerError("The tokenizer's unknown token \"" + *unk + "\" is not in its vocabulary.");
    modelUnknown = it->second;
  }

  const Json* merges = member(model, "merges");
  if (!merges || !merges->is_array()) throw TokenizerError("The tokenizer's model has no merges.");
  bpe.reserve(merges->size());
  // A merge's rank is its position in the list, which is its priority in BPE: earlier merges are
  // applied first.
  uint32_t rank = 0;
  std::string left, right;
  for (const Json& merge : *merges) {
    if (merge.is_string()) {
      // The older form: "left right".
      const auto& text = merge.get_ref<const std::string&>();
      // Searching from index 1 keeps the left part at least one byte long. Spaces inside tokens do
      // not interfere, as the byte-level alphabet writes them as U+0120.
      const auto space = text.find(' ', 1);
      if (space == std::string::npos)
        throw TokenizerError("The tokenizer has a malformed merge \"" + text + "\".");
      left = text.substr(0, space);
      right = text.substr(space + 1);
    } else if (merge.is_array() && merge.size() == 2 && merge[0].is_string() && merge[1].is_string()) {
      left = merge[0].get<std::string>();
      right = merge[1].get<std::string>();
    } else {
      throw TokenizerError("The tokenizer has a malformed merge at rank " + std::to_string(rank) + ".");
    }
    const auto a = vocab.find(left);
    const auto b = vocab.find(right);
    // The merged token has to exist too, since its id replaces the pair: "l" and "ow" need "low".
    const auto result = vocab.find(left + right);
    if (a == vocab.end() || b == vocab.end() || result == vocab.end()) {
      throw TokenizerError("The tokenizer's merge \"" + left + " " + right +
                           "\" uses a token outside its vocabulary.");
    }
    bpe.add(a->second, b->second, rank++, result->second);
  }
}

// Reads all records first, then files each under the matcher for the text it is looked for in. The
// normalizer must be loaded by now, because normalised tokens are passed through it.
void Tokenizer::Impl::loadAddedTokens(const Json& list, bool splitSpecialTokens) {
  if (!list.is_array()) throw TokenizerError("The tokenizer's added tokens are not a list.");
  for (const Json& entry : list) {
    const Json* id = member(entry, "id");
    const Json* content = member(entry, "content");
    if (!id || !id->is_number_integer() || id->get<int64_t>() < 0 || !content || !content->is_string()) {
      throw TokenizerError("The tokenizer has a malformed added token.");
    }
    if (id->get<int64_t>() >= idLimit) throw pastTheVocabulary(id->get<int64_t>());
    AddedToken token;
    token.id = id->get<TokenId>();
    token.content = content->get<std::string>();
    token.singleWord = flag(entry, "single_word", false);
    token.lstrip = flag(entry, "lstrip", false);
    token.rstrip = flag(entry, "rstrip", false);
    token.normalized = flag(entry, "normalized", false);
    token.special = flag(entry, "special", false);
    if (token.content.empty()) throw TokenizerError("The tokenizer has an empty added token.");
    // Input is made valid UTF-8 before the search, so content with broken sequences could not be
    // found in it.
    if (platform::utf8::lossy(token.content) != token.content)
      throw TokenizerError("The tokenizer has an added token that is not UTF-8 text.");
    // Ids must be unique because addedById keeps a single record for each. Repeated content is
    // allowed, and the later record then wins the lookup by content.
    if (addedById.contains(token.id))
      throw TokenizerError("The tokenizer adds token id " + std::to_string(token.id) + " twice.");
    const std::size_t index = added.size();
    addedById.emplace(token.id, index);
    addedByContent.insert_or_assign(token.content, index);
    added.push_back(token);
  }
  for (std::size_t i = 0; i < added.size(); ++i) {
    const AddedToken& token = added[i];
    // With split_special_tokens, special tokens written in a text are tokenised as plain text.
    if (splitSpecialTokens && token.special) continue;
    if (token.normalized && !normalizer.empty()) {
      // The pattern has to take the same form as the text it is searched in: under NFC, a token
      // written as e plus a combining accent is found as the single character.
      normalizedMatcher.add(normalizer.apply(token.content), i);
    } else if (token.normalized) {
      // Without a normalizer the content is used unchanged, but it still goes to the second
      // matcher, so raw tokens keep their precedence.
      normalizedMatcher.add(token.content, i);
    } else {
      rawMatcher.add(token.content, i);
    }
  }
}

// Accepts any number of splits followed by one byte-level step, which must be last because
// encodeText runs it after all splits. A sequence inside a sequence is refused as an unknown type.
void Tokenizer::Impl::loadPreTokenizer(const Json& config) {
  // Pointers into config, which outlives this call; nothing is copied.
  std::vector<const Json*> steps;
  if (config.is_null()) unsupported("no pre-tokenizer (a byte-level one is required)");
  if (typeOf(config, "pre-tokenizer") == "Sequence") {
    const Json* list = member(config, "pretokenizers");
    if (!list || !list->is_array())
      throw TokenizerError("The tokenizer's pre-tokenizer sequence has no steps.");
    for (const Json& step : *list) steps.push_back(&step);
  } else {
    steps.push_back(&config);
  }
  bool sawByteLevel = false;
  for (const Json* step : steps) {
    const auto type = typeOf(*step, "pre-tokenizer");
    if (sawByteLevel) unsupported("the pre-tokenizer \"" + type + "\" after the byte-level one");
    if (type == "Split") {
      if (flag(*step, "invert", false)) unsupported("an inverted split");
      const Json* behavior = member(*step, "behavior");
      const std::string how = behavior && behavior->is_string() ? behavior->get<std::string>() : "";
      // The other behaviours join a match to a neighbouring piece, which encodeText has no way to
      // express, so they are refused instead of being approximated.
      if (how != "Isolated" && how != "Removed") unsupported("the split behaviour \"" + how + "\"");
      const Json* pattern = member(*step, "pattern");
      std::string source;
      if (const Json* regex = pattern ? member(*pattern, "Regex") : nullptr; regex && regex->is_string()) {
        source = regex->get<std::string>();
      } else if (const Json* literal = pattern ? member(*pattern, "String") : nullptr;
                 literal && literal->is_string()) {
        source = literalPattern(literal->get<std::string>());
      } else {
        throw TokenizerError("The tokenizer's split has no pattern.");
      }
      splits.push_back({std::make_unique<TokenizerRegex>(source), how == "Removed"});
    } else if (type == "ByteLevel") {
      sawByteLevel = true;
      // Both settings count as true when absent, so a bare byte-level step adds the space and
      // splits by the built-in pattern.
      byteLevel.addPrefixSpace = flag(*step, "add_prefix_space", true);
      if (flag(*step, "use_regex", true))
        byteLevel.regex = std::make_unique<TokenizerRegex>(kByteLevelPattern);
    } else {
      unsupported("the pre-tokenizer \"" + type + "\"");
    }
  }
  if (!sawByteLevel) unsupported("a pre-tokenizer without the byte-level step");
}

// Collects the ids the template places around a single text. With the items special, A, special,
// the first goes to prefixIds and the last to suffixIds, sawSequence marking the switch between
// them.
void Tokenizer::Impl::loadPostProcessor(const Json& config) {
  if (config.is_null()) return;
  const auto type = typeOf(config, "post-processor");
  if (type == "ByteLevel") return;  // only adjusts offsets
  if (type == "Sequence") {
    const Json* list = member(config, "processors");
    if (!list || !list->is_array())
      throw TokenizerError("The tokenizer's post-processor sequence has no steps.");
    for (const Json& step : *list) loadPostProcessor(step);
    return;
  }
  if (type != "TemplateProcessing") unsupported("the post-processor \"" + type + "\"");
  const Json* single = member(config, "single");
  if (!single || !single->is_array())
    throw TokenizerError("The tokenizer's template has no single-text form.");
  const Json* specials = member(config, "special_tokens");
  bool sawSequence = false;
  for (const Json& item : *single) {
    if (const Json* sequence = member(item, "Sequence")) {
      // The form for one text refers to it as "A" and may do so once; a second place for the text
      // could not be kept as one prefix and one suffix.
      const Json* which = member(*sequence, "id");
      if (sawSequence || !which || *which != "A")
        throw TokenizerError("The tokenizer's template is malformed.");
      sawSequence = true;
    } else if (const Json* special = member(item, "SpecialToken")) {
      const Json* name = member(*special, "id");
      // The template names a token, and its ids are found under that name in special_tokens; one
      // name may stand for several ids.
      const Json* entry = specials && name && name->is_string()
                              ? member(*specials, name->get<std::string>().c_str())
                              : nullptr;
      const Json* ids = entry ? member(*entry, "ids") : nullptr;
      if (!ids || !ids->is_array())
        throw TokenizerError("The tokenizer's template names an unknown special token.");
      for (const Json& id : *ids) {
        if (!id.is_number_integer() || id.get<int64_t>() < 0)
          throw TokenizerError("The tokenizer's template has a bad token id.");
        // Checks the range only. Whether a token really has this id is checked at the end of
        // fromJson, once the added tokens are known.
        if (id.get<int64_t>() >= idLimit) throw pastTheVocabulary(id.get<int64_t>());
        (sawSequence ? suffixIds : prefixIds).push_back(id.get<TokenId>());
      }
    } else {
      throw TokenizerError("The tokenizer's template is malformed.");
    }
  }
  if (!sawSequence) throw TokenizerError("The tokenizer's template leaves out the text.");
}

// Stores nothing: decoding relies on the byte table built in fromJson, and this only makes sure
// that the file asks for that kind of decoding.
void Tokenizer::Impl::loadDecoder(const Json& config) {
  if (config.is_null()) unsupported("no decoder (a byte-level one is required)");
  const auto type = typeOf(config, "decoder");
  if (type != "ByteLevel") unsupported("the decoder \"" + type + "\"");
}

// Splits every text segment around the added tokens that `matcher` finds in it.
void Tokenizer::Impl::splitAdded(std::vector<Segment>& segments, const AddedTokenMatcher& matcher) const {
  if (matcher.empty()) return;
  std::vector<Segment> out;
  out.reserve(segments.size());
  for (Segment& segment : segments) {
    if (segment.added) {
      out.push_back(std::move(segment));
      continue;
    }
    // A view into the segment, which stays in place until the end of the loop body; pieces are
    // copied out of it.
    const std::string_view text = segment.text;
    std::size_t taken = 0;   // text before this is already in `out`
    std::size_t search = 0;  // where the next match may start
    while (auto match = matcher.find(text, search)) {
      auto [start, stop, index] = *match;
      const AddedToken& token = added[index];
      // The search moves on even when the match is rejected below. Since taken stays put then, the
      // rejected text ends up in the next plain piece.
      search = stop;
      if (token.singleWord) {
        // previous and next move the index they are given, so copies are passed and the match's
        // own bounds stay as they are.
        std::size_t before = start;
        std::size_t after = stop;
        const bool wordBefore = start > 0 && isWordCharacter(platform::utf8::previous(text, before));
        const bool wordAfter = stop < text.size() && isWordCharacter(platform::utf8::next(text, after));
        if (wordBefore || wordAfter) continue;
      }
      if (token.lstrip) {
        // Stops at taken, so white space already swallowed by the token before is not used twice.
        while (start > taken) {
          std::size_t p = start;
          if (!platform::isWhiteSpace(platform::utf8::previous(text, p))) break;
          start = p;
        }
      }
      if (token.rstrip) {
        while (stop < text.size()) {
          std::size_t p = stop;
          if (!platform::isWhiteSpace(platform::utf8::next(text, p))) break;
          stop = p;
        }
        // The next search has to start after the swallowed white space. For "a <m> b" with both
        // strips, the match (2, 5) widens to (1, 6) and leaves "a", the token and "b".
        search = stop;
      }
      // Empty stretches make no segment, so two adjacent tokens follow each other directly.
      if (start > taken) out.push_back({std::nullopt, std::string(text.substr(taken, start - taken))});
      out.push_back({token.id, {}});
      taken = stop;
    }
    if (taken < text.size()) out.push_back({std::nullopt, std::string(text.substr(taken))});
  }
  segments = std::move(out);
}

// Cuts plain text into words and appends the ids of each in order. The pieces are views into the
// text, so splitting copies no characters.
void Tokenizer::Impl::encodeText(std::string_view text, std::vector<TokenId>& out) const {
  // Split steps, each applied to the pieces of the one before.
  std::vector<std::string_view> pieces{text};
  std::vector<std::pair<std::size_t, std::size_t>> matches;
  for (const SplitStep& step : splits) {
    std::vector<std::string_view> next;
    for (const std::string_view piece : pieces) {
      matches.clear();
      step.regex->findAll(piece, matches);
      std::size_t at = 0;
      // Splitting "a1b" on digits gives "a", "1", "b" when matches are isolated and "a", "b" when
      // they are removed.
      for (const auto& [begin, end] : matches) {
        if (begin > at) next.push_back(piece.substr(at, begin - at));
        if (!step.removeMatches) next.push_back(piece.substr(begin, end - begin));
        at = end;
      }
      if (at < piece.size()) next.push_back(piece.substr(at));
    }
    pieces = std::move(next);
  }

  // Lives outside the loop because piece may point into it; it is overwritten only after the words
  // of the piece before have been encoded.
  std::string prefixed;
  for (std::string_view piece : pieces) {
    // Needed before front() is read below, which an empty view does not allow; an empty text
    // arrives here as one empty piece.
    if (piece.empty()) continue;
    // Every piece gets the space, not just the first, unless it already starts with one: "hi" is
    // encoded as " hi". Another kind of white space in front does not count.
    if (byteLevel.addPrefixSpace && piece.front() != ' ') {
      prefixed.assign(" ");
      prefixed.append(piece);
      piece = prefixed;
    }
    if (!byteLevel.regex) {
      encodeWord(piece, out);
      continue;
    }
    matches.clear();
    // The built-in pattern cuts "it's 42" into "it", "'s" and " 42", the space staying with the
    // word after it.
    byteLevel.regex->findAll(piece, matches);
    std::size_t at = 0;
    for (const auto& [begin, end] : matches) {
      // Text between matches is encoded as a word too, so no byte is lost even where the pattern
      // does not match.
      if (begin > at) encodeWord(piece.substr(at, begin - at), out);
      encodeWord(piece.substr(begin, end - begin), out);
      at = end;
    }
    if (at < piece.size()) encodeWord(piece.substr(at), out);
  }
}

// Gives the ids of one word, from the cache or by merging its bytes, and appends them to out. When
// a byte has no token, it throws before adding any of the word's ids.
void Tokenizer::Impl::encodeWord(std::string_view word, std::vector<TokenId>& out) const {
  if (word.empty()) return;
  const bool cacheable = word.size() <= kCacheableWordBytes;
  if (cacheable) {
    // Held for the lookup only; the merging below runs unlocked, so threads do not wait for each
    // other's words.
    std::lock_guard lock(cacheMutex);
    if (const auto it = cache.find(std::string(word)); it != cache.end()) {
      out.insert(out.end(), it->second.begin(), it->second.end());
      return;
    }
  }

  std::vector<TokenId> symbols;
  bool done = false;
  if (ignoreMerges) {
    // A word that is itself in the vocabulary is taken whole.
    std::string mapped;
    for (const char c : word) mapped += byteChar[static_cast<unsigned char>(c)];
    // The vocabulary is written in the byte-level alphabet, hence the mapping first: " hi" is
    // looked up with U+0120 in place of the space. If it is not found, the word is merged as
    // usual.
    if (const auto it = vocab.find(mapped); it != vocab.end()) {
      symbols.push_back(it->second);
      done = true;
    }
  }
  if (!done) {
    symbols.reserve(word.size());
    bool lastUnknown = false;
    for (const char c : word) {
      // BPE starts from one symbol per byte, so a character of three UTF-8 bytes begins as three
      // symbols.
      const TokenId id = byteId[static_cast<unsigned char>(c)];
      if (id >= 0) {
        symbols.push_back(id);
        lastUnknown = false;
      } else if (modelUnknown) {
        // With fusing, a run of unknown bytes gives one unknown token: for unknown, unknown,
        // known, unknown the result is unk, known, unk, and without it unk, unk, known, unk.
        if (!(fuseUnknown && lastUnknown)) symbols.push_back(*modelUnknown);
        lastUnknown = true;
      } else {
        throw TokenizerError("The tokenizer's vocabulary has no token for the byte " +
                             std::to_string(static_cast<unsigned char>(c)) + " and no unknown token.");
      }
    }
    bpe.merge(symbols);
  }
  // Must come before the move into the cache below, which leaves symbols without its ids.
  out.insert(out.end(), symbols.begin(), symbols.end());

  if (cacheable) {
    std::lock_guard lock(cacheMutex);
    if (cache.size() >= kCacheCapacity) cache.clear();
    // Another thread may have stored the same word meanwhile. emplace then keeps that entry, which
    // holds the same ids.
    cache.emplace(std::string(word), std::move(symbols));
  }
}

// ---- public interface

Tokenizer::Tokenizer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, because destroying the unique_ptr needs its full type.
Tokenizer::~Tokenizer() = default;

// Only tokenizer.json is required. Without tokenizer_config.json the tokenizer has no named
// special tokens, and special tokens in a text are not split.
std::shared_ptr<const Tokenizer> Tokenizer::load(const std::filesystem::path& folder) {
  std::optional<std::string> tokenizerJson, configJson;
  try {
    tokenizerJson = readModelFile(folder / "tokenizer.json", kMaxTokenizerJsonBytes);
    configJson = readModelFile(folder / "tokenizer_config.json", kMaxModelJsonBytes);
  } catch (const RuntimeError& e) {
    // Rethrown as TokenizerError, so that loading reports file, parse and content problems as one
    // type.
    throw TokenizerError(e.what());
  }
  if (!tokenizerJson) throw TokenizerError("Couldn't read the tokenizer file tokenizer.json.");
  return fromJson(*tokenizerJson, configJson.value_or(std::string()));
}

// Builds the tokenizer in stages: parse, count the declared tokens, load the parts, then derive
// the tables by byte and by id. Impl is handed over only at the end, so a failure at any stage
// leaves no half-loaded tokenizer.
std::shared_ptr<const Tokenizer> Tokenizer::fromJson(std::string_view tokenizerJson,
                                                     std::string_view configJson) {
  Json file;
  Json config = Json::object();
  try {
    file = parseModelJson(tokenizerJson, "tokenizer.json");
    // Empty text stands for a missing config and leaves the empty object, from which every setting
    // reads as absent.
    if (!configJson.empty()) config = parseModelJson(configJson, "tokenizer_config.json");
  } catch (const RuntimeError& e) {
    throw TokenizerError(e.what());
  }
  if (file.is_discarded()) throw TokenizerError("The tokenizer file is not valid JSON.");
  if (config.is_discarded()) throw TokenizerError("The tokenizer config is not valid JSON.");
  if (!file.is_object()) throw TokenizerError("The tokenizer file is not a JSON object.");
  if (!config.is_object()) throw TokenizerError("The tokenizer config is not a JSON object.");

  auto impl = std::make_unique<Impl>();
  {
    const Json* model = member(file, "model");
    const Json* vocab = model ? member(*model, "vocab") : nullptr;
    const Json* added = member(file, "added_tokens");
    // Counts entries before any id is read. With 1000 vocabulary entries and 5 added tokens the
    // limit is 1005, so 1004 is the largest id accepted.
    const std::size_t declared =
        (vocab && vocab->is_object() ? vocab->size() : 0) + (added && added->is_array() ? added->size() : 0);
    if (declared > std::size_t(kMaxVocabulary)) {
      throw TokenizerError("The tokenizer file tokenizer.json declares " + std::to_string(declared) +
                           " tokens, more than the " + std::to_string(kMaxVocabulary) +
                           " a tokenizer may have.");
    }
    impl->idLimit = std::int64_t(declared);
  }
  try {
    const auto alphabet = byteLevelAlphabet();
    for (int b = 0; b < 256; ++b) platform::utf8::append(impl->byteChar[b], alphabet[b]);

    // Missing parts read as null, without copying the (large) parts that are there.
    static const Json kNull;
    const auto part = [&file](const char* key) -> const Json& {
      const Json* value = member(file, key);
      return value ? *value : kNull;
    };
    // Comes first because loadAddedTokens, the last step, passes normalised tokens through it.
    if (const Json* normalizer = member(file, "normalizer")) impl->normalizer.add(*normalizer);
    impl->loadModel(part("model"));
    impl->loadPreTokenizer(part("pre_tokenizer"));
    impl->loadPostProcessor(part("post_processor"));
    impl->loadDecoder(part("decoder"));
    const bool splitSpecial = flag(config, "split_special_tokens", false);
    if (const Json* added = member(file, "added_tokens")) impl->loadAddedTokens(*added, splitSpecial);
  } catch (const Json::exception& e) {
    // Catches what the JSON library throws on access to a value of an unexpected type, so that its
    // exceptions do not leave this function.
    throw TokenizerError(std::string("The tokenizer file is malformed: ") + e.what());
  }

  Impl& t = *impl;
  // Resolved once for all 256 bytes, so that encodeWord needs an array access per byte instead of
  // a string lookup.
  for (int b = 0; b < 256; ++b) {
    const auto it = t.vocab.find(t.byteChar[b]);
    t.byteId[b] = it == t.vocab.end() ? -1 : it->second;
  }

  // What each model token contributes to a decoded text: its characters mapped back to bytes. A
  // token with a character outside the byte-level alphabet stands for its own text.
  const auto alphabet = byteLevelAlphabet();
  std::vector<int> charToByte(0x200, -1);  // the alphabet's code points all lie below U+0200
  for (int b = 0; b < 256; ++b) charToByte[alphabet[b]] = b;
  t.vocabularySize = t.idToModelToken.size();
  // Added tokens may have ids beyond the model's vocabulary, and the table by id must cover them
  // as well.
  for (const AddedToken& token : t.added)
    t.vocabularySize = std::max(t.vocabularySize, static_cast<std::size_t>(token.id) + 1);
  t.idToBytes.resize(t.vocabularySize);
  for (std::size_t id = 0; id < t.idToModelToken.size(); ++id) {
    const auto& token = t.idToModelToken[id];
    if (!token) continue;
    std::string bytes;
    bool mapped = true;
    std::size_t pos = 0;
    while (pos < token->size()) {
      const char32_t c = platform::utf8::next(*token, pos);
      // A character outside the table, or one in it that stands for no byte, gives -1. The size
      // test guards the access.
      const int byte = c < charToByte.size() ? charToByte[c] : -1;
      if (byte < 0) {
        mapped = false;
        break;
      }
      bytes.push_back(static_cast<char>(byte));
    }
    // A token spelled U+0120 "hi" is stored as " hi". The text is kept as it stands when a
    // character has no byte, rather than dropping that character.
    t.idToBytes[id] = mapped ? bytes : *token;
  }
  // Added tokens always decode to their own content.
  for (const AddedToken& token : t.added) t.idToBytes[static_cast<std::size_t>(token.id)] = token.content;

  t.bosToken = optionalText(config, "bos_token");
  t.eosToken = optionalText(config, "eos_token");
  t.unknownToken = optionalText(config, "unk_token");
  // Waits until the table is complete, added tokens included. An id in a gap below vocabularySize
  // has no bytes and is refused, so encode does not emit ids that decode to nothing known.
  for (const TokenId id : t.prefixIds) {
    if (id < 0 || static_cast<std::size_t>(id) >= t.vocabularySize ||
        !t.idToBytes[static_cast<std::size_t>(id)]) {
      throw TokenizerError("The tokenizer's template adds the unknown token id " + std::to_string(id) + ".");
    }
  }
  for (const TokenId id : t.suffixIds) {
    if (id < 0 || static_cast<std::size_t>(id) >= t.vocabularySize ||
        !t.idToBytes[static_cast<std::size_t>(id)]) {
      throw TokenizerError("The tokenizer's template adds the unknown token id " + std::to_string(id) + ".");
    }
  }
  return std::shared_ptr<const Tokenizer>(new Tokenizer(std::move(impl)));
}

// Runs the text through both searches for added tokens and through the word encoder, keeping the
// order of the segments.
std::vector<TokenId> Tokenizer::encode(std::string_view input, bool addSpecialTokens) const {
  const Impl& t = *impl_;
  std::vector<Segment> segments(1);
  segments[0].text.reserve(input.size());
  // Invalid bytes are replaced up front, so the steps after this one work on valid UTF-8.
  platform::utf8::appendLossy(input, true, segments[0].text);

  // Added tokens are found in the raw text first; then the rest is normalised, and tokens that are
  // matched in normalised form are found in that.
  t.splitAdded(segments, t.rawMatcher);
  if (!t.normalizer.empty()) {
    for (Segment& segment : segments) {
      // Normalises each stretch by itself; tokens already found stay out of it, so their spelling
      // cannot be altered.
      if (!segment.added) segment.text = t.normalizer.apply(segment.text);
    }
  }
  t.splitAdded(segments, t.normalizedMatcher);

  std::vector<TokenId> ids;
  // A starting guess of one token per three bytes; the vector grows if the text needs more.
  ids.reserve(input.size() / 3 + 8);
  if (addSpecialTokens) ids.insert(ids.end(), t.prefixIds.begin(), t.prefixIds.end());
  for (const Segment& segment : segments) {
    if (segment.added)
      ids.push_back(*segment.added);
    else
      t.encodeText(segment.text, ids);
  }
  if (addSpecialTokens) ids.insert(ids.end(), t.suffixIds.begin(), t.suffixIds.end());
  return ids;
}

// Tells two cases apart: no value for an id without a token, and an empty view for a special token
// that is skipped. The view points into this tokenizer's table and must not outlive it.
std::optional<std::string_view> Tokenizer::tokenBytes(TokenId id, bool skipSpecialTokens) const {
  const Impl& t = *impl_;
  if (id < 0 || static_cast<std::size_t>(id) >= t.idToBytes.size()) return std::nullopt;
  const auto& bytes = t.idToBytes[static_cast<std::size_t>(id)];
  if (!bytes) return std::nullopt;
  if (skipSpecialTokens && isSpecial(id)) return std::string_view();
  return std::string_view(*bytes);
}

// Bytes are joined first and checked as UTF-8 once, because a character may be spread over tokens:
// 0xC3 from one and 0xA9 from the next make U+00E9, while each alone would be replaced. Unknown
// ids add nothing.
std::string Tokenizer::decode(std::span<const TokenId> ids, bool skipSpecialTokens) const {
  std::string bytes;
  for (const TokenId id : ids) {
    if (const auto piece = tokenBytes(id, skipSpecialTokens)) bytes.append(*piece);
  }
  return platform::utf8::lossy(bytes);
}

std::optional<TokenId> Tokenizer::tokenToId(std::string_view token) const { return impl_->idOf(token); }

// Returns the spelling in the vocabulary, not the decoded bytes: a token that tokenBytes gives as
// " hi" appears here with U+0120 in front. Added tokens come as their content and take precedence.
std::optional<std::string> Tokenizer::idToToken(TokenId id) const {
  const Impl& t = *impl_;
  if (const auto it = t.addedById.find(id); it != t.addedById.end()) return t.added[it->second].content;
  if (id >= 0 && static_cast<std::size_t>(id) < t.idToModelToken.size())
    return t.idToModelToken[static_cast<std::size_t>(id)];
  return std::nullopt;
}

// Only added tokens carry the flag, so an id known from the vocabulary alone is not special,
// whatever its text looks like.
bool Tokenizer::isSpecial(TokenId id) const {
  const auto it = impl_->addedById.find(id);
  return it != impl_->addedById.end() && impl_->added[it->second].special;
}

const std::optional<std::string>& Tokenizer::bosToken() const { return impl_->bosToken; }
const std::optional<std::string>& Tokenizer::eosToken() const { return impl_->eosToken; }
const std::optional<std::string>& Tokenizer::unknownToken() const { return impl_->unknownToken; }

// No value means either that the config names no such token or that the name it gives belongs to
// no token; the name itself is not checked at load.
std::optional<TokenId> Tokenizer::bosTokenId() const {
  return impl_->bosToken ? impl_->idOf(*impl_->bosToken) : std::nullopt;
}
std::optional<TokenId> Tokenizer::eosTokenId() const {
  return impl_->eosToken ? impl_->idOf(*impl_->eosToken) : std::nullopt;
}
std::optional<TokenId> Tokenizer::unknownTokenId() const {
  return impl_->unknownToken ? impl_->idOf(*impl_->unknownToken) : std::nullopt;
}

// Also counts gaps between ids, so it suits sizing a table by id better than counting tokens.
std::size_t Tokenizer::vocabularySize() const { return impl_->vocabularySize; }

}  // namespace brisel::runtime
