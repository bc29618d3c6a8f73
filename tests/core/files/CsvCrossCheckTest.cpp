// The table view's splitter against papaparse (under Node) on the texts where the two formats agree:
// fields that are plain or quoted whole (separators and line breaks inside quotes, no quote inside a
// field), one kind of line end per text, empty fields and lines, rows of unequal length. papaparse
// gives one more, empty row after a final line break, which this format leaves out by design; the
// comparison drops it.
#include "core/files/FileBodyRules.h"
#include "support/NodePeer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <string>
#include <vector>

namespace brisel::core {
namespace {

struct Case {
  std::string text;
  char separator;
  std::string newline;
};

std::vector<Case> handCases() {
  return {
      {"a,b\n", ',', "\n"},
      {"a,b\n\nc", ',', "\n"},
      {"a,", ',', "\n"},
      {"\"x,y\",z", ',', "\n"},
      {"\"two\nlines\",b\nc,d\n", ',', "\n"},
      {"a,b\r\nc,d\r\n", ',', "\r\n"},
      {"\"a\r\nb\",c\r\n", ',', "\r\n"},
      {"a\tb,c\td\n", '\t', "\n"},
      {"a,b,c\n1\n1,2,3,4\n", ',', "\n"},
      {" a , b \n", ',', "\n"},
      {",,\n,\n", ',', "\n"},
      {"\"\",x\n", ',', "\n"},
  };
}

// Rows of plain or wholly quoted fields, joined by the separator and the line end.
std::vector<Case> generatedCases(std::size_t count) {
  std::mt19937 random(20260319);
  const std::string plain = "ab xy12-.";
  const std::string quoted = "ab x,\t\n1";
  std::vector<Case> out;
  for (std::size_t n = 0; n < count; ++n) {
    Case c;
    c.separator = random() % 3 == 0 ? '\t' : ',';
    c.newline = random() % 3 == 0 ? "\r\n" : "\n";
    const int rows = 1 + static_cast<int>(random() % 6);
    for (int r = 0; r < rows; ++r) {
      if (r > 0) c.text += c.newline;
      const int fields = 1 + static_cast<int>(random() % 5);
      for (int f = 0; f < fields; ++f) {
        if (f > 0) c.text += c.separator;
        const int length = static_cast<int>(random() % 5);
        if (random() % 3 == 0) {
          c.text += '"';
          for (int i = 0; i < length; ++i) {
            const char ch = quoted[random() % quoted.size()];
            // A line break inside quotes is the text's own line end.
            if (ch == '\n')
              c.text += c.newline;
            else if (ch != c.separator || random() % 2)
              c.text += ch;
          }
          c.text += '"';
        } else {
          for (int i = 0; i < length; ++i) c.text += plain[random() % plain.size()];
        }
      }
    }
    if (random() % 2) c.text += c.newline;
    out.push_back(std::move(c));
  }
  return out;
}

TEST(CsvCrossCheck, SplitsAsPapaparseWhereTheFormatsAgree) {
  auto cases = handCases();
  const auto more = generatedCases(400);
  cases.insert(cases.end(), more.begin(), more.end());
  nlohmann::json input = nlohmann::json::array();
  for (const auto& c : cases)
    input.push_back({{"text", c.text}, {"delimiter", std::string(1, c.separator)}, {"newline", c.newline}});
  const auto answers = test::runNodePeer("csv-crosscheck.mjs", input);
  ASSERT_EQ(answers.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto expected = answers[i].get<std::vector<std::vector<std::string>>>();
    const auto& text = cases[i].text;
    if (text.ends_with(cases[i].newline) && !expected.empty() &&
        expected.back() == std::vector<std::string>{""})
      expected.pop_back();
    EXPECT_EQ(CSV::rows(text, cases[i].separator), expected) << nlohmann::json(text).dump();
  }
}

}  // namespace
}  // namespace brisel::core
