// Every symbol name the views draw has a glyph: the pages' symbols, the toast marks, and every name
// written literally in a QML file.

#include "app/workspace/WorkspaceRecords.h"
#include "ui/SymbolTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace brisel::ui::test {
namespace {

TEST(SymbolTable, EveryPageSymbolHasAGlyph) {
  for (const auto& info : app::routeTable) EXPECT_TRUE(glyphFor(info.symbol)) << info.symbol;
}

TEST(SymbolTable, TheToastMarksAreFilled) {
  for (const char* mark : {"checkmark", "doc.on.doc.fill", "exclamationmark"}) {
    const auto glyph = glyphFor(mark);
    ASSERT_TRUE(glyph) << mark;
    EXPECT_TRUE(glyph->filled) << mark;
  }
}

TEST(SymbolTable, NamesAreUniqueAndAnUnknownNameHasNoGlyph) {
  std::set<std::string_view> names;
  for (const auto& entry : symbolTable) EXPECT_TRUE(names.insert(entry.symbol).second) << entry.symbol;
  EXPECT_FALSE(glyphFor("no.such.symbol"));
  EXPECT_FALSE(glyphFor(""));
}

TEST(SymbolTable, EverySymbolNamedInTheViewsHasAGlyph) {
  // Names are written either in an Icon's own block (Icon { name: "…" }) or in a property called
  // symbol that a view hands to its Icon.
  const std::regex inIcon(R"re(Icon\s*\{[^}]*?name:\s*"([^"]+)")re");
  const std::regex symbolLine(R"re(property string symbol:([^\n]*))re");
  const std::regex quoted(R"re("([^"]+)")re");
  const std::set<std::string> kinds{"success", "info", "error", "progress"};
  int checked = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::filesystem::path(BRISEL_SOURCE_DIR) / "src/ui")) {
    if (entry.path().extension() != ".qml") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    for (std::sregex_iterator match(source.begin(), source.end(), inIcon), end; match != end;
         ++match, ++checked) {
      EXPECT_TRUE(glyphFor((*match)[1].str())) << (*match)[1] << " in " << entry.path();
    }
    for (std::sregex_iterator line(source.begin(), source.end(), symbolLine), end; line != end; ++line) {
      const std::string binding = (*line)[1];
      for (std::sregex_iterator word(binding.begin(), binding.end(), quoted); word != end; ++word) {
        if (kinds.count((*word)[1])) continue;
        EXPECT_TRUE(glyphFor((*word)[1].str())) << (*word)[1] << " in " << entry.path();
        ++checked;
      }
    }
  }
  EXPECT_GE(checked, 3);
}

TEST(SymbolTable, EverySymbolHandedToAKitPartHasAGlyph) {
  // The sheet kit's parts take their symbols as a `symbol` (or `currentSymbol`) written at the
  // place of use, in the views and in the gallery's scenes. A token logo's `symbol` is a ticker.
  const std::regex handed(R"re(\b(?:symbol|currentSymbol):\s*"([^"]+)")re");
  int checked = 0;
  for (const char* folder : {"src/ui/qml", "src/ui/gallery"}) {
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(BRISEL_SOURCE_DIR) / folder)) {
      if (entry.path().extension() != ".qml") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string source = text.str();
      for (std::sregex_iterator match(source.begin(), source.end(), handed), end; match != end; ++match) {
        const auto at = static_cast<std::size_t>(match->position());
        const std::size_t start = source.rfind('\n', at);
        const std::string line = source.substr(start == std::string::npos ? 0 : start, at - start);
        if (line.find("TokenLogo") != std::string::npos) continue;
        EXPECT_TRUE(glyphFor((*match)[1].str())) << (*match)[1] << " in " << entry.path();
        ++checked;
      }
    }
  }
  EXPECT_GE(checked, 5);
}

}  // namespace
}  // namespace brisel::ui::test
