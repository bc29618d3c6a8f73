// The table of platform words, the scan that finds foreign ones, and every string literal in src/
// scanned with it: a text the user sees never names a feature this system does not have.
#include "platform/AtomicFile.h"
#include "platform/PlatformWords.h"
#include "support/PlatformWordsScan.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <regex>
#include <set>

namespace brisel::platform {
namespace {

using test::foreignWordIn;

TEST(PlatformWords, TheScanFindsForeignWordsOnlyAsWholeWords) {
  const struct {
    std::string_view text;
    std::optional<std::string_view> found;
  } cases[] = {
      {"Nothing moves until you approve it with Touch ID.", "touch id"},
      {"approve with FACE ID", "face id"},
      {"Nothing left this Mac.", "this mac"},
      {"Keys made on this mac", "this mac"},
      {"the user's Mac verified", "mac"},
      {"Mac", "mac"},
      {"needs macOS 14", "macos"},
      {"If this device's Secure Enclave was reset", "secure enclave"},
      {"Keychain read failed: denied", "keychain"},
      {"kept in the keychain's login item", "keychain"},
      {"biometric check", "biometric"},
      {"Optic ID", "optic id"},
      {"Open in Safari", "safari"},
      // What this system has, and words that merely contain a foreign one.
      {"Nothing moves until you approve it with your wallet password.", std::nullopt},
      {"Thinking in the enclave\u2026", std::nullopt},
      {"Enclave verified", std::nullopt},
      {"a machine-learning model", std::nullopt},
      {"HMAC-SHA256 of the body", std::nullopt},
      {"the keyring could not be reached.", std::nullopt},
      {"secureEnclave", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(foreignWordIn(c.text), c.found) << c.text;
}

TEST(PlatformWords, TheTableSaysOnlyWhatIsTrueHere) {
  for (const auto word :
       {PlatformWords::thisDevice, PlatformWords::device, PlatformWords::approvalWord,
        PlatformWords::sealingKey, PlatformWords::sealingKeyAtStart, PlatformWords::keyring,
        PlatformWords::keyringAtStart, PlatformWords::sealedOnDeviceLabel, PlatformWords::keyringLabel,
        PlatformWords::systemBrowser, PlatformWords::openInSystemBrowser}) {
    EXPECT_FALSE(word.empty());
    EXPECT_EQ(foreignWordIn(word), std::nullopt) << word;
  }
  // The tuned word is one that the rendered prompts must replace.
  EXPECT_EQ(foreignWordIn(PlatformWords::tunedApprovalWord), "face id");
  for (const auto word : PlatformWords::foreignWords) EXPECT_EQ(foreignWordIn(word), word);
}

// The string literals of one C++ source file, raw strings included, comments and character literals
// skipped. Adjacent literals stay apart, which is enough here: a foreign word split over two of them
// would read as two harmless halves, and the modules' own text tests cover composed texts.
// Whether the character at `i` follows a number's digits (a token of letters and digits that starts
// with a digit).
bool inNumber(std::string_view source, std::size_t i) {
  std::size_t start = i;
  while (start > 0 && std::isalnum(static_cast<unsigned char>(source[start - 1]))) --start;
  return start < i && std::isdigit(static_cast<unsigned char>(source[start]));
}

std::vector<std::string> stringLiterals(std::string_view source) {
  std::vector<std::string> out;
  std::size_t i = 0;
  const auto at = [&](std::string_view s) { return source.substr(i, s.size()) == s; };
  while (i < source.size()) {
    if (at("//")) {
      i = source.find('\n', i);
      if (i == std::string_view::npos) break;
    } else if (at("/*")) {
      i = source.find("*/", i + 2);
      if (i == std::string_view::npos) break;
      i += 2;
    } else if (at("R\"") && (i == 0 || !std::isalnum(static_cast<unsigned char>(source[i - 1])))) {
      const auto open = source.find('(', i + 2);
      if (open == std::string_view::npos) break;
      const std::string close = ")" + std::string(source.substr(i + 2, open - i - 2)) + "\"";
      const auto end = source.find(close, open + 1);
      if (end == std::string_view::npos) break;
      out.emplace_back(source.substr(open + 1, end - open - 1));
      i = end + close.size();
    } else if (source[i] == '\'' && inNumber(source, i)) {
      ++i;  // a digit separator, as in 1'048'576
    } else if (source[i] == '"' || source[i] == '\'') {
      const char quote = source[i++];
      std::string literal;
      while (i < source.size() && source[i] != quote) {
        if (source[i] == '\\' && i + 1 < source.size()) literal += source[i++];
        literal += source[i++];
      }
      ++i;
      if (quote == '"') out.push_back(std::move(literal));
    } else {
      ++i;
    }
  }
  return out;
}

TEST(PlatformWords, TheLiteralReaderSeesStringsNotCommentsOrCharacters) {
  const auto literals = stringLiterals(
      "// \"in a comment\"\n/* \"in a block\" */ auto a = \"one \\\"two\\\"\"; char q = '\"';\n"
      "auto b = R\"x(raw \"text\")x\"; auto c = u8\"three\"; auto n = 1'048'576; auto d = \"four\";");
  EXPECT_EQ(literals, (std::vector<std::string>{"one \\\"two\\\"", "raw \"text\"", "three", "four"}));
}

TEST(PlatformWords, NoStringInTheSourcesNamesAForeignFeature) {
  // Literals that hold a foreign word on purpose, by file: never shown as they are.
  const std::set<std::pair<std::string, std::string>> allowed = {
      // The tuned prompt texts; every rendered prompt reads the platform's approval word instead.
      {"core/tools/PromptTexts.h", "face id"},
      // The word that rendering replaces, and the list of foreign words itself.
      {"platform/PlatformWords.h", "face id"},
      {"platform/PlatformWords.h", "touch id"},
      {"platform/PlatformWords.h", "optic id"},
      {"platform/PlatformWords.h", "secure enclave"},
      {"platform/PlatformWords.h", "this mac"},
      {"platform/PlatformWords.h", "mac"},
      {"platform/PlatformWords.h", "macos"},
      {"platform/PlatformWords.h", "keychain"},
      {"platform/PlatformWords.h", "biometric"},
      // A pattern that recognises a model's claim to be waiting for approval, in any platform's words.
      {"core/tools/ToolChatRules.cpp", "face id"},
      {"core/tools/ToolChatRules.cpp", "touch id"},
      // RTF's control word for the Mac Roman character set of documents written on old Macs.
      {"core/documents/RtfText.cpp", "mac"},
      // The stored name of the keyring protection in wallet records ({"protection": "keychain"}).
      {"wallet/keys/WalletRecord.h", "keychain"},
      {"platform/PlatformWords.h", "safari"},
      // The symbol name of the compass icon (the Explore page's and the browser's), never shown.
      {"core/workspace/Route.h", "safari"},
      {"app/connectors/ConnectorSeed.cpp", "safari"},
      {"ui/SymbolTable.h", "safari"},
  };
  const std::filesystem::path src = std::filesystem::path(BRISEL_SOURCE_DIR) / "src";
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    const auto extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    ++files;
    const auto relative = entry.path().lexically_relative(src).generic_string();
    const auto source = readFile(entry.path());
    ASSERT_TRUE(source) << relative;
    for (const auto& literal : stringLiterals(*source)) {
      const auto word = foreignWordIn(literal);
      if (word && !allowed.contains({relative, std::string(*word)})) {
        ADD_FAILURE() << relative << ": \"" << literal << "\" names " << *word;
      }
    }
  }
  EXPECT_GT(files, 100u);
}

// Phrases left when a platform word was swapped in word for word and the sentence stopped reading
// as English ("one Touch ID each" is not "one your wallet password each"), and words for features
// this system has not got (a device passcode, a system file previewer). Folded to lower case.
constexpr std::string_view brokenPhrases[] = {
    "one your wallet password", "a your wallet password", "an your wallet password",
    "your wallet password approval", "passcode", "quick look",
};

// The same mistake in a composed text: a literal that ends in an article or "one", glued to the
// approval word.
const std::regex composedBroken(
    R"re(\b(one|a|an)\s*"\s*\+\s*(std::string\(\s*)?(platform::)?(PlatformWords::approvalWord|(core::)?ToolChat::bioWord\(\)|bioWord\(\)))re",
    std::regex::ECMAScript | std::regex::icase);

std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

// Every broken phrase found in one file's text, composed ones included.
std::vector<std::string> brokenIn(std::string_view source) {
  std::vector<std::string> found;
  const auto lower = folded(source);
  for (const auto phrase : brokenPhrases) {
    if (lower.find(phrase) != std::string::npos) found.emplace_back(phrase);
  }
  const std::string text(source);
  for (std::sregex_iterator it(text.begin(), text.end(), composedBroken), end; it != end; ++it) {
    found.push_back(it->str());
  }
  return found;
}

TEST(PlatformWords, TheSentenceCheckFindsWordForWordReplacements) {
  const struct {
    std::string_view source;
    bool broken;
  } cases[] = {
      {R"(text: "Made from your recovery phrase. One your wallet password.")", true},
      {R"("2 transactions, one your wallet password each")", true},
      {R"(return n + " transactions, one " + std::string(platform::PlatformWords::approvalWord) + " each";)", true},
      {"\"Review it. One \" +\n    ToolChat::bioWord() + \" sends them\"", true},
      {R"("Set a passcode on this computer to raise the limit")", true},
      {R"(label: "Quick Look")", true},
      {R"("2 transactions, one approval with your wallet password each")", false},
      {R"("One approval with " + ToolChat::bioWord() + " sends them")", false},
      {R"("Nothing moves until you approve it with " + bioWord() + ".")", false},
      {R"(text: "Made from your recovery phrase. Confirmed with your wallet password.")", false},
  };
  for (const auto& c : cases) EXPECT_EQ(!brokenIn(c.source).empty(), c.broken) << c.source;
}

TEST(PlatformWords, EverySentenceInTheSourcesReadsAsEnglish) {
  const std::filesystem::path src = std::filesystem::path(BRISEL_SOURCE_DIR) / "src";
  const std::set<std::string> kinds = {".h", ".cpp", ".qml", ".js", ".json", ".html"};
  std::size_t qml = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    const auto extension = entry.path().extension().string();
    if (!entry.is_regular_file() || !kinds.contains(extension)) continue;
    const auto relative = entry.path().lexically_relative(src).generic_string();
    const auto source = readFile(entry.path());
    ASSERT_TRUE(source) << relative;
    for (const auto& phrase : brokenIn(*source)) ADD_FAILURE() << relative << ": " << phrase;
    // The views' own texts name no foreign feature either.
    if (extension != ".qml") continue;
    ++qml;
    for (const auto& literal : stringLiterals(*source)) {
      // The symbol name of the compass icon, never shown.
      if (literal == "safari") continue;
      if (const auto word = foreignWordIn(literal)) {
        ADD_FAILURE() << relative << ": \"" << literal << "\" names " << *word;
      }
    }
  }
  EXPECT_GT(qml, 100u);
}

}  // namespace
}  // namespace brisel::platform
