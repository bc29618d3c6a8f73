/*
 * Builds small spreadsheet archives in memory, runs them through XLSXText and compares the sheet
 * names, cell rows and CSV lines that come back. Row markup is wrapped into a worksheet, joined
 * with a workbook and a relationships member, zipped, and read again by XLSXText::sheets; one test
 * reads a stored file instead. The helpers insert their strings without escaping, so a test can
 * pass broken or hostile markup as easily as good markup. The tests share only these helpers and
 * constants, so they can run in any order.
 */
#include "core/documents/XLSXText.h"

#include "ZipArchiveTestWriter.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <map>

namespace brisel::core {
namespace {

using platform::Bytes;
using test::bytesOf;
using test::ZipWriter;
using Rows = std::vector<std::vector<std::string>>;

// Attribute text, not bare addresses: the builders place it directly after an element name and a
// space.
constexpr const char* kMain = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
constexpr const char* kRel =
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// `rows` goes in verbatim between the sheetData tags. A test that needs a broken tail can
// therefore end `rows` with unclosed markup, and the closing tags added here follow it.
std::string worksheet(const std::string& rows) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet ") + kMain + "><sheetData>" +
         rows + "</sheetData></worksheet>";
}

// `rid` has to equal a key of the map given to relsXml for the sheet to lead to a member; a test
// leaves it unmatched to get an orphan sheet.
struct SheetSpec {
  std::string name;
  std::string rid;
  std::string state;  // "" for visible
};

// Sheets are written in vector order, which is also the order the tests expect them back in. Every
// sheet gets sheetId 1, so nothing here can depend on that attribute; only r:id tells the sheets
// apart.
std::string workbookXml(const std::vector<SheetSpec>& sheets) {
  std::string xml = std::string("<workbook ") + kMain + " " + kRel + "><sheets>";
  for (const auto& s : sheets) {
    xml += "<sheet name=\"" + s.name + "\" sheetId=\"1\"" +
           (s.state.empty() ? "" : " state=\"" + s.state + "\"") + " r:id=\"" + s.rid + "\"/>";
  }
  return xml + "</sheets></workbook>";
}

// Being a map, `targets` cannot hold one id twice, so the test for duplicate ids writes its
// relationships by hand.
std::string relsXml(const std::map<std::string, std::string>& targets) {
  std::string xml = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  for (const auto& [id, target] : targets) {
    xml += "<Relationship Id=\"" + id + "\" Type=\"worksheet\" Target=\"" + target + "\"/>";
  }
  return xml + "</Relationships>";
}

// Members are added in the map's byte order, whatever order the caller lists them in: sheet1.xml,
// sheet10.xml, sheet2.xml. A test that expects sheet2 before sheet10 therefore shows that the
// reader sorts them itself.
Bytes archive(const std::map<std::string, std::string>& members) {
  ZipWriter w;
  for (const auto& [name, content] : members) w.add(name, content);
  return w.finish();
}

// A one-sheet workbook around `rows` (the inside of sheetData), with an optional shared-string table.
Bytes oneSheet(const std::string& rows, const std::string& sharedStrings = {}) {
  std::map<std::string, std::string> members{
      {"xl/workbook.xml", workbookXml({{"Data", "rId1", ""}})},
      {"xl/_rels/workbook.xml.rels", relsXml({{"rId1", "worksheets/sheet1.xml"}})},
      {"xl/worksheets/sheet1.xml", worksheet(rows)},
  };
  // An empty string means that the archive has no shared-string member at all, not an empty one.
  if (!sharedStrings.empty()) members["xl/sharedStrings.xml"] = sharedStrings;
  return archive(members);
}

// Throws on a missing result or a wrong sheet count, because an ASSERT cannot be used in a
// function that returns a value. The exception ends the calling test before the index below could
// go out of range.
Rows rowsOf(const Bytes& file) {
  const auto sheets = XLSXText::sheets(file);
  if (!sheets || sheets->size() != 1) throw std::runtime_error("expected one sheet");
  return (*sheets)[0].rows;
}

std::vector<std::string> names(const std::vector<XLSXText::Sheet>& sheets) {
  std::vector<std::string> out;
  for (const auto& s : sheets) out.push_back(s.name);
  return out;
}

TEST(XLSXText, ReadsAWorkbookWrittenByOpenpyxl) {
  const auto file =
      platform::readFile(std::filesystem::path(BRISEL_TEST_DATA_DIR) / "archives" / "openpyxl.xlsx");
  ASSERT_TRUE(file);
  const auto sheets = XLSXText::sheets(*file);
  ASSERT_TRUE(sheets);
  ASSERT_EQ(names(*sheets), (std::vector<std::string>{"Budget", "Notes"})) << "the hidden sheet is left out";
  // Rows are only as long as their last cell: the others have three cells, while the last has four
  // empty ones so that "far" stays in column E.
  const Rows budget{
      {"Item", "Cost", "Paid"},
      {"Rent, March", "1200", "TRUE"},
      {"Coffee \"beans\"", "12.5", "FALSE"},
      {"", "", "", "", "far"},  // row 4 is absent from the file, so no empty row stands for it
  };
  EXPECT_EQ((*sheets)[0].rows, budget);
  EXPECT_FALSE((*sheets)[0].capped);
  // A comma or a quote puts the field in quotes and an inner quote is doubled, so `Coffee "beans"`
  // becomes `"Coffee ""beans"""`. Leading empty cells keep their commas.
  EXPECT_EQ(XLSXText::csv(budget),
            (std::vector<std::string>{"Item,Cost,Paid", "\"Rent, March\",1200,TRUE",
                                      "\"Coffee \"\"beans\"\"\",12.5,FALSE", ",,,,far"}));
  EXPECT_EQ((*sheets)[1].rows, (Rows{{"line one\nline two"}}));
}

// Separates two outcomes that callers must not mix up: no result when the bytes are no archive or
// hold no workbook member, and an empty list when there is a workbook but no sheet could be read.
TEST(XLSXText, GivesNothingWithoutAWorkbook) {
  EXPECT_FALSE(XLSXText::sheets(bytesOf("plain text, not an archive")));
  EXPECT_FALSE(XLSXText::sheets(archive({{"word/document.xml", "<w/>"}})));
  // A workbook member that cannot be read still makes a workbook, with no sheets in it.
  ZipWriter w;
  // add() returns an index into `records`, so the entry can be changed after it is added; this has
  // to happen before finish() produces the bytes.
  w.records[w.add("xl/workbook.xml", "<workbook/>")].method = 12;
  const auto sheets = XLSXText::sheets(w.finish());
  ASSERT_TRUE(sheets);
  EXPECT_TRUE(sheets->empty());
}

TEST(XLSXText, ChoosesVisibleSheetsThroughTheRelationships) {
  // Only sheet names are compared in this test, so the two contents merely have to be readable
  // worksheets.
  const std::string a = worksheet(R"(<row><c t="inlineStr"><is><t>a</t></is></c></row>)");
  const std::string b = worksheet(R"(<row><c t="inlineStr"><is><t>b</t></is></c></row>)");
  struct Case {
    const char* what;
    std::map<std::string, std::string> members;
    std::vector<std::string> names;
  };
  // The expected names are in output order. With relationships, the names come from the workbook,
  // so one member reached by three spellings yields three sheets. Without them, the workbook's
  // "One" is ignored and the names come from the members; the .rels member and other.xml do not
  // count as sheets.
  const Case cases[] = {
      {"hidden and very hidden sheets are left out",
       {{"xl/workbook.xml",
         workbookXml({{"One", "rId1", ""}, {"Two", "rId2", "hidden"}, {"Three", "rId3", "veryHidden"}})},
        {"xl/_rels/workbook.xml.rels", relsXml({{"rId1", "worksheets/sheet1.xml"},
                                                {"rId2", "worksheets/sheet2.xml"},
                                                {"rId3", "worksheets/sheet2.xml"}})},
        {"xl/worksheets/sheet1.xml", a},
        {"xl/worksheets/sheet2.xml", b}},
       {"One"}},
      {"every sheet hidden gives no sheet and no fallback",
       {{"xl/workbook.xml", workbookXml({{"One", "rId1", "hidden"}})},
        {"xl/_rels/workbook.xml.rels", relsXml({{"rId1", "worksheets/sheet1.xml"}})},
        {"xl/worksheets/sheet1.xml", a}},
       {}},
      {"three spellings of a target reach the same member",
       {{"xl/workbook.xml", workbookXml({{"Slash", "rId1", ""}, {"Bare", "rId2", ""}, {"Full", "rId3", ""}})},
        {"xl/_rels/workbook.xml.rels", relsXml({{"rId1", "/xl/worksheets/sheet1.xml"},
                                                {"rId2", "worksheets/sheet1.xml"},
                                                {"rId3", "xl/worksheets/sheet1.xml"}})},
        {"xl/worksheets/sheet1.xml", a}},
       {"Slash", "Bare", "Full"}},
      {"a missing member is skipped, the others kept",
       {{"xl/workbook.xml", workbookXml({{"Gone", "rId1", ""}, {"Here", "rId2", ""}})},
        {"xl/_rels/workbook.xml.rels",
         relsXml({{"rId1", "worksheets/sheet9.xml"}, {"rId2", "worksheets/sheet2.xml"}})},
        {"xl/worksheets/sheet2.xml", b}},
       {"Here"}},
      {"a sheet without a relationship is left out",
       {{"xl/workbook.xml", workbookXml({{"Orphan", "rId7", ""}, {"Kept", "rId1", ""}})},
        {"xl/_rels/workbook.xml.rels", relsXml({{"rId1", "worksheets/sheet1.xml"}})},
        {"xl/worksheets/sheet1.xml", a}},
       {"Kept"}},
      {"without relationships the worksheet members are read in natural order",
       {{"xl/workbook.xml", workbookXml({{"One", "rId1", ""}})},
        {"xl/worksheets/sheet10.xml", a},
        {"xl/worksheets/sheet2.xml", b},
        {"xl/worksheets/sheet1.xml", a},
        {"xl/worksheets/_rels/sheet1.xml.rels", "<x/>"},
        {"xl/worksheets/other.xml", b}},
       {"sheet1", "sheet2", "sheet10"}},
  };
  // The ASSERT keeps a missing result from being dereferenced and ends the whole test; a mere
  // difference in names lets the later cases run.
  for (const auto& c : cases) {
    const auto sheets = XLSXText::sheets(archive(c.members));
    ASSERT_TRUE(sheets) << c.what;
    EXPECT_EQ(names(*sheets), c.names) << c.what;
  }
}

TEST(XLSXText, ReadsRelationshipIdsUnderAnyPrefixAndLaterDuplicatesWin) {
  // The prefixes are bound to "m" and "r", not to the usual namespaces, so elements and the id
  // must be recognised by their local names. Of the three sheets, one lacks an id and one lacks a
  // name, and both are left out.
  const std::string workbook =
      std::string("<x:workbook xmlns:x=\"m\" xmlns:rel=\"r\"><x:sheets>") +
      "<x:sheet name=\"P\" rel:id=\"rId1\"/><x:sheet name=\"NoId\"/><x:sheet rel:id=\"rId1\"/>" +
      "</x:sheets></x:workbook>";
  const std::string rels = R"(<Relationships><Relationship Id="rId1" Target="worksheets/a.xml"/>)"
                           R"(<Relationship Id="rId1" Target="worksheets/b.xml"/></Relationships>)";
  const auto sheets =
      XLSXText::sheets(archive({{"xl/workbook.xml", workbook},
                                {"xl/_rels/workbook.xml.rels", rels},
                                {"xl/worksheets/a.xml", worksheet("<row><c><v>1</v></c></row>")},
                                {"xl/worksheets/b.xml", worksheet("<row><c><v>2</v></c></row>")}}));
  ASSERT_TRUE(sheets);
  ASSERT_EQ(sheets->size(), 1u);
  EXPECT_EQ((*sheets)[0].name, "P");
  // "2" is the content of b.xml, so the second Relationship for rId1 replaced the first.
  EXPECT_EQ((*sheets)[0].rows, (Rows{{"2"}}));
}

TEST(XLSXText, PlacesCellsByTheirReference) {
  struct Case {
    const char* what;
    std::string rows;
    Rows expected;
  };
  // Letters give the column and gaps are filled with empty strings: C1 is index 2, so a following
  // cell without a reference lands at index 3. An expected `{{}}` is one row with no cells: a
  // dropped cell does not remove its row. ZZZZZZZ would be a column above eight thousand million,
  // more than 32 bits hold, so the range has to be checked before such a number can wrap round.
  const Case cases[] = {
      {"only B1", R"(<row><c r="B1"><v>7</v></c></row>)", {{"", "7"}}},
      {"C1 then A1", R"(<row><c r="C1"><v>3</v></c><c r="A1"><v>1</v></c></row>)", {{"1", "", "3"}}},
      {"same reference twice", R"(<row><c r="A1"><v>1</v></c><c r="A1"><v>2</v></c></row>)", {{"2"}}},
      {"no reference follows the last cell",
       R"(<row><c r="C1"><v>3</v></c><c><v>4</v></c></row>)",
       {{"", "", "3", "4"}}},
      {"a reference without letters is dropped",
       R"(<row><c r="11"><v>1</v></c><c r="$A1"><v>2</v></c></row>)",
       {{}}},
      {"columns past XFD are dropped",
       R"(<row><c r="XFE1"><v>1</v></c><c r="ZZZZZZZ1"><v>2</v></c></row>)",
       {{}}},
      {"empty rows stay, numbering gaps leave none",
       R"(<row r="1"/><row r="9"><c><v>9</v></c></row>)",
       {{}, {"9"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(rowsOf(oneSheet(c.rows)), c.expected) << c.what;

  // AA is 1 * 26 + 1 = 27 counted from one, hence index 26. The 10 in the reference does not move
  // the row, which is still the first one.
  const auto doubleLetter = rowsOf(oneSheet(R"(<row><c r="aa10"><v>x</v></c></row>)"));
  ASSERT_EQ(doubleLetter[0].size(), 27u) << "lower-case AA is column 26";
  EXPECT_EQ(doubleLetter[0][26], "x");
  // XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last column accepted. Its single cell makes a row of
  // that full width.
  const auto last = rowsOf(oneSheet(R"(<row><c r="XFD1"><v>z</v></c></row>)"));
  ASSERT_EQ(last[0].size(), 16384u);
  EXPECT_EQ(last[0].back(), "z");
}

TEST(XLSXText, RendersCellValuesByType) {
  // Entry 1 is split into two runs that must be joined, and entry 2 carries a phonetic reading
  // that must not be added to its text. The valid indexes are 0 to 2.
  const std::string shared = R"(<sst><si><t>zero</t></si><si><r><t>two </t></r><r><t>runs</t></r></si>)"
                             R"(<si><t>漢字</t><rPh sb="0" eb="2"><t>かんじ</t></rPh></si></sst>)";
  struct Case {
    std::string type;
    std::string value;
    std::string text;
  };
  // For "s", index 3 is just past the table and gives empty text, as do -1 and x. For "b", only 1
  // is TRUE. Untyped numbers come out as printf's %.15g would write them: 1E3 gives 1000 and 1e15
  // gives 1e+15. The exceptions are -0.0, which loses its sign, and text that is kept as written:
  // 007, a leading space, trailing letters, or 1e999, which is too large for a double.
  const Case cases[] = {
      {"s", "0", "zero"},
      {"s", "1", "two runs"},
      {"s", "2", "漢字"},
      {"s", "+1", "two runs"},
      {"s", "3", ""},
      {"s", "5", ""},
      {"s", "-1", ""},
      {"s", "x", ""},
      {"b", "1", "TRUE"},
      {"b", "0", "FALSE"},
      {"b", "true", "FALSE"},
      {"str", "3.0", "3.0"},
      {"e", "#DIV/0!", "#DIV/0!"},
      {"n", "42", "42"},
      {"", "007", "007"},
      {"", "3.0", "3"},
      {"", "1E3", "1000"},
      {"", "1.5", "1.5"},
      {"", "1e999", "1e999"},
      {"", "-0.0", "0"},
      {"", " 1.5", " 1.5"},
      {"", "1.5x", "1.5x"},
      {"", "0.1", "0.1"},
      {"", "123456789012.25", "123456789012.25"},
      {"", "1e15", "1e+15"},
      {"", "2.5E-7", "2.5e-07"},
      {"", "-12.50", "-12.5"},
      {"", "abc", "abc"},
      {"", "", ""},
      {"d", "2024-01-01T00:00:00", "2024-01-01T00:00:00"},
  };
  for (const auto& c : cases) {
    // An empty type leaves the t attribute out altogether, which is a different input from t="n".
    const std::string type = c.type.empty() ? "" : " t=\"" + c.type + "\"";
    const auto rows =
        rowsOf(oneSheet("<row><c r=\"A1\"" + type + "><v>" + c.value + "</v></c></row>", shared));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], std::vector<std::string>{c.text}) << "t=" << c.type << " v=" << c.value;
  }
  // Inline strings concatenate their runs; text outside <v> or <is><t> is not read.
  EXPECT_EQ(rowsOf(oneSheet(R"(<row><c t="inlineStr"><is><r><t>a &amp; </t></r><r><t>b</t></r></is></c>)"
                            R"(<c><f>SUM(A1)</f><v>5</v></c></row>)")),
            (Rows{{"a & b", "5"}}));
}

TEST(XLSXText, StopsReadingAfterTheRowCap) {
  // The lambda's `auto` return type makes a copy of the sheet, so it stays valid after the
  // temporary result of sheets() is gone. Each row holds its own number from 1, which shows later
  // which rows were kept.
  auto sheetOf = [](std::size_t count) {
    std::string rows;
    for (std::size_t i = 1; i <= count; ++i) rows += "<row><c><v>" + std::to_string(i) + "</v></c></row>";
    return XLSXText::sheets(oneSheet(rows))->at(0);
  };
  // A sheet of exactly maxRows rows lost nothing, so the flag must stay false; it takes one more
  // row to set it.
  const auto exact = sheetOf(XLSXText::Sheet::maxRows);
  EXPECT_EQ(exact.rows.size(), XLSXText::Sheet::maxRows);
  EXPECT_FALSE(exact.capped);
  const auto over = sheetOf(XLSXText::Sheet::maxRows + 1);
  EXPECT_EQ(over.rows.size(), XLSXText::Sheet::maxRows);
  EXPECT_TRUE(over.capped);
  // The rows kept are the first ones, and the literal also fixes maxRows at 5000: a change of the
  // cap has to be made here and in the loop below too.
  EXPECT_EQ(over.rows.back(), std::vector<std::string>{"5000"});

  // Nothing after the cap is read: the malformed tail of this sheet is never reached.
  std::string rows;
  // 5001 rows are the fewest that pass the cap.
  for (int i = 0; i < 5001; ++i) rows += "<row><c><v>1</v></c></row>";
  const auto capped = XLSXText::sheets(oneSheet(rows + "<row><c><v>late</v></c></row><<<broken"))->at(0);
  EXPECT_TRUE(capped.capped);
  EXPECT_EQ(capped.rows.size(), XLSXText::Sheet::maxRows);
}

TEST(XLSXText, ReadsMembersLargerThanOneParserBuffer) {
  // Texts and rows that straddle the reader's megabyte slices arrive whole.
  const std::string big(3 << 20, 'q');
  // The text is 3 * 1048576 bytes, so it cannot arrive in one slice and its pieces have to be
  // joined. The cells after it check that parsing goes on correctly: 2.50 still becomes 2.5, and
  // the next row starts afresh.
  const auto rows = rowsOf(oneSheet("<row><c t=\"inlineStr\"><is><t>" + big +
                                    "</t></is></c><c><v>2.50</v></c></row>"
                                    "<row><c><v>3</v></c></row>"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{big, "2.5"}));
  EXPECT_EQ(rows[1], std::vector<std::string>{"3"});
}

TEST(XLSXText, KeepsWhatWasReadBeforeMalformedXml) {
  const auto rows =
      rowsOf(oneSheet(R"(<row><c><v>1</v></c></row><row><c><v>2</v></c></row><row><c><v>3</v></c><oops)"));
  // A row counts only once its end tag is read. The third row's cell is complete, but the row is
  // not, so it is dropped whole.
  EXPECT_EQ(rows, (Rows{{"1"}, {"2"}}));
  // A broken shared-string table keeps its leading strings.
  const auto shared = rowsOf(oneSheet(R"(<row><c t="s"><v>0</v></c><c t="s"><v>1</v></c></row>)",
                                      "<sst><si><t>kept</t></si><si><t>lost</t></sst>"));
  // The second string's si element is never closed, so it does not enter the table. Index 1 then
  // points past the end and gives an empty cell, not an error.
  EXPECT_EQ(shared, (Rows{{"kept", ""}}));
}

// Hostile workbooks fail cleanly: no crash, no runaway work or memory.
TEST(XLSXText, SurvivesHostileWorkbooks) {
  // Entity expansion ("billion laughs") is refused by the XML reader; the sheet reads as empty.
  std::string laughs = "<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\">";
  // `a` is ten letters and each of the ten entities from b to k refers to the one before it ten
  // times, so k would expand to 10^11 letters. `prev` has to take the old `e` before `e` moves on,
  // or an entity would refer to itself.
  for (char e = 'b', prev = 'a'; e <= 'k'; prev = e, ++e) {
    laughs += std::string("<!ENTITY ") + e + " \"";
    for (int i = 0; i < 10; ++i) laughs += std::string("&") + prev + ";";
    laughs += "\">";
  }
  laughs +=
      "]><worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&k;</t></is></c></row></sheetData></worksheet>";
  const auto laughed =
      XLSXText::sheets(archive({{"xl/workbook.xml", workbookXml({{"L", "rId1", ""}})},
                                {"xl/_rels/workbook.xml.rels", relsXml({{"rId1", "worksheets/sheet1.xml"}})},
                                {"xl/worksheets/sheet1.xml", laughs}}));
  ASSERT_TRUE(laughed);
  ASSERT_EQ(laughed->size(), 1u);
  // The sheet is still listed under its name; only its rows are missing.
  EXPECT_TRUE(laughed->at(0).rows.empty());

  // External entities are never fetched or read from disk.
  const std::string external =
      "<!DOCTYPE w [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><worksheet><sheetData><row><c "
      "t=\"inlineStr\">"
      "<is><t>[&x;]</t></is></c></row></sheetData></worksheet>";
  const auto outside =
      XLSXText::sheets(archive({{"xl/workbook.xml", workbookXml({{"E", "rId1", ""}})},
                                {"xl/_rels/workbook.xml.rels", relsXml({{"rId1", "worksheets/sheet1.xml"}})},
                                {"xl/worksheets/sheet1.xml", external}}));
  ASSERT_TRUE(outside);
  // Allows for either outcome, no rows at all or a cell with just the brackets. Any other
  // character in a cell would have come from the entity.
  for (const auto& row : outside->at(0).rows) {
    for (const auto& cell : row) EXPECT_EQ(cell.find_first_not_of("[]"), std::string::npos) << cell;
  }

  // Many sheets all pointing at one member that inflates to its full cap: the member is read for
  // each, but the row cap bounds the work of every parse.
  std::string rows;
  // 6000 rows exceed the cap of 5000, so every sheet that reads this member must come back as
  // capped.
  for (int i = 0; i < 6000; ++i) rows += "<row><c><v>1</v></c></row>";
  std::vector<SheetSpec> many;
  std::map<std::string, std::string> rels;
  // Twenty sheets with ids of their own share one target; they must not be merged into one sheet.
  for (int i = 0; i < 20; ++i) {
    many.push_back({"S" + std::to_string(i), "rId" + std::to_string(i), ""});
    rels["rId" + std::to_string(i)] = "worksheets/sheet1.xml";
  }
  const auto repeated = XLSXText::sheets(archive({{"xl/workbook.xml", workbookXml(many)},
                                                  {"xl/_rels/workbook.xml.rels", relsXml(rels)},
                                                  {"xl/worksheets/sheet1.xml", worksheet(rows)}}));
  ASSERT_TRUE(repeated);
  ASSERT_EQ(repeated->size(), 20u);
  for (const auto& s : *repeated) EXPECT_TRUE(s.capped);
}

TEST(XLSXText, WritesCsvLines) {
  // Five rows give three lines, so line numbers do not match row numbers: a row that is empty or
  // has only empty cells gives no line. Trailing empty cells are cut, turning the second row into
  // ",lead", and line breaks stay unchanged inside the quotes.
  const Rows rows{
      {"plain", "with, comma", "say \"hi\""}, {"", "lead", "", ""}, {"", "", ""}, {},
      {"multi\nline", "crlf\r\nline"},
  };
  EXPECT_EQ(XLSXText::csv(rows), (std::vector<std::string>{"plain,\"with, comma\",\"say \"\"hi\"\"\"",
                                                           ",lead", "\"multi\nline\",\"crlf\r\nline\""}));
}

}  // namespace
}  // namespace brisel::core

namespace brisel::core {
namespace {

// What the sheet hides is not read: hidden rows (by hand or by a filter) and hidden columns.
TEST(XLSXText, HiddenRowsAndColumnsAreLeftOut) {
  // Written out in full because worksheet() has no place for a cols element. The min and max count
  // from one, so 3 to 4 hides C and D, and the element comes before sheetData, so the hidden
  // columns are known before the first cell is read. Rows use both spellings of the flag, "1" and
  // "true".
  const std::string sheet =
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet ") + kMain +
      "><cols><col min=\"3\" max=\"4\" hidden=\"1\" width=\"0\"/></cols><sheetData>"
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>address</t></is></c><c r=\"B1\" "
      "t=\"inlineStr\"><is><t>amount</t></is></c>"
      "<c r=\"C1\" t=\"inlineStr\"><is><t>secret</t></is></c></row>"
      "<row r=\"2\" hidden=\"1\"><c r=\"A2\" "
      "t=\"inlineStr\"><is><t>0x9999999999999999999999999999999999999999</t></is></c>"
      "<c r=\"B2\"><v>500</v></c></row>"
      "<row r=\"3\" hidden=\"true\"><c r=\"A3\" t=\"inlineStr\"><is><t>hidden too</t></is></c></row>"
      "<row r=\"4\"><c r=\"A4\" "
      "t=\"inlineStr\"><is><t>0x1111111111111111111111111111111111111111</t></is></c>"
      "<c r=\"B4\"><v>5</v></c><c r=\"D4\" "
      "t=\"inlineStr\"><is><t>0x9999999999999999999999999999999999999999</t></is></c>"
      "<c r=\"E4\" t=\"inlineStr\"><is><t>seen</t></is></c></row>"
      "</sheetData></worksheet>";
  const auto file = archive({
      {"xl/workbook.xml", workbookXml({{"Data", "rId1", ""}})},
      {"xl/_rels/workbook.xml.rels", relsXml({{"rId1", "worksheets/sheet1.xml"}})},
      {"xl/worksheets/sheet1.xml", sheet},
  });
  // A hidden row disappears, but a hidden column leaves an empty cell, so later cells keep their
  // index: "seen" in E4 is still at index 4. C1 is blanked in the same way, which is why the first
  // row ends with an empty string.
  EXPECT_EQ(rowsOf(file), (Rows{{"address", "amount", ""},
                                {"0x1111111111111111111111111111111111111111", "5", "", "", "seen"}}));
}

}  // namespace
}  // namespace brisel::core

namespace brisel::core {
namespace {

// Both sized rows set customHeight, so that flag alone must not hide a row; the height decides,
// with 0.1 hidden and 15 shown. A row that gives no height is shown.
TEST(XLSXText, RowsWithoutHeightAreHidden) {
  const auto file = oneSheet(
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>shown</t></is></c></row>"
      "<row r=\"2\" ht=\"0.1\" customHeight=\"1\"><c r=\"A2\" t=\"inlineStr\"><is><t>flat</t></is></c></row>"
      "<row r=\"3\" ht=\"15\" customHeight=\"1\"><c r=\"A3\" t=\"inlineStr\"><is><t>tall</t></is></c></row>");
  EXPECT_EQ(rowsOf(file), (Rows{{"shown"}, {"tall"}}));
}

}  // namespace
}  // namespace brisel::core

namespace brisel::core {
namespace {

// Cells whose style draws nothing (white letters on no fill or a white one, number formats of empty
// sections) are no text of the sheet; the same letters on a coloured fill are seen.
TEST(XLSXText, CellsThatDrawNothingAreLeftOut) {
  // A cell's s attribute is a position in cellXfs, and that entry points on to a font, a fill and
  // a number format. The xf in cellStyleXfs must not be counted: it would shift every index by
  // one, and its font is white. White is given in three ways: as rgb, as theme 0 and as palette
  // index 9. Format sections stand for positive, negative, zero and text, so "0;-0;;" shows 8 but
  // draws no text.
  const std::string styles =
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\";;;\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"0.00;-0.00;\"/>"
      "<numFmt numFmtId=\"166\" formatCode=\"0;-0;;\"/></numFmts>"
      "<fonts count=\"4\"><font><color theme=\"1\"/></font><font><color rgb=\"FFFFFFFF\"/></font>"
      "<font><color theme=\"0\"/></font><font><color indexed=\"9\"/></font></fonts>"
      "<fills count=\"4\"><fill><patternFill patternType=\"none\"/></fill>"
      "<fill><patternFill patternType=\"gray125\"/></fill>"
      "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF1F4E79\"/></patternFill></fill>"
      "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFFFFF\"/></patternFill></fill></fills>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\"/></cellStyleXfs>"
      "<cellXfs count=\"8\">"
      "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\"/>"    // 0: plain
      "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\"/>"    // 1: white on nothing
      "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"3\"/>"    // 2: theme white on white
      "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\"/>"    // 3: white on blue: seen
      "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\"/>"  // 4: ;;;
      "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\"/>"  // 5: numbers shown
      "<xf numFmtId=\"166\" fontId=\"0\" fillId=\"0\"/>"  // 6: text drawn as nothing
      "<xf numFmtId=\"0\" fontId=\"3\" fillId=\"0\"/>"    // 7: palette white
      "</cellXfs></styleSheet>";
  // `A` stands in a cell that is drawn, `Z` only in cells that draw nothing, so `Z` must not turn
  // up in the result.
  const std::string A = "0x1111111111111111111111111111111111111111";
  const std::string Z = "0x9999999999999999999999999999999999999999";
  const auto cell = [](const std::string& ref, int style, const std::string& text) {
    return "<c r=\"" + ref + "\" s=\"" + std::to_string(style) + "\" t=\"inlineStr\"><is><t>" + text +
           "</t></is></c>";
  };
  // Has no t attribute, so the value is treated as a number and meets the number sections of its
  // format, while `cell` makes text that meets the text section.
  const auto number = [](const std::string& ref, int style, const std::string& value) {
    return "<c r=\"" + ref + "\" s=\"" + std::to_string(style) + "\"><v>" + value + "</v></c>";
  };
  const std::string rows = "<row r=\"1\">" + cell("A1", 0, A) + number("B1", 0, "5") + "</row>" +
                           "<row r=\"2\">" + cell("A2", 1, Z) + number("B2", 1, "500") + "</row>" +
                           "<row r=\"3\">" + cell("A3", 2, Z) + number("B3", 7, "500") + "</row>" +
                           "<row r=\"4\">" + cell("A4", 3, "seen") + number("B4", 4, "500") + "</row>" +
                           "<row r=\"5\">" + cell("A5", 4, Z) + number("B5", 5, "7.5") + "</row>" +
                           "<row r=\"6\">" + cell("A6", 6, Z) + number("B6", 6, "8") + "</row>";
  // Zipped by hand because oneSheet() adds no styles member.
  const auto file = archive({
      {"xl/workbook.xml", workbookXml({{"Data", "rId1", ""}})},
      {"xl/_rels/workbook.xml.rels", relsXml({{"rId1", "worksheets/sheet1.xml"}})},
      {"xl/worksheets/sheet1.xml", worksheet(rows)},
      {"xl/styles.xml", styles},
  });
  // A cell that draws nothing becomes an empty string in its place, so rows 2 and 3 remain as two
  // empty cells each. In row 4 the white letters stand on blue and are kept, while 500 is lost to
  // ";;;". In row 5 the same format hides the text, and 7.5 is shown by its positive section.
  EXPECT_EQ(rowsOf(file), (Rows{{A, "5"}, {"", ""}, {"", ""}, {"seen", ""}, {"", "7.5"}, {"", "8"}}));
}

}  // namespace
}  // namespace brisel::core
