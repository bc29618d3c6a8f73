// The tokenizer's parts on small hand-made tokenizer files: added-token flags, normalizers,
// pre-tokenizer steps, merge order, the template that adds special tokens, and what it refuses.

#include "model/runtime/StreamingDetokenizer.h"
#include "model/runtime/Tokenizer.h"
#include "model/runtime/TokenizerBridge.h"
#include "model/runtime/TokenizerRegex.h"
#include "platform/Utf8.h"
#include "support/BoundedMemory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace brisel::runtime {
namespace {

using Json = nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The byte-level character of a byte, as tokenizer files write it.
std::string byteChar(unsigned char b) {
  // Bytes that are not printable get code points from 256 upwards in byte order, so the loop has
  // to walk from 0 and count the ones before b. A space (0x20) is the 33rd such byte and becomes
  // 256 + 32 = 288, U+0120, the Ġ of the files.
  char32_t next = 256;
  for (int i = 0; i < 256; ++i) {
    const bool printable = (i >= 0x21 && i <= 0x7E) || (i >= 0xA1 && i <= 0xAC) || (i >= 0xAE && i <= 0xFF);
    const char32_t c = printable ? static_cast<char32_t>(i) : next++;
    if (i == b) {
      std::string out;
      platform::utf8::append(out, c);
      return out;
    }
  }
  return {};
}

// Byte-level form of a text ("a b" is "aĠb").
std::string mapped(std::string_view text) {
  // The mapping works on bytes, not characters: é is two bytes and so becomes two byte-level
  // characters.
  std::string out;
  for (const char c : text) out += byteChar(static_cast<unsigned char>(c));
  return out;
}

// A minimal byte-level BPE tokenizer file: ids 0-255 are the bytes, then one id per merge result
// (merges given in plain text, ranked in order), then whatever the test changes.
Json tinyTokenizer(const std::vector<std::pair<std::string, std::string>>& merges = {}) {
  Json vocab = Json::object();
  // The id of a byte's token is the byte value itself. Many tests lean on this and write 'a' or
  // 0xE2 where an id is expected.
  for (int b = 0; b < 256; ++b) vocab[byteChar(static_cast<unsigned char>(b))] = b;
  Json mergeList = Json::array();
  int next = 256;
  for (const auto& [left, right] : merges) {
    const std::string joined = mapped(left + right);
    // Two merges with the same result share one id, and next moves only when an id is taken. Ids
    // therefore stay without gaps, and the vocabulary's size is the next free id, which tests use
    // to number their added tokens.
    if (!vocab.contains(joined)) vocab[joined] = next++;
    // The position in this list is the merge's rank. Json::array is spelled out because nlohmann
    // reads a brace list made only of pairs that start with a string as an object.
    mergeList.push_back(Json::array({mapped(left), mapped(right)}));
  }
  return {
      {"version", "1.0"},
      {"added_tokens", Json::array()},
      {"normalizer", nullptr},
      {"pre_tokenizer",
       {{"type", "ByteLevel"}, {"add_prefix_space", false}, {"trim_offsets", false}, {"use_regex", false}}},
      {"post_processor", nullptr},
      {"decoder",
       {{"type", "ByteLevel"}, {"add_prefix_space", false}, {"trim_offsets", false}, {"use_regex", false}}},
      {"model",
       {{"type", "BPE"},
        {"dropout", nullptr},
        {"unk_token", nullptr},
        {"continuing_subword_prefix", ""},
        {"end_of_word_suffix", ""},
        {"fuse_unk", false},
        {"byte_fallback", false},
        {"ignore_merges", false},
        {"vocab", vocab},
        {"merges", mergeList}}},
  };
}

// Builds one entry of the added_tokens list. By default the token is special and matched exactly
// as written, without regard to its neighbours; flags overwrites members by key, so a test names
// only what differs.
Json addedToken(int id, const std::string& content, Json flags = Json::object()) {
  Json token = {{"id", id},        {"content", content},  {"single_word", false}, {"lstrip", false},
                {"rstrip", false}, {"normalized", false}, {"special", true}};
  for (const auto& [key, value] : flags.items()) token[key] = value;
  return token;
}

// A null config is passed on as an empty string, since dumping it would give the JSON text "null"
// instead.
std::shared_ptr<const Tokenizer> make(const Json& file, const Json& config = Json()) {
  return Tokenizer::fromJson(file.dump(), config.is_null() ? std::string() : config.dump());
}

// Returns tokens as the file spells them, in byte-level form, so callers must pass their expected
// text through mapped(). Each id is dereferenced unchecked, which requires encode to yield only
// ids that have a token.
std::vector<std::string> tokens(const Tokenizer& tokenizer, std::string_view text) {
  std::vector<std::string> out;
  for (const TokenId id : tokenizer.encode(text)) out.push_back(*tokenizer.idToToken(id));
  return out;
}

// ---- merges

TEST(TokenizerMerges, LowerRankFirstThenLeftmost) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> merges;
    std::string text;
    std::vector<std::string> expected;
  };
  // In "aaaaa" rank 0 first gives aa, aa, a from the left, then rank 1 joins the first two into
  // aaaa. In "abc" the order of the list alone decides whether b goes to a or to c.
  const std::vector<Case> cases = {
      {{{"b", "c"}, {"a", "b"}}, "abc", {"a", "bc"}},
      {{{"a", "b"}, {"b", "c"}}, "abc", {"ab", "c"}},
      {{{"a", "a"}}, "aaa", {"aa", "a"}},
      {{{"a", "a"}}, "aaaa", {"aa", "aa"}},
      {{{"a", "a"}, {"aa", "aa"}}, "aaaaa", {"aaaa", "a"}},
      // A merge made later can enable one of lower rank to its left.
      {{{"x", "yz"}, {"y", "z"}}, "xyz", {"xyz"}},
      {{{"h", "e"}, {"l", "l"}, {"he", "ll"}, {"hell", "o"}}, "hello", {"hello"}},
      {{}, "ab", {"a", "b"}},
      {{{"a", "b"}}, "", {}},
  };
  for (const auto& c : cases) {
    const auto tokenizer = make(tinyTokenizer(c.merges));
    std::vector<std::string> expected;
    for (const auto& t : c.expected) expected.push_back(mapped(t));
    EXPECT_EQ(tokens(*tokenizer, c.text), expected) << c.text;
  }
}

TEST(TokenizerMerges, OlderTextFormOfMergesReadsTheSame) {
  Json file = tinyTokenizer({{"a", "b"}, {"ab", "c"}});
  // Here each merge is one string with its halves parted by a space. This is unambiguous because a
  // real space inside a token is written as Ġ. "abcab" becomes ab, c, ab and then abc, ab.
  file["model"]["merges"] = Json::array({"a b", "ab c"});
  EXPECT_EQ(tokens(*make(file), "abcab"), (std::vector<std::string>{"abc", "ab"}));
}

TEST(TokenizerMerges, IgnoreMergesTakesWholeWordsFromTheVocabulary) {
  Json file = tinyTokenizer({{"a", "b"}});
  // The right side of an assignment is evaluated first in C++17, so the size is taken before "abc"
  // is inserted: 256 bytes plus "ab" give the id 257, the next free one.
  file["model"]["vocab"]["abc"] = file["model"]["vocab"].size();  // no merge reaches it
  EXPECT_EQ(tokens(*make(file), "abc"), (std::vector<std::string>{"ab", "c"}));
  // The word is now looked up whole before any merging, which is the only way to reach "abc".
  file["model"]["ignore_merges"] = true;
  EXPECT_EQ(tokens(*make(file), "abc"), (std::vector<std::string>{"abc"}));
}

TEST(TokenizerMerges, BytesMissingFromTheVocabularyUseTheUnknownTokenOrFail) {
  // The byte z has no token; its id goes to one that the model may name as its unknown token.
  Json file = tinyTokenizer();
  // Id 122 is freed and given to <unk> below, so the ids still run without a gap and only the
  // spelling of that one token changes.
  file["model"]["vocab"].erase(byteChar('z'));
  const TokenId unknown = 'z';
  file["model"]["vocab"]["<unk>"] = unknown;
  // tinyTokenizer sets unk_token to null, so a token called <unk> in the vocabulary is not enough:
  // the model must name it before a missing byte can use it.
  EXPECT_THROW(make(file)->encode("az"), TokenizerError);

  file["model"]["unk_token"] = "<unk>";
  EXPECT_THAT(make(file)->encode("azz"), ElementsAre('a', unknown, unknown));
  // Fusing turns a run of unknown bytes into one token, so the two z's yield one id instead of
  // two.
  file["model"]["fuse_unk"] = true;
  EXPECT_THAT(make(file)->encode("azz"), ElementsAre('a', unknown));
}

// ---- added tokens

// An expected encoding: plain text (encoded by the same tokenizer without added tokens) or an id.
using Part = std::variant<std::string, TokenId>;

// Holds two tokenizers over the same vocabulary and normalizer, one with added tokens and one
// without. The plain one supplies the ids expected for the text between added tokens, so the cases
// need not spell out byte ids.
class AddedTokens : public ::testing::Test {
 protected:
  // The added tokens' ids, after the vocabulary's 256 bytes and two merges.
  static constexpr TokenId kSp = 258, kAb = 259, kAbc = 260, kW = 261, kL = 262, kR = 263, kE = 264, kA = 265;

  void SetUp() override {
    Json file = tinyTokenizer({{" ", " "}, {"a", "b"}});
    // The ids in the fixture are constants, so they hold only while the vocabulary has exactly 258
    // entries. A failure here is fatal and keeps the test bodies from running with wrong ids.
    ASSERT_EQ(file["model"]["vocab"].size(), std::size_t(kSp));
    file["normalizer"] = {{"type", "NFC"}};
    // Built after the normalizer is set and before the added tokens are, so both tokenizers
    // normalise alike and differ in nothing but the added tokens.
    plain_ = make(file);
    // "ab" is also a merge result with the id 257, while the added token has 259, so the ids show
    // which of the two paths produced it.
    file["added_tokens"] = Json::array({
        addedToken(kSp, "<sp>"), addedToken(kAb, "ab"), addedToken(kAbc, "abc"),
        addedToken(kW, "[W]", {{"single_word", true}}), addedToken(kL, "<L>", {{"lstrip", true}}),
        addedToken(kR, "<R>", {{"rstrip", true}}),
        addedToken(kE, "\u00E9", {{"normalized", true}, {"special", false}}),   // é
        addedToken(kA, "\u00C5", {{"normalized", false}, {"special", false}}),  // Å
    });
    // Kept so that a test can build the same tokenizer again with a different config.
    file_ = file;
    tokenizer_ = make(file);
  }

  // Each text part is encoded by itself, which states the rule under test: an added token cuts the
  // text, and no merge reaches across it.
  std::vector<TokenId> expected(const std::vector<Part>& parts) const {
    std::vector<TokenId> ids;
    for (const Part& part : parts) {
      if (const auto* text = std::get_if<std::string>(&part)) {
        const auto more = plain_->encode(*text);
        ids.insert(ids.end(), more.begin(), more.end());
      } else {
        ids.push_back(std::get<TokenId>(part));
      }
    }
    return ids;
  }

  Json file_;
  std::shared_ptr<const Tokenizer> plain_;
  std::shared_ptr<const Tokenizer> tokenizer_;
};

TEST_F(AddedTokens, AreFoundLongestFirstAndHonourTheirFlags) {
  struct Case {
    std::string text;
    std::vector<Part> parts;
  };
  // In "xabcx" both ab and abc match at the same place and the longer wins. In "a  <L>b" the two
  // spaces would be the token 256 if lstrip did not take them. "A" with U+030A composes to Å only
  // during normalisation, too late for the raw token kA, so it comes out as the plain bytes of Å.
  const std::vector<Case> cases = {
      {"x<sp>y", {"x", kSp, "y"}},
      {"<sp><sp>", {kSp, kSp}},
      {"<sp", {"<sp"}},
      {"xabcx", {"x", kAbc, "x"}},
      {"xabx", {"x", kAb, "x"}},
      // single_word: only between non-word characters (or the ends).
      {"a [W] b", {"a ", kW, " b"}},
      {"[W]", {kW}},
      {"([W])", {"(", kW, ")"}},
      {"a[W] b", {"a[W] b"}},
      {"[W]x", {"[W]x"}},
      {"_[W]", {"_[W]"}},
      {"\u00F1[W]", {"\u00F1[W]"}},
      // lstrip swallows the white space before the token, rstrip the white space after it.
      {"a  <L>b", {"a", kL, "b"}},
      {"<sp> <L>", {kSp, kL}},
      {"a<R> \n\tb", {"a", kR, "b"}},
      {"a<R>\u3000b", {"a", kR, "b"}},
      {"a <R> b", {"a ", kR, "b"}},
      // A normalised token is found after normalisation; a raw one only as written.
      {"cafe\u0301", {"caf", kE}},
      {"caf\u00E9", {"caf", kE}},
      {"\u00C5", {kA}},
      {"A\u030A", {"\u00C5"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tokenizer_->encode(c.text), expected(c.parts)) << c.text;
  }
}

TEST_F(AddedTokens, SplitSpecialTokensLeavesSpecialOnesAsText) {
  // The setting is read from the config, not from the tokenizer file. The characters of <sp> are
  // then encoded like other text, while added tokens not marked special are still matched.
  const auto split = make(file_, {{"split_special_tokens", true}});
  EXPECT_EQ(split->encode("x<sp>y"), expected({"x<sp>y"}));
  EXPECT_EQ(split->encode("caf\u00E9"), expected({"caf", kE})) << "é is not special";
}

TEST_F(AddedTokens, DecodeKeepsTheirTextAndCanSkipSpecialOnes) {
  const std::vector<TokenId> ids = tokenizer_->encode("x<sp>caf\u00E9<R>");
  EXPECT_EQ(tokenizer_->decode(ids), "x<sp>caf\u00E9<R>");
  // Skipping drops <sp> and <R> but keeps é: it goes by the special flag, not by whether a token
  // was added.
  EXPECT_EQ(tokenizer_->decode(ids, /*skipSpecialTokens=*/true), "xcaf\u00E9");
  EXPECT_TRUE(tokenizer_->isSpecial(kSp));
  EXPECT_FALSE(tokenizer_->isSpecial(kE));
  EXPECT_FALSE(tokenizer_->isSpecial('a'));
  EXPECT_EQ(tokenizer_->tokenToId("<sp>"), kSp);
  EXPECT_EQ(tokenizer_->idToToken(kE), "\u00E9");
  // kA is the highest id and no id below it is missing, so the size is 265 + 1 = 266.
  EXPECT_EQ(tokenizer_->vocabularySize(), std::size_t(kA) + 1);
}

// ---- normalizers and pre-tokenizers

TEST(TokenizerNormalizer, AppliesTheFormsTheFileNames) {
  struct Case {
    Json normalizer;
    std::string text;
    std::string decoded;
  };
  // NFKC and NFKD also replace compatibility characters, so the ligature U+FB01 becomes "fi" and
  // the circled one becomes "1". The sequence shows that steps run in file order: NFD followed by
  // NFC ends composed, while the reverse order would leave e and U+0301 apart.
  const std::vector<Case> cases = {
      {nullptr, "e\u0301", "e\u0301"},
      {{{"type", "NFC"}}, "e\u0301", "\u00E9"},
      {{{"type", "NFD"}}, "\u00E9", "e\u0301"},
      {{{"type", "NFKC"}}, "\uFB01 \u2460", "fi 1"},
      {{{"type", "NFKD"}}, "\u00E9", "e\u0301"},
      {{{"type", "Sequence"}, {"normalizers", Json::array({{{"type", "NFD"}}, {{"type", "NFC"}}})}},
       "e\u0301",
       "\u00E9"},
  };
  for (const auto& c : cases) {
    Json file = tinyTokenizer();
    file["normalizer"] = c.normalizer;
    const auto tokenizer = make(file);
    // Byte-level encoding loses nothing, so whatever differs between the input and the decoded
    // text was done by the normalizer.
    EXPECT_EQ(tokenizer->decode(tokenizer->encode(c.text)), c.decoded) << c.normalizer.dump();
  }
}

TEST(TokenizerPreTokenizer, SplitsBeforeMerging) {
  // With these merges a run of text merges across spaces and dots unless something splits it first.
  const std::vector<std::pair<std::string, std::string>> merges = {
      {"a", "."}, {"a.", "b"}, {"b", " "}, {"b", "a"}};
  const Json byteLevel = {{"type", "ByteLevel"}, {"add_prefix_space", false}, {"use_regex", false}};
  const auto split = [](Json pattern, const char* behavior) {
    return Json{{"type", "Split"}, {"pattern", pattern}, {"behavior", behavior}, {"invert", false}};
  };
  // A split works on plain text, so it has to stand before the byte-level step; the loader refuses
  // the other order.
  const auto sequence = [](Json first, Json second) {
    return Json{{"type", "Sequence"}, {"pretokenizers", Json::array({first, second})}};
  };
  struct Case {
    std::string name;
    Json preTokenizer;
    std::string text;
    std::vector<std::string> expected;
  };
  // "baab ba+b" loses the literal "a+" and leaves "baab b" and "b". In the first piece "b " has
  // rank 2 and merges before "ba" with rank 3, giving ba, a, "b ", b. Read as a regex, the pattern
  // would have removed the "aa" instead. The \E case matters because \E ends a \Q quotation, so a
  // literal holding it cannot simply be wrapped in one.
  const std::vector<Case> cases = {
      {"no split", byteLevel, "a.b a", {"a.b", " ", "a"}},
      {"regex, isolated", sequence(split({{"Regex", "\\."}}, "Isolated"), byteLevel), "a.b", {"a", ".", "b"}},
      {"regex, removed", sequence(split({{"Regex", " +"}}, "Removed"), byteLevel), "ba  ba", {"ba", "ba"}},
      {"literal, not a regex",
       sequence(split({{"String", "a+"}}, "Removed"), byteLevel),
       "baab ba+b",
       {"ba", "a", "b ", "b", "b"}},
      {"literal with \\E", sequence(split({{"String", "\\E"}}, "Removed"), byteLevel), "a\\Eb", {"a", "b"}},
      {"byte-level regex",
       {{"type", "ByteLevel"}, {"add_prefix_space", false}, {"use_regex", true}},
       "ab a",
       {"a", "b", " a"}},
      {"byte-level prefix space",
       {{"type", "ByteLevel"}, {"add_prefix_space", true}, {"use_regex", false}},
       "ba",
       {" ", "ba"}},
      {"unicode classes",
       sequence(split({{"Regex", "\\p{L}+|\\p{N}"}}, "Isolated"), byteLevel),
       "\u00E9t\u00E912",
       {"\u00E9t\u00E9", "1", "2"}},
  };
  for (const auto& c : cases) {
    Json file = tinyTokenizer(merges);
    file["pre_tokenizer"] = c.preTokenizer;
    const auto tokenizer = make(file);
    std::vector<std::string> expected;
    for (const auto& t : c.expected) {
      // Expected pieces are tokens when merged, else runs of single bytes.
      const auto id = tokenizer->tokenToId(mapped(t));
      // "a.b" is in the vocabulary and is expected as one token. " a" is not, since no merge joins
      // a space to a letter after it, so it is expected as the two tokens Ġ and a.
      if (id) {
        expected.push_back(mapped(t));
      } else {
        for (const char ch : t) expected.push_back(byteChar(static_cast<unsigned char>(ch)));
      }
    }
    EXPECT_EQ(tokens(*tokenizer, c.text), expected) << c.name;
  }
}

// Puts very long single pieces through the regex and the merges. Only the round trip is checked,
// but work that grew with the square of the length would make the test crawl.
TEST(TokenizerPreTokenizer, LongRunsOfOneKindOfCharacter) {
  // The file is built in a lambda called on the spot, so that it can be filled in step by step and
  // still be const.
  const Json file = [] {
    Json f = tinyTokenizer({{" ", " "}, {"  ", "  "}, {"a", "a"}});
    f["pre_tokenizer"] = {
        {"type", "Sequence"},
        {"pretokenizers",
         Json::array({{{"type", "Split"},
                       {"behavior", "Isolated"},
                       {"invert", false},
                       {"pattern", {{"Regex", "\\s+(?!\\S)|\\s+|\\p{L}+"}}}},
                      {{"type", "ByteLevel"}, {"add_prefix_space", false}, {"use_regex", false}}})}};
    return f;
  }();
  const auto tokenizer = make(file);
  // Of the 200,000 spaces before x, the first alternative takes 199,999, since its lookahead
  // forbids ending right before a non-space; the second takes the last one. The newlines have no
  // merge and stay 50,000 single tokens in one piece.
  for (const std::string& text :
       {std::string(200000, ' ') + "x", std::string(100000, 'a'), std::string(50000, '\n')}) {
    const auto ids = tokenizer->encode(text);
    EXPECT_EQ(tokenizer->decode(ids), text);
  }
}

TEST(TokenizerRegex, WhiteSpaceIsUnicodeWhiteSpace) {
  // \s is Unicode White_Space: U+0085 and U+2028 are white space, U+180E (a format character since
  // Unicode 6.3) and U+FEFF are not.
  const std::string text = "a\u180Eb\u0085c\uFEFFd\u2028e\u3000f\tg";
  struct Case {
    std::string pattern;
    std::vector<std::string> matches;
  };
  // A ] placed first in a bracket class is a literal, so the \s behind it still belongs to the
  // class. In the last pattern both halves mean a backslash followed by s, which the text does not
  // contain, so nothing may match.
  const std::vector<Case> cases = {
      {"\\s+", {"\u0085", "\u2028", "\u3000", "\t"}},
      {"\\S+", {"a\u180Eb", "c\uFEFFd", "e", "f", "g"}},
      {"[^\\s\\p{L}]+", {"\u180E", "\uFEFF"}},
      {"[\\s]", {"\u0085", "\u2028", "\u3000", "\t"}},
      {"[]\\s]+", {"\u0085", "\u2028", "\u3000", "\t"}},
      {"[[:alpha:]\\s]+", {"a", "b\u0085c", "d\u2028e\u3000f\tg"}},
      {"\\Q\\s\\E|\\\\s", {}},
  };
  for (const auto& c : cases) {
    const TokenizerRegex regex(c.pattern);
    std::vector<std::pair<std::size_t, std::size_t>> found;
    regex.findAll(text, found);
    std::vector<std::string> matches;
    // The pairs are byte offsets, with the end one past the match, so they can cut the UTF-8 text
    // directly.
    for (const auto& [begin, end] : found) matches.push_back(text.substr(begin, end - begin));
    EXPECT_EQ(matches, c.matches) << c.pattern;
  }
  // The quoted \s must match the two characters themselves: in "x\sy" they stand at bytes 1 and 2,
  // hence the pair (1, 3).
  const TokenizerRegex literal("\\Q\\s\\E");
  std::vector<std::pair<std::size_t, std::size_t>> found;
  literal.findAll("x\\sy", found);
  EXPECT_THAT(found, ElementsAre(std::pair<std::size_t, std::size_t>(1, 3)));
  // \S is accepted on its own, as above, but inside brackets the pattern is refused instead of
  // being read with some other meaning.
  EXPECT_THROW(TokenizerRegex("[\\S]"), TokenizerError);
}

TEST(TokenizerPostProcessor, TemplateAddsSpecialTokensOnlyWhenAsked) {
  Json file = tinyTokenizer({{"a", "b"}});
  // With one merge the vocabulary has 257 entries, so bos is 257 and eos 258. bos is initialised
  // first, as eos is computed from it.
  const TokenId bos = TokenId(file["model"]["vocab"].size()), eos = bos + 1;
  file["added_tokens"] = Json::array({addedToken(bos, "<s>"), addedToken(eos, "</s>")});
  file["post_processor"] = {
      {"type", "Sequence"},
      {"processors",
       Json::array({{{"type", "ByteLevel"}, {"trim_offsets", false}},
                    {{"type", "TemplateProcessing"},
                     {"single", Json::array({{{"SpecialToken", {{"id", "<s>"}, {"type_id", 0}}}},
                                             {{"Sequence", {{"id", "A"}, {"type_id", 0}}}},
                                             {{"SpecialToken", {{"id", "</s>"}, {"type_id", 0}}}}})},
                     {"pair", Json::array()},
                     {"special_tokens",
                      {{"<s>", {{"id", "<s>"}, {"ids", {bos}}, {"tokens", {"<s>"}}}},
                       {"</s>", {{"id", "</s>"}, {"ids", {eos}}, {"tokens", {"</s>"}}}}}}}})}};
  // The config gives one token as an object with a content member and the other as a plain string;
  // both forms must be read.
  const auto tokenizer =
      make(file, {{"bos_token", {{"content", "<s>"}, {"special", true}}}, {"eos_token", "</s>"}});
  const TokenId ab = *tokenizer->tokenToId("ab");
  // "ab" is the id 256, so the template gives 257, 256, 258. Without the flag the template is not
  // applied at all.
  EXPECT_THAT(tokenizer->encode("ab", true), ElementsAre(bos, ab, eos));
  EXPECT_THAT(tokenizer->encode("ab", false), ElementsAre(ab));
  EXPECT_EQ(tokenizer->bosToken(), "<s>");
  EXPECT_EQ(tokenizer->bosTokenId(), bos);
  EXPECT_EQ(tokenizer->eosTokenId(), eos);
  EXPECT_EQ(tokenizer->decode(tokenizer->encode("ab", true), true), "ab");
}

// ---- decoding and odd input

TEST(TokenizerDecode, BrokenCharactersBecomeReplacementCharacters) {
  const auto tokenizer = make(tinyTokenizer());
  struct Case {
    std::vector<TokenId> ids;
    std::string text;
  };
  // A cut-off but valid beginning such as E2 82 counts as one broken character and gives one
  // U+FFFD, not one per byte. In E2 'a' only the E2 is replaced, and the letter that broke it off
  // is kept.
  const std::vector<Case> cases = {
      {{0xE2, 0x82, 0xAC}, "\u20AC"},       {{0xE2, 0x82}, "\uFFFD"},      {{0xE2, 'a'}, "\uFFFDa"},
      {{0xFF, 'a', 0x80}, "\uFFFDa\uFFFD"}, {{'a', -1, 99999, 'b'}, "ab"},  // unknown ids add nothing
  };
  for (const auto& c : cases) EXPECT_EQ(tokenizer->decode(c.ids), c.text);
}

TEST(TokenizerDecode, IllFormedInputIsReadAsReplacementCharacters) {
  const auto tokenizer = make(tinyTokenizer());
  // The literal is broken after \xFF because b is a hex digit and would otherwise be read as part
  // of the escape.
  EXPECT_EQ(tokenizer->encode("a\xFF"
                              "b\xE2\x82"),
            tokenizer->encode("a\uFFFDb\uFFFD"));
}

TEST(TokenizerText, LossyReadingMatchesTheMaximalSubpartRule) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // One replacement stands for the longest beginning that could still have become a character. F0
  // 9F 98 is such a beginning and gives one. After E0 the byte 80 is never allowed, so E0, 80 and
  // AF each give their own; the same holds for the surrogate, and for the four bytes above
  // U+10FFFF.
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"\xF0\x9F\x98\x80", "\U0001F600"},
      {"\xF0\x9F\x98"
       "A",
       "\uFFFD"
       "A"},
      {"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xC0\xAF", "\uFFFD\uFFFD"},
      {"\x80\xBF", "\uFFFD\uFFFD"},
      {"a\xC3", "a\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::utf8::lossy(c.bytes), c.text);
    // Read in two chunks at every split, with the unread tail carried over: the same text.
    for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
      std::string out;
      // With false the call may leave an unfinished character at the end unread, and it returns
      // how many bytes it did read. For F0 9F | 98 80 it reads none and writes nothing.
      const std::size_t used =
          platform::utf8::appendLossy(std::string_view(c.bytes).substr(0, split), false, out);
      // Continues from the bytes that were read, not from the split, so a held-back beginning is
      // seen again together with its rest. With true an unfinished end becomes U+FFFD.
      platform::utf8::appendLossy(c.bytes.substr(used), true, out);
      EXPECT_EQ(out, c.text) << "split at " << split;
    }
  }
}

// ---- loading

TEST(TokenizerLoad, RefusesWhatItDoesNotSupport) {
  struct Case {
    std::string name;
    std::function<void(Json&)> change;
    std::string message;
  };
  // Each change is made to a file that loads as it stands, so the refusal has a single cause. The
  // message is a fragment that must occur in the error, mostly the offending name, so that a user
  // can see what was not supported.
  const std::vector<Case> cases = {
      {"model type", [](Json& f) { f["model"]["type"] = "WordPiece"; }, "WordPiece"},
      {"dropout", [](Json& f) { f["model"]["dropout"] = 0.1; }, "dropout"},
      {"byte fallback", [](Json& f) { f["model"]["byte_fallback"] = true; }, "byte fallback"},
      {"subword prefix", [](Json& f) { f["model"]["continuing_subword_prefix"] = "##"; },
       "continuing_subword_prefix"},
      {"normalizer",
       [](Json& f) {
         f["normalizer"] = {{"type", "Lowercase"}};
       },
       "Lowercase"},
      {"pre-tokenizer",
       [](Json& f) {
         f["pre_tokenizer"] = {{"type", "Metaspace"}};
       },
       "Metaspace"},
      {"no byte level",
       [](Json& f) {
         f["pre_tokenizer"] = {{"type", "Split"}, {"pattern", {{"Regex", "a"}}}, {"behavior", "Isolated"}};
       },
       "byte-level"},
      {"split after byte level",
       [](Json& f) {
         // The right side is built in full before the member is replaced, so the old byte-level
         // step can be copied into its own replacement.
         f["pre_tokenizer"] = {
             {"type", "Sequence"},
             {"pretokenizers",
              Json::array({f["pre_tokenizer"],
                           {{"type", "Split"}, {"pattern", {{"Regex", "a"}}}, {"behavior", "Isolated"}}})}};
       },
       "after the byte-level"},
      {"inverted split",
       [](Json& f) {
         f["pre_tokenizer"] = {{"type", "Sequence"},
                               {"pretokenizers", Json::array({{{"type", "Split"},
                                                               {"pattern", {{"Regex", "a"}}},
                                                               {"behavior", "Isolated"},
                                                               {"invert", true}},
                                                              f["pre_tokenizer"]})}};
       },
       "inverted"},
      {"split behaviour",
       [](Json& f) {
         f["pre_tokenizer"] = {
             {"type", "Sequence"},
             {"pretokenizers",
              Json::array(
                  {{{"type", "Split"}, {"pattern", {{"Regex", "a"}}}, {"behavior", "MergedWithPrevious"}},
                   f["pre_tokenizer"]})}};
       },
       "MergedWithPrevious"},
      {"bad regex",
       [](Json& f) {
         f["pre_tokenizer"] = {
             {"type", "Sequence"},
             {"pretokenizers",
              Json::array({{{"type", "Split"}, {"pattern", {{"Regex", "(a"}}}, {"behavior", "Isolated"}},
                           f["pre_tokenizer"]})}};
       },
       "does not compile"},
      {"decoder",
       [](Json& f) {
         f["decoder"] = {{"type", "Metaspace"}};
       },
       "Metaspace"},
      {"post-processor",
       [](Json& f) {
         f["post_processor"] = {{"type", "RobertaProcessing"}};
       },
       "RobertaProcessing"},
      {"merge outside the vocabulary",
       [](Json& f) {
         // The left half is a byte's token, but U+4E00 is not the character of any byte, so the
         // right half has no id.
         f["model"]["merges"].push_back(Json::array({"a", "\u4E00"}));
       },
       "outside its vocabulary"},
      {"merge without result",
       [](Json& f) {
         // Here both halves exist, but their joined form "ab" has no entry, so the merge would
         // have no id to produce.
         f["model"]["merges"].push_back(Json::array({"a", "b"}));
       },
       "outside its vocabulary"},
      {"no vocabulary", [](Json& f) { f["model"].erase("vocab"); }, "no vocabulary"},
      {"added token without id",
       [](Json& f) {
         f["added_tokens"].push_back({{"content", "x"}});
       },
       "malformed added token"},
  };
  for (const auto& c : cases) {
    Json file = tinyTokenizer();
    c.change(file);
    // The message has to be inspected, so the exception is caught by hand. Loading without an
    // error is recorded as a failure and the remaining cases still run.
    try {
      make(file);
      ADD_FAILURE() << c.name << ": loaded";
    } catch (const TokenizerError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.name;
    }
  }
  // Text that is not JSON, JSON that is not an object, and a config whose eos_token is a number
  // must all end in the same exception type.
  EXPECT_THROW(Tokenizer::fromJson("{not json"), TokenizerError);
  EXPECT_THROW(Tokenizer::fromJson("[]"), TokenizerError);
  EXPECT_THROW(Tokenizer::fromJson(tinyTokenizer().dump(), "{\"eos_token\": 5}"), TokenizerError);
}

TEST(TokenizerLoad, ReadsAFolderWithOrWithoutItsConfig) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // folders.
  const auto dir =
      std::filesystem::temp_directory_path() / ("brisel-tokenizer-load-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Must come before tokenizer.json is written: a folder without that file is an error, while a
  // missing config is not.
  EXPECT_THROW(Tokenizer::load(dir), TokenizerError);

  Json file = tinyTokenizer({{"a", "b"}});
  const TokenId imEnd = TokenId(file["model"]["vocab"].size()), eos = imEnd + 1;
  file["added_tokens"] = Json::array({addedToken(imEnd, "<|im_end|>"), addedToken(eos, "</s>")});
  // The stream is a temporary that closes at the end of the statement, so the whole file is on
  // disk before the next line loads it.
  std::ofstream(dir / "tokenizer.json") << file.dump();
  const auto bare = Tokenizer::load(dir);
  EXPECT_EQ(bare->eosToken(), std::nullopt);
  EXPECT_EQ(bare->eosTokenId(), std::nullopt);
  // <|im_end|> counts as a stop token even when no config names an end token.
  EXPECT_EQ(TransformersTokenizerLoader().load(dir).stopTokenIds(), std::vector<TokenId>{imEnd});

  // A token set to null reads as not set, which the check of unknownToken below confirms.
  std::ofstream(dir / "tokenizer_config.json") << R"({"eos_token": "</s>", "unk_token": null})";
  const TokenizerBridge bridge = TransformersTokenizerLoader().load(dir);
  EXPECT_EQ(bridge.eosTokenId(), eos);
  EXPECT_THAT(bridge.stopTokenIds(), ElementsAre(imEnd, eos));
  EXPECT_EQ(bridge.unknownToken(), std::nullopt);

  // Opening the file again truncates it. A broken config makes the load fail even though
  // tokenizer.json beside it is valid; it is not treated as missing.
  std::ofstream(dir / "tokenizer_config.json") << "{broken";
  EXPECT_THROW(Tokenizer::load(dir), TokenizerError);
  std::filesystem::remove_all(dir);
}

// Tokenizer files made to hurt the reader, each refused with a sentence naming the file, in a process
// whose memory may grow by 256 MiB at most: ids far past the tokens a file declares (the tables by
// id are sized by the largest, and a 300-byte file asked for 400 MB), nesting where a recursive reader
// overflows its stack, and files too large or that never end.
TEST(TokenizerLoad, RefusesHostileFilesWithinBoundedMemory) {
  // A whole tokenizer file of a few hundred bytes: three tokens and their merge.
  const auto small = [](int abId) {
    Json file = tinyTokenizer();
    file["model"]["vocab"] = {{"a", 0}, {"b", 1}, {"ab", abId}};
    file["model"]["merges"] = Json::array({Json::array({"a", "b"})});
    return file.dump();
  };
  // Writes deep nesting as text. With an empty inner and close it simply repeats open, which is
  // how the case with too many tokens gets its long array.
  const auto nested = [](int levels, const std::string& open, const std::string& inner,
                         const std::string& close) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    text += inner;
    for (int i = 0; i < levels; ++i) text += close;
    return text;
  };
  // Splices raw JSON text in before the closing brace, so the deep or huge value never has to
  // exist as a Json object in the test itself. The file is taken by value, so the caller's copy is
  // unchanged, and the leading comma needs at least one other member to remain.
  const auto withMember = [](Json file, const std::string& key, const std::string& value) {
    file.erase(key);
    std::string text = file.dump();
    return text.insert(text.size() - 1, ",\"" + key + "\":" + value);
  };
  struct Case {
    std::string name;
    std::string tokenizer, config;
    std::string message;
    bool fifo = false;
  };
  Json templated = tinyTokenizer({{"a", "b"}});
  templated["added_tokens"] = Json::array({addedToken(257, "<s>")});
  // The id is 2^32 + 257 = 4294967553. Cut to 32 bits it would be 257, the valid id of <s>, so the
  // range has to be checked on the full value.
  templated["post_processor"] = {
      {"type", "TemplateProcessing"},
      {"single", Json::array({{{"SpecialToken", {{"id", "<s>"}}}}, {{"Sequence", {{"id", "A"}}}}})},
      {"special_tokens", {{"<s>", {{"id", "<s>"}, {"ids", {(std::int64_t(1) << 32) + 257}}}}}}};
  Json crowded = tinyTokenizer();
  crowded["added_tokens"] = Json::array();
  // The crowded list has 1 + 2^20 zeros, which with the 256 bytes makes 1,048,833. The zeros are
  // not valid token entries, so the expected message shows that the count is checked first. The 65
  // MiB file is valid JSON followed by spaces, so only its size can be the reason for refusing it.
  const std::vector<Case> cases = {
      {"an id of 10 million in a file of " + std::to_string(small(10000000).size()) + " bytes",
       small(10000000), "", "tokenizer.json gives a token the id 10000000, past the 3 tokens it declares"},
      {"an added token's id of a billion",
       [&] {
         Json file = tinyTokenizer();
         file["added_tokens"] = Json::array({addedToken(1000000000, "<x>")});
         return file.dump();
       }(),
       "", "tokenizer.json gives a token the id 1000000000, past the 257 tokens it declares"},
      {"a template's id that wraps around 32 bits", templated.dump(), "",
       "tokenizer.json gives a token the id 4294967553, past the 258 tokens it declares"},
      {"more tokens than any vocabulary",
       withMember(crowded, "added_tokens", "[0" + nested(1 << 20, ",0", "", "") + "]"), "",
       "tokenizer.json declares 1048833 tokens, more than the 1048576"},
      {"normalizers in sequences 30,000 deep",
       withMember(tinyTokenizer(), "normalizer",
                  nested(30000, R"({"type":"Sequence","normalizers":[)", R"({"type":"NFC"})", "]}")),
       "", "tokenizer.json nests deeper than 64 levels"},
      {"a post-processor nested 60,000 deep",
       withMember(tinyTokenizer(), "post_processor", nested(60000, "[", "", "]")), "",
       "tokenizer.json nests deeper than 64 levels"},
      {"a config nested 60,000 deep", tinyTokenizer().dump(),
       "{\"eos_token\":" + nested(60000, "[", "", "]") + "}",
       "tokenizer_config.json nests deeper than 64 levels"},
      {"a tokenizer.json of 65 MiB", tinyTokenizer().dump() + std::string(std::size_t(65) << 20, ' '), "",
       "tokenizer.json is larger than the 64 MiB"},
      {"a tokenizer.json that never ends", "", "", "tokenizer.json is not a regular file", true},
  };
  const auto dir =
      std::filesystem::temp_directory_path() / ("brisel-tokenizer-hostile-" + std::to_string(::getpid()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left, or its config or pipe would take part in this one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Nothing writes to the pipe, and opening one for reading normally waits for a writer. The
    // load can only come back if it looks at the kind of file first.
    if (c.fifo)
      ASSERT_EQ(::mkfifo((dir / "tokenizer.json").c_str(), 0600), 0);
    else
      std::ofstream(dir / "tokenizer.json", std::ios::binary) << c.tokenizer;
    if (!c.config.empty()) std::ofstream(dir / "tokenizer_config.json", std::ios::binary) << c.config;
    // The work runs in a child limited to 256 MiB and its outcome comes back as text. Requiring
    // "threw: The " means that a normal load, which reports "loaded", does not pass.
    const std::string outcome = brisel::test::inBoundedChild(std::size_t(256) << 20, [&] {
      Tokenizer::load(dir);
      return std::string("loaded");
    });
    EXPECT_THAT(outcome, ::testing::StartsWith("threw: The "));
    EXPECT_THAT(outcome, HasSubstr(c.message));
  }
  std::filesystem::remove_all(dir);
}

// ---- streaming

TEST(TokenizerStreaming, HoldsBackBytesUntilACharacterIsWhole) {
  const auto tokenizer = make(tinyTokenizer());
  // One token per byte: every multi-byte character spans several tokens.
  const std::string text = "a\u00E9\u20AC\U0001F468\u200D\U0001F469b";
  StreamingDetokenizer stream(tokenizer);
  std::vector<std::string> pieces;
  // The cast is needed because char may be signed: 0xC3 would otherwise become a negative number
  // and not the id of its byte.
  for (const char c : text) pieces.push_back(stream.append(static_cast<unsigned char>(c)));
  // The text comes out with the last byte of each code point, so é needs two tokens, € three and
  // the emoji four. The joiner U+200D is released on its own too: code points are held back, not
  // whole emoji sequences.
  EXPECT_THAT(pieces, ElementsAre("a", "", "\u00E9", "", "", "\u20AC", "", "", "", "\U0001F468", "", "",
                                  "\u200D", "", "", "", "\U0001F469", "b"));
  EXPECT_FALSE(stream.hasPending());
  EXPECT_EQ(stream.finish(), "");
}

TEST(TokenizerStreaming, BrokenBytesComeOutAsSoonAsTheyCannotComplete) {
  const auto tokenizer = make(tinyTokenizer());
  StreamingDetokenizer stream(tokenizer);
  EXPECT_EQ(stream.append(0xE2), "");
  // The letter cannot continue E2, so the replacement is certain at once and comes out in the same
  // piece, ahead of the letter.
  EXPECT_EQ(stream.append('a'), "\uFFFDa");
  EXPECT_EQ(stream.append(0xF0), "");
  EXPECT_EQ(stream.append(0x9F), "");
  EXPECT_TRUE(stream.hasPending());
  // F0 9F is one unfinished character, so its two bytes end as a single U+FFFD.
  EXPECT_EQ(stream.finish(), "\uFFFD");
  EXPECT_EQ(stream.append(0xE2), "");
  // Unlike finish, reset drops the held byte without a trace: the next piece is "b" and not U+FFFD
  // followed by b. The stream stays usable after either call.
  stream.reset();
  EXPECT_EQ(stream.append('b'), "b");
}

TEST(TokenizerStreaming, PiecesJoinToTheDecodedTextForAnySequence) {
  // Merged tokens that end or start inside a character, stray bytes and added tokens, in random
  // orders: whatever comes out must be whole characters and join to what decode gives.
  Json file = tinyTokenizer(
      {{"\xE2", "\x82"}, {"\x82", "\xAC"}, {"\xF0\x9F", "\x98"}, {"\xF0", "\x9F"}, {"a", "\xE2"}});
  const TokenId imEnd = TokenId(file["model"]["vocab"].size()), acute = imEnd + 1;
  file["added_tokens"] =
      Json::array({addedToken(imEnd, "<|im_end|>"), addedToken(acute, "\u00E9", {{"special", false}})});
  const auto tokenizer = make(file);
  // Single bytes are named by value. -5 belongs to no token and must add nothing to either result.
  std::vector<TokenId> alphabet = {'a',  ' ',  0xE2, 0x82, 0xAC,  0xF0,  0x9F, 0x98,
                                   0x80, 0xC3, 0xA9, 0xFF, imEnd, acute, -5};
  // Adds the merged tokens, and the two added tokens a second time, which only makes them more
  // likely to be drawn.
  for (int id = 256; id < static_cast<int>(tokenizer->vocabularySize()); ++id) {
    if (tokenizer->idToToken(id)) alphabet.push_back(id);
  }
  // The fixed seed makes every run try the same sequences. mt19937's output is set by the
  // standard, and taking remainders avoids the library distributions, whose results may differ
  // between platforms.
  std::mt19937 random(20261217);
  for (const bool skipSpecial : {false, true}) {
    for (int round = 0; round < 2000; ++round) {
      // Lengths run from 0 to 11, so the empty sequence is covered too.
      std::vector<TokenId> ids(random() % 12);
      for (TokenId& id : ids) id = alphabet[random() % alphabet.size()];
      StreamingDetokenizer stream(tokenizer, skipSpecial);
      std::string joined;
      for (const TokenId id : ids) {
        const std::string piece = stream.append(id);
        // Lossy reading changes only ill-formed text, so a piece equal to its own lossy reading
        // holds whole characters. A U+FFFD already in the piece passes, being a valid character
        // itself.
        ASSERT_EQ(platform::utf8::lossy(piece), piece) << "not whole characters";
        joined += piece;
      }
      // Without finish, a sequence that ends inside a character would lack the last U+FFFD that
      // decode gives.
      joined += stream.finish();
      ASSERT_EQ(joined, tokenizer->decode(ids, skipSpecial)) << ::testing::PrintToString(ids);
    }
  }
}

}  // namespace
}  // namespace brisel::runtime
