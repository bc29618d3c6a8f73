/*
 * Checks how a file's text is cut into what a viewer shows: table cells, code lines, wrapped text
 * rows, zoom steps and the details of a file's row. For tables, CSV::separator picks the character
 * from the file name, CSV::rows splits the text with it, and FileBodyRules::table caps and pads
 * the result and words the footer. Code and plain text have splitters of their own, which differ
 * in how they treat the end of the text. The tests call these functions directly, share no state
 * and can run in any order.
 */
#include "core/files/FileBodyRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::core {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(CSVRows, SplitsAsTheTableViewReadsThem) {
  struct Case {
    std::string text;
    char separator;
    Rows rows;
  };
  // A quote only switches quoting on or off and is never kept, so doubled quotes vanish and quotes
  // inside a field join its parts: ab"cd"ef gives abcdef. Outside quotes a carriage return is
  // dropped, inside it stays. A final line break adds no row, yet "\n" alone is one row with one
  // empty field, and an unclosed quote runs to the end of the text.
  const std::vector<Case> cases = {
      {"a,b\n", ',', {{"a", "b"}}},
      {"a,b\n\nc", ',', {{"a", "b"}, {""}, {"c"}}},
      {"a,", ',', {{"a", ""}}},
      {"", ',', {}},
      {"\"x,y\",z", ',', {{"x,y", "z"}}},
      {"\"say \"\"hi\"\"\"", ',', {{"say hi"}}},
      {"a\rb", ',', {{"ab"}}},
      {"\"a\nb,c\r\nd\"", ',', {{"a\nb,c\r\nd"}}},
      {"a\tb,c\n", '\t', {{"a", "b,c"}}},
      {"a\tb,c\n", ',', {{"a\tb", "c"}}},
      {"x\r\ny\r\n", ',', {{"x"}, {"y"}}},
      {"ab\"cd\"ef", ',', {{"abcdef"}}},
      {" a , b ", ',', {{" a ", " b "}}},
      {"\"open,\nrest", ',', {{"open,\nrest"}}},
      {"\n", ',', {{""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CSV::rows(c.text, c.separator), c.rows);
  }
}

TEST(CSVRows, TsvInAnyCaseSplitsAtTabs) {
  HFile f;
  // The last name has no dot, so tsv is the name itself and not an extension, and the comma
  // applies.
  for (const auto& [name, sep] : std::vector<std::pair<std::string, char>>{
           {"a.tsv", '\t'}, {"a.TSV", '\t'}, {"a.csv", ','}, {"a.txt", ','}, {"tsv", ','}}) {
    f.name = name;
    EXPECT_EQ(CSV::separator(f), sep) << name;
  }
}

TEST(FileBodyRules, CodeLinesKeepBlanksAndStopAt3000) {
  // A final line break leaves an empty last line here, and empty text is one empty line; textRows
  // below drops both.
  EXPECT_EQ(FileBodyRules::codeLines("a\n\nb\n"), (std::vector<std::string_view>{"a", "", "b", ""}));
  EXPECT_EQ(FileBodyRules::codeLines(""), (std::vector<std::string_view>{""}));
  std::string many;
  // Builds 3001 numbered lines without a final break, exactly one over the cap, so the last line
  // kept must be 3000.
  for (int i = 1; i <= 3001; ++i) many += std::to_string(i) + (i < 3001 ? "\n" : "");
  const auto lines = FileBodyRules::codeLines(many);
  ASSERT_EQ(lines.size(), 3000u);
  EXPECT_EQ(lines.back(), "3000");
}

// The plain view's rows: its lines, and a long line in pieces of at most the bound, cut after a
// space where there is one and never inside a character.
TEST(FileBodyRules, TextRowsAreTheLinesWithLongOnesCut) {
  using Rows = std::vector<std::string_view>;
  // The expected sizes are written in terms of the bound, so they follow it if it changes.
  constexpr std::size_t bound = FileBodyRules::maxTextRowBytes;
  EXPECT_EQ(FileBodyRules::textRows(""), Rows{});
  EXPECT_EQ(FileBodyRules::textRows("a\n\nb\n"), (Rows{"a", "", "b"}));
  EXPECT_EQ(FileBodyRules::textRows("a\r\nb"), (Rows{"a", "b"}));
  EXPECT_EQ(FileBodyRules::textRows("\n"), Rows{""});

  struct Case {
    std::string text;
    std::vector<std::size_t> sizes;
  };
  const std::string word(bound - 10, 'w');
  const std::string euro = "\xE2\x82\xAC";  // three bytes
  std::string euros;
  while (euros.size() < bound + 10) euros += euro;
  // The space stays with the row before it: bound - 10 letters and a space make bound - 9. In the
  // sentence case the last space would allow a cut at bound - 7, but the sentence end at bound -
  // 98 is taken, leaving 90 + 1 + 20 = 111. Euro signs take three bytes each, so their cut falls
  // back to a multiple of three.
  for (const Case& c :
       {Case{std::string(bound, 'x'), {bound}}, Case{std::string(bound + 1, 'x'), {bound, 1}},
        Case{word + " " + std::string(20, 'y'), {bound - 9, 20}},
        // After the sentence rather than the last space, when it ends in the second half.
        Case{std::string(bound - 100, 's') + ". " + std::string(90, 'w') + " " + std::string(20, 'y'),
             {bound - 98, 111}},
        Case{std::string(bound / 2 - 10, 's') + ". " + std::string(bound, 'w') + " y",
             {bound / 2 - 8, bound, 2}},
        Case{std::string(3 * bound, 'x'), {bound, bound, bound}},
        Case{euros, {bound - bound % 3, euros.size() - (bound - bound % 3)}}}) {
    const auto rows = FileBodyRules::textRows(c.text);
    std::vector<std::size_t> sizes;
    std::string joined;
    for (const auto row : rows) {
      sizes.push_back(row.size());
      joined += row;
    }
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(joined, c.text) << "nothing is lost or doubled";
  }
  // 400,000 characters of one paragraph make rows of the bound at most.
  std::string paragraph;
  while (paragraph.size() < 400'000) paragraph += "lorem ipsum dolor ";
  const auto rows = FileBodyRules::textRows(paragraph);
  EXPECT_GE(rows.size(), 400'000 / bound);
  for (const auto row : rows) EXPECT_LE(row.size(), bound);
}

TEST(FileBodyRules, TableShowsAtMost300RowsAndPadsToTheWidestShown) {
  // Exactly 300 rows fit, so there is no footer. The single row of three cells sets the width, and
  // the others are filled with empty cells up to it.
  Rows rows(300, {"a"});
  rows[5] = {"a", "b", "c"};
  auto t = FileBodyRules::table(rows);
  EXPECT_EQ(t.rows.size(), 300u);
  EXPECT_EQ(t.columns, 3u);
  EXPECT_EQ(t.rows[0], (std::vector<std::string>{"a", "", ""}));
  EXPECT_FALSE(t.footer);
  rows.push_back({"1", "2", "3", "4", "5"});  // past the cap: does not widen the table
  t = FileBodyRules::table(rows);
  EXPECT_EQ(t.rows.size(), 300u);
  EXPECT_EQ(t.columns, 3u);
  EXPECT_EQ(t.footer, "Showing the first 300 of 301 rows.");
  EXPECT_EQ(FileBodyRules::table({}).columns, 0u);
  EXPECT_FALSE(FileBodyRules::table({}).footer);
}

TEST(FileBodyRules, ColumnsAreCappedTooAndTheFooterSaysSo) {
  // The short second row is padded only to the capped width, not to the 5000 cells of the first.
  Rows rows{std::vector<std::string>(5000, "x"), {"a"}};
  auto t = FileBodyRules::table(rows);
  EXPECT_EQ(t.columns, FileBodyRules::maxTableColumns);
  EXPECT_EQ(t.rows[1].size(), FileBodyRules::maxTableColumns);
  EXPECT_EQ(t.footer, "Showing the first 100 of 5000 columns.");
  rows.resize(400, {"b"});
  EXPECT_EQ(FileBodyRules::table(rows).footer,
            "Showing the first 300 of 400 rows. Showing the first 100 of 5000 columns.");
}

// Rows split from the first part of a long file: the cut last row goes, and the footer does not
// pretend to know how many rows the file has.
TEST(FileBodyRules, APrefixOfTheFileCountsOnlyWhatItShows) {
  Rows rows(10599, {"a", "b"});
  rows.back() = {"a"};  // cut half way
  auto t = FileBodyRules::table(rows, false);
  EXPECT_EQ(t.rows.size(), 300u);
  EXPECT_EQ(t.columns, 2u);
  EXPECT_EQ(t.footer, "Showing the first 300 rows.");
  // For a prefix the last row goes even if it looks whole, so 41 rows show 40. The footer appears
  // although 40 is under the cap, because the file goes on.
  t = FileBodyRules::table(Rows(41, {"a"}), false);
  EXPECT_EQ(t.rows.size(), 40u);
  EXPECT_EQ(t.footer, "Showing the first 40 rows.");
}

TEST(FileBodyRules, ZoomStepsInTenthsWithinHalfAndDouble) {
  double z = 1.0;
  // Each step is rounded to a tenth again. Without that, repeated subtraction of 0.1 would gather
  // binary error and the exact comparison with 0.7 could fail.
  for (int i = 0; i < 3; ++i) z = FileBodyRules::zoom(z - 0.1);
  EXPECT_EQ(z, 0.7);
  EXPECT_EQ(FileBodyRules::zoomText(z), "70%");
  for (int i = 0; i < 10; ++i) z = FileBodyRules::zoom(z - 0.1);
  EXPECT_EQ(z, 0.5);
  EXPECT_EQ(FileBodyRules::zoomText(z), "50%");
  for (int i = 0; i < 30; ++i) z = FileBodyRules::zoom(z + 0.1);
  EXPECT_EQ(z, 2.0);
  EXPECT_EQ(FileBodyRules::zoomText(z), "200%");
  // A value half way between two steps goes up: 12.5 tenths become 13.
  EXPECT_EQ(FileBodyRules::zoom(1.25), 1.3);
  EXPECT_EQ(FileBodyRules::zoomText(FileBodyRules::zoom(1.0)), "100%");
}

TEST(HFileRows, DetailsWhenAndSymbol) {
  HFile f;
  f.name = "plan.docx";
  // Sizes count in decimal units: 2,100,000 bytes are 2.1 MB.
  f.bytes = 2100000;
  EXPECT_EQ(f.detailsLine(), "DOCX, 2.1 MB");
  f.project = "Taxes";
  EXPECT_EQ(f.detailsLine(), "DOCX, 2.1 MB, Taxes");
  EXPECT_EQ(f.symbol(), "doc");
  f.name = "a.ts";
  EXPECT_EQ(f.symbol(), "chevron.left.forwardslash.chevron.right");
  // 2026-03-04 12:34 UTC, seen the same day and two days later in Berlin and in German.
  f.added = platform::Date::fromUnix(1772627640);
  const UserCalendar en("Europe/Berlin", "en_US"), de("Europe/Berlin", "de_DE");
  // Berlin is an hour ahead of UTC in March, so 12:34 UTC shows as 1:34 PM. On the same day the
  // time is shown, later the date. The character before PM is a narrow no-break space, not a plain
  // one.
  EXPECT_EQ(f.whenText(f.added.adding(3600), en), "1:34\u202FPM");
  EXPECT_EQ(f.whenText(f.added.adding(2 * 86400), en), "Mar 4");
  EXPECT_EQ(f.whenText(f.added.adding(3600), de), "13:34");
  EXPECT_EQ(f.whenText(f.added.adding(2 * 86400), de), "4. März");
}

}  // namespace
}  // namespace brisel::core
