/*
 * Checks what text can be read out of stored files: PDFs through PDFText, and these and other
 * kinds through FileText, which goes by the file's name. The files are made on the spot in a
 * temporary directory per test, with PDFs either written byte by byte or built by command-line
 * tools. pdftotext serves as a second reader to compare with. Throughout, nullopt means that no
 * text can be had, while an empty string is a valid result. The tests need a POSIX system with
 * convert, img2pdf, pdftotext and mkfifo on the path.
 */
#include "core/documents/PDFText.h"
#include "core/files/FileText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace brisel::core {
namespace {

namespace fs = std::filesystem;

// Throws when the shell can't be started, is ended by a signal or returns non-zero. This matters
// because a PDF that was never made also reads as nullopt, and the test for scanned pages would
// then pass for the wrong reason.
void run(const std::string& command) {
  const int status = std::system((command + " 2>/dev/null").c_str());
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("fixture command failed: " + command);
}

// A failing command isn't reported; it just gives empty text, which then fails the comparison with
// the words that were read.
std::string output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// A PDF with one page of Helvetica text lines per entry, its cross-reference offsets as written.
std::string textPdf(const std::vector<std::vector<std::string>>& pages) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  // Object numbers are fixed by the order of push_back: 1 catalog, 2 page tree, 3 font, then page
  // i at 4 + 2i and its content at 5 + 2i. Two pages give "4 0 R 6 0 R ". An object added in
  // between would shift them all.
  for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
        "/Contents " +
        std::to_string(5 + 2 * i) + " 0 R >>");
    std::string stream = "BT /F1 12 Tf 72 720 Td 16 TL";
    // The line goes into a PDF string as it is, so it must not hold parentheses or backslashes. T*
    // moves down by the 16 points that TL set.
    for (const auto& line : pages[i]) stream += " (" + line + ") Tj T*";
    stream += " ET";
    objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream +
                      "\nendstream");
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it is the byte position where its number starts.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // The count is one higher than the number of objects because the table opens with the free entry
  // for object 0.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (auto offset : offsets) {
    char entry[24];
    // A cross-reference entry must be exactly 20 bytes, so the space before the line break is
    // needed; with the terminator it fits the buffer of 24.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// Words of a text, so that two readers' line and page layouts compare by what they read.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\f' || c == '\t' || c == '\r') {
      if (!word.empty()) out.push_back(std::move(word));
      // A moved-from string has no promised content, so it is cleared before the next word.
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

class FileTextTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char name[] = "/tmp/brisel-filetext-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary and closes at the end of the statement, so the bytes are on hand
    // when the path is returned.
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  }
  static HFile named(const std::string& name) {
    HFile f;
    f.id = f.stored = "X";
    f.name = name;
    return f;
  }
  fs::path dir;
};

TEST_F(FileTextTest, PdfTextReadsEveryPageAsPdftotextDoes) {
  const auto pdf = write("two.pdf", textPdf({{"Invoice 42", "Total due 1200"}, {"Second page", "Thanks"}}));
  const auto text = PDFText::read(pdf, 400000);
  ASSERT_TRUE(text);
  EXPECT_EQ(words(*text), words(output("pdftotext '" + pdf.string() + "' -")));
  // A limit of 0 still gives an empty string, not nullopt, since the page does have text.
  EXPECT_EQ(PDFText::read(pdf, 0), "");
  EXPECT_EQ(PDFText::read(pdf, 7), "Invoice");
}

TEST_F(FileTextTest, PdfWithoutTextOrNotAPdfGivesNothing) {
  run("convert -size 60x60 xc:white '" + (dir / "white.png").string() + "'");
  run("img2pdf -o '" + (dir / "scan.pdf").string() + "' '" + (dir / "white.png").string() + "'");
  EXPECT_EQ(PDFText::read(dir / "scan.pdf", 100), std::nullopt);
  EXPECT_EQ(PDFText::read(write("fake.pdf", "just some words"), 100), std::nullopt);
  EXPECT_EQ(PDFText::read(write("empty.pdf", ""), 100), std::nullopt);
  EXPECT_EQ(PDFText::read(dir / "missing.pdf", 100), std::nullopt);
}

TEST_F(FileTextTest, TextOfEachKind) {
  const auto pdf = write("a.pdf", textPdf({{"Hello there"}}));
  struct Case {
    std::string name;
    std::string bytes;
    std::int64_t limit;
    std::optional<std::string> text;
  };
  // The limit counts bytes but never splits a character: é takes two, so a limit of 2 leaves only
  // "a". An invalid byte becomes U+FFFD. For RTF the limit applies after the markup is removed,
  // and a file that isn't really RTF is read as plain text.
  const std::vector<Case> cases = {
      {"empty.txt", "", 100, ""},
      {"notes.md", "a\xC3\xA9", 2, "a"},
      {"bad.log",
       "a\xFF"
       "b",
       100,
       "a\xEF\xBF\xBD"
       "b"},
      {"data.csv", "x,y\n1,2\n", 4, "x,y\n"},
      {"main.py", "print(1)\n", 400000, "print(1)\n"},
      {"letter.RTF", "{\\rtf1\\ansi Dear \\b Ann\\b0 ,\\par Bye}", 7, "Dear An"},
      {"broken.rtf", "not rich text", 8, "not rich"},
      {"photo.png", "\x89PNG", 100, std::nullopt},
      {"plan.docx", "PK", 100, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileText::read(named(c.name), write(c.name, c.bytes), c.limit), c.text);
  }
  EXPECT_EQ(FileText::read(named("a.pdf"), pdf, 5), "Hello");
}

TEST_F(FileTextTest, ACopyThatIsMissingOrNotAFileGivesNothing) {
  EXPECT_EQ(FileText::read(named("a.txt"), dir / "gone.txt", 10), std::nullopt);
  fs::create_directory(dir / "folder.txt");
  EXPECT_EQ(FileText::read(named("a.txt"), dir / "folder.txt", 10), std::nullopt);
  run("mkfifo '" + (dir / "pipe.txt").string() + "'");
  // Nothing writes to this pipe, so an ordinary blocking open would hang the test.
  EXPECT_EQ(FileText::read(named("a.txt"), dir / "pipe.txt", 10), std::nullopt);
  // A link is not followed: a copy is always a file of its own.
  const auto secret = write("secret", "outside");
  fs::create_symlink(secret, dir / "link.txt");
  EXPECT_EQ(FileText::read(named("a.txt"), dir / "link.txt", 10), std::nullopt);
}

}  // namespace
}  // namespace brisel::core
