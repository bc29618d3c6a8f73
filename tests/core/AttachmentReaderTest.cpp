#include "core/documents/AttachmentReader.h"
#include "core/text/TextPattern.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

// Every fixture is made here, in a temporary folder, with Debian's tools (ImageMagick, img2pdf,
// qpdf, iconv, openpyxl) or written out byte by byte; pdftotext, tesseract and unrtf serve as
// references. Text recognition is slow, so the pictures are few and small.

namespace brisel::core {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAddress = "0xAb5801a7D398351b8bE11C439e05C5B3259aeC9B";
// The same address with its zeros printed as the letter O, as a careless copy shows it.
constexpr const char* kAddressWithOs = "OxAb58O1a7D398351b8bE11C439eO5C5B3259aeC9B";

// The text with every letter O read as the digit zero.
std::string withZeros(std::string text) {
  std::replace(text.begin(), text.end(), 'O', '0');
  return text;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

void run(const std::string& command) {
  const int status = std::system((command + " 2>/dev/null").c_str());
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("fixture command failed: " + command);
  }
}

std::string output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// A PDF with one page of text lines per entry (Helvetica, top down), offsets computed as written.
std::string textPdf(const std::vector<std::vector<std::string>>& pages) {
  std::vector<std::string> objects;
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
        "/Contents " +
        std::to_string(5 + 2 * i) + " 0 R >>");
    std::string stream = "BT /F1 12 Tf 72 720 Td 16 TL";
    for (const auto& line : pages[i]) stream += " (" + line + ") Tj T*";
    stream += " ET";
    objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream +
                      "\nendstream");
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  const std::size_t count = objects.size() + 1;  // with the free entry of object 0
  pdf += "xref\n0 " + std::to_string(count) + "\n0000000000 65535 f \n";
  for (auto offset : offsets) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(count) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string bigEndian(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

// The signature and header chunk of an 8-bit grey PNG of the given size, without any pixel data.
std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  const std::string chunk = "IHDR" + bigEndian(width) + bigEndian(height) + std::string("\x08\0\0\0\0", 5);
  return std::string("\x89PNG\r\n\x1a\n") + bigEndian(13) + chunk + bigEndian(crc32(chunk)) + bigEndian(0) +
         "IEND" + bigEndian(crc32("IEND"));
}

class AttachmentReaderFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("brisel-reader-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
    makeFixtures();
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  static fs::path at(const std::string& name) { return dir_ / name; }
  // What a file holds, with time enough on a slow or busy machine (a sanitized build, a full
  // suite side by side): the ten-second bound of a read is tested on its own.
  static Attachment readAll(const fs::path& file, const std::string& locale = {}) {
    return AttachmentReader::readNow(file, locale, {}, {.wallTime = std::chrono::minutes(5)});
  }
  static void write(const std::string& name, const std::string& bytes) {
    std::ofstream(at(name), std::ios::binary) << bytes;
  }
  // A white picture with black lines of text, as a screenshot of them would be.
  static void textImage(const std::string& name, const std::string& text, int width = 900) {
    run("convert -size " + std::to_string(width) +
        "x80 xc:white -font DejaVu-Sans -pointsize 26 -fill black "
        "-annotate +12+50 '" +
        text + "' " + quoted(at(name)));
  }

  static void makeFixtures() {
    // Plain text of every kind.
    write("notes.txt", "Lunch with Ann on Friday.\nBring the receipts.\n");
    write("notes.md", std::string(2000, 'a') + "\n" + std::string(7000, 'b') + "\n" + "tail\n");
    write("payees.csv", std::string("address,amount\n") + kAddress + ",25\n");
    std::string rows = "address,amount\n";
    for (int i = 0; i < 400; ++i) rows += std::string(kAddress) + "," + std::to_string(i + 1) + "\n";
    write("long.csv", rows);
    write("no-extension", std::string("Pay list\n") + kAddress + ", 10\n");
    write("binary.txt", std::string("abc\0def", 7));
    std::string garbled;
    for (int i = 0; i < 50; ++i) garbled += "ok \xFF\xFE ";
    write("garbled.txt", garbled);
    write("caf\xC3\xA9-utf8.txt", "Caf\xC3\xA9 cr\xC3\xA8me\n");
    // Windows-1252 with a few accents in a longer text: the core reader keeps a sample (few bytes
    // are not UTF-8), and the whole file is then read in the legacy encoding.
    write("legacy.txt", "Caf\xE9 cr\xE8me \x97 na\xEFve\n" + std::string(600, 'x') + "\n");
    run("printf 'Caf\\303\\251 cr\\303\\250me \\303\\240 la carte\\n' | iconv -f UTF-8 -t WINDOWS-1252 > " +
        quoted(at("legacy-short.txt")));
    run("printf 'Plain text\\n' | iconv -f UTF-8 -t UTF-16 > " + quoted(at("utf16.txt")));
    // 5 MB of text: above the whole-text cap, so only the core reader's sample stays.
    std::string big;
    big.reserve(5'000'100);
    while (big.size() < 5'000'000) big += "0123456789 abcdefghij klmnopqrst uvwxyz\n";
    write("big.txt", big);

    // Exactly the file cap, and one byte above it.
    std::string edge(AttachmentReader::maxFileBytes, 'a');
    for (std::size_t i = 99; i < edge.size(); i += 100) edge[i] = '\n';
    write("edge.txt", edge);
    edge += 'a';
    write("over.txt", edge);
    run("truncate -s " + std::to_string(AttachmentReader::maxFileBytes + 1) + " " + quoted(at("over.pdf")));

    // Rich text.
    write("letter.rtf",
          std::string(
              "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Helvetica;}}\\f0 Dear Ann,\\par Please pay:\\par ") +
              kAddress + ", 25\\par}");
    write("fake.rtf", "{\\notrtf plain words}");

    // Workbooks.
    write("workbooks.py",
          "import openpyxl\n"
          "d = '" +
              dir_.string() +
              "'\n"
              "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Payees'\n"
              "ws.append(['address', 'amount'])\n"
              "ws.append(['" +
              kAddress +
              "', 25])\n"
              "for i in range(10): ws.append(['row %d' % i, i])\n"
              "wb.save(d + '/one.xlsx')\n"
              "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Big'\n"
              "for i in range(5001): ws.append([i])\n"
              "wb.create_sheet('Empty')\n"
              "wb.create_sheet('Small').append(['x', 'y'])\n"
              "wb.save(d + '/three.xlsx')\n"
              "wb = openpyxl.Workbook(); wb.active.title = 'Blank'; wb.save(d + '/blank.xlsx')\n"
              // A workbook whose one sheet inflates past the archive reader's cap on a member's size.
              "import zipfile\n"
              "main = 'xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"'\n"
              "rel = 'xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"'\n"
              "with zipfile.ZipFile(d + '/bomb.xlsx', 'w', zipfile.ZIP_DEFLATED) as z:\n"
              "  z.writestr('xl/workbook.xml', '<workbook %s %s><sheets><sheet name=\"S\" sheetId=\"1\" "
              "r:id=\"rId1\"/>'\n"
              "             '</sheets></workbook>' % (main, rel))\n"
              "  z.writestr('xl/_rels/workbook.xml.rels', '<Relationships "
              "xmlns=\"http://schemas.openxmlformats.org/package/'\n"
              "             '2006/relationships\"><Relationship Id=\"rId1\" Type=\"worksheet\" '\n"
              "             'Target=\"worksheets/sheet1.xml\"/></Relationships>')\n"
              "  z.writestr('xl/worksheets/sheet1.xml', '<worksheet %s><sheetData><row><c "
              "t=\"inlineStr\"><is><t>x</t>'\n"
              "             '</is></c></row>%s</sheetData></worksheet>' % (main, ' ' * (65 << 20)))\n");
    run("/usr/bin/python3 " + quoted(at("workbooks.py")));
    write("broken.xlsx", "PK\x03\x04 not really a workbook");

    // PDFs with a text layer, scanned PDFs, and the ones that can't be read.
    write("one-page.pdf", textPdf({{"Invoice 42", std::string(kAddress) + ", 25"}}));
    write("two-pages.pdf", textPdf({{"First page"}, {"Second page"}}));
    textImage("hello.png", "Hello there", 400);
    run("convert -size 400x80 xc:white " + quoted(at("white.png")));
    textImage("address.png", std::string("Pay ") + kAddressWithOs);
    run("img2pdf --imgsize 200dpi -o " + quoted(at("scan.pdf")) + " " + quoted(at("address.png")));
    run("img2pdf --imgsize 200dpi -o " + quoted(at("blank-scan.pdf")) + " " + quoted(at("white.png")));
    std::string tenPages;
    for (int i = 0; i < 10; ++i) tenPages += " " + quoted(at("hello.png"));
    run("img2pdf --imgsize 200dpi -o " + quoted(at("ten-scans.pdf")) + tenPages);
    std::string sixPages;
    for (int i = 0; i < 6; ++i) sixPages += " " + quoted(at("white.png"));
    run("img2pdf --imgsize 200dpi -o " + quoted(at("six-blank.pdf")) + sixPages);
    std::string eightPages;
    for (int i = 0; i < 8; ++i) eightPages += " " + quoted(at("white.png"));
    run("img2pdf --imgsize 200dpi -o " + quoted(at("eight-blank.pdf")) + eightPages);
    run("qpdf --empty " + quoted(at("empty.pdf")));
    run("qpdf --encrypt secret owner 256 -- " + quoted(at("one-page.pdf")) + " " + quoted(at("locked.pdf")));
    write("broken.pdf", "%PDF-1.4\nthis is not a document");
    // A FIFO has no size, and opening it to read would wait for a writer that never comes.
    run("mkfifo " + quoted(at("pipe.pdf")));

    // Pictures.
    run("cp " + quoted(at("white.png")) + " " + quoted(at("blank.png")));
    write("broken.png", "\x89PNG\r\n\x1a\n not a picture");
    write("not-a-picture.heic", "nothing here");
  }

  static fs::path dir_;
};

fs::path AttachmentReaderFiles::dir_;

// What a read gives for each kind of file and each way a read can fail.
TEST_F(AttachmentReaderFiles, EveryKindAndEveryFailureEndsInADetailLine) {
  struct Case {
    std::string file;
    std::optional<std::string> detail;
    bool text;  // a text is present
    bool truncated;
    std::optional<std::size_t> recipients;  // none: not parsed
    std::string contains = {};              // a piece of the text, when there is one
    std::optional<std::string> cutNote = std::nullopt;
  };
  const std::vector<Case> cases{
      // Plain text.
      {"notes.txt", std::nullopt, true, false, 0, "Bring the receipts."},
      {"notes.md", std::nullopt, true, true, 0, "aaaa", "the first 1 of 4 lines"},
      {"payees.csv", "table", true, false, 1, kAddress},
      {"long.csv", "table", true, true, 400, "address,amount", "the first 173 of 402 rows"},
      {"no-extension", std::nullopt, true, false, 1, "Pay list"},
      {"binary.txt", std::nullopt, false, false, std::nullopt},
      {"garbled.txt", std::nullopt, false, false, std::nullopt},
      {"legacy.txt", std::nullopt, true, false, 0, "Caf\xC3\xA9 cr\xC3\xA8me \xE2\x80\x94 na\xC3\xAFve"},
      // Too many bytes that are not UTF-8 for the core reader's sample: no legacy guess either.
      {"legacy-short.txt", std::nullopt, false, false, std::nullopt},
      {"utf16.txt", std::nullopt, true, false, 0, "Plain text"},
      {"big.txt", std::nullopt, true, true, std::nullopt, "0123456789"},
      // The file cap: exactly 40 MiB is read (its core sample), one byte more is not.
      {"edge.txt", std::nullopt, true, true, std::nullopt, "aaaa"},
      {"over.txt", "too big to read here", false, false, std::nullopt},
      {"over.pdf", "too big to read here", false, false, std::nullopt},
      // Rich text; a file that is not RTF is read as text, markup and all.
      {"letter.rtf", "rich text", true, false, 1, "Dear Ann,\nPlease pay:"},
      {"fake.rtf", std::nullopt, true, false, std::nullopt, "{\\notrtf plain words}"},
      // Workbooks.
      {"one.xlsx", "spreadsheet, 12 rows", true, false, 1, "address,amount\n"},
      {"three.xlsx", "spreadsheet, 3 sheets, first 5,000 rows of each", true, true, 0, "Sheet Big:\n0\n1\n"},
      {"blank.xlsx", "spreadsheet, 0 rows", true, false, 0},
      {"broken.xlsx", "spreadsheet Brisel couldn't open", false, false, std::nullopt},
      // The member that inflates past 64 MiB is never inflated: its sheet is left out.
      {"bomb.xlsx", "spreadsheet, 0 sheets, 0 rows", true, false, 0},
      // PDFs.
      {"one-page.pdf", "PDF, 1 page", true, false, 1, std::string("Invoice 42\n") + kAddress + ", 25"},
      {"two-pages.pdf", "PDF, 2 pages", true, false, 0, "Page 1\nFirst page\n\nPage 2\nSecond page"},
      {"scan.pdf", "PDF, 1 page, scanned, read on this device, addresses may be misread", true, false,
       std::nullopt, "Pay"},
      {"ten-scans.pdf", "PDF, 10 pages, scanned, first 6 pages read on this device", true, false,
       std::nullopt, "Page 6\nHello there"},
      {"blank-scan.pdf", "PDF, 1 page, scanned, no text found", false, false, std::nullopt},
      {"six-blank.pdf", "PDF, 6 pages, scanned, no text found", false, false, std::nullopt},
      {"eight-blank.pdf", "PDF, 8 pages, scanned, no text found in the first 6 pages", false, false,
       std::nullopt},
      {"empty.pdf", "PDF, 0 pages, no text found", false, false, std::nullopt},
      {"locked.pdf", "locked PDF", false, false, std::nullopt},
      {"broken.pdf", "PDF Brisel couldn't open", false, false, std::nullopt},
      {"pipe.pdf", "PDF Brisel couldn't open", false, false, std::nullopt},
      // Pictures.
      {"address.png", "image, text read on this device, addresses may be misread", true, false, std::nullopt,
       "Pay"},
      {"blank.png", "image, no text found", false, false, std::nullopt},
      {"broken.png", "image, no text found", false, false, std::nullopt},
      {"not-a-picture.heic", "image, no text found", false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Attachment a = readAll(at(c.file), "en_US");
    EXPECT_EQ(a.name, c.file);
    EXPECT_EQ(a.source, "Device");
    EXPECT_FALSE(a.restored);
    EXPECT_EQ(a.detail, c.detail);
    EXPECT_EQ(a.text.has_value(), c.text);
    EXPECT_EQ(a.truncated, c.truncated);
    EXPECT_EQ(a.recipients ? std::optional<std::size_t>(a.recipients->size()) : std::nullopt, c.recipients);
    if (a.text && !c.contains.empty()) {
      EXPECT_NE(a.text->find(c.contains), std::string::npos) << *a.text;
    }
    if (c.cutNote) {
      EXPECT_EQ(a.cutNote, c.cutNote);
    }
    if (a.text) {
      EXPECT_LE(a.text->size(), 4 * AttachmentReader::textBudget);
    }
  }
}

TEST_F(AttachmentReaderFiles, ScannedPagesAreHeadedAndOnlyTheFirstSixRead) {
  const Attachment a = readAll(at("ten-scans.pdf"));
  ASSERT_TRUE(a.text);
  for (int page = 1; page <= 6; ++page) {
    EXPECT_NE(a.text->find("Page " + std::to_string(page) + "\nHello there"), std::string::npos) << *a.text;
  }
  EXPECT_EQ(a.text->find("Page 7"), std::string::npos);
  EXPECT_TRUE(a.readFromPicture());
  EXPECT_EQ(a.recipients, std::nullopt);
}

// A picture of an address whose zeros print as "O": the address is found, read a second time
// without language correction, and flagged as possibly misread. Tesseract itself reads the same.
TEST_F(AttachmentReaderFiles, RecognisesAnAddressInAPicture) {
  const Attachment a = readAll(at("address.png"));
  ASSERT_TRUE(a.text);
  // The engine may read each "O" as a zero or keep it: either way the address is there.
  EXPECT_NE(withZeros(*a.text).find(kAddress), std::string::npos) << *a.text;
  EXPECT_TRUE(TextRecognizer::looksLikeAddress(*a.text));
  EXPECT_TRUE(a.readFromPicture());
  EXPECT_EQ(a.kind, Attachment::Kind::chart);
  EXPECT_EQ(a.recipients, std::nullopt);
  EXPECT_EQ(a.chipLine(), a.size + ", image, text read on this device, addresses may be misread");

  const std::string reference = output("tesseract " + quoted(at("address.png")) + " -");
  EXPECT_NE(withZeros(reference).find(kAddress), std::string::npos) << reference;
}

TEST_F(AttachmentReaderFiles, ReadsAPdfTextLayerAsPdftotextDoes) {
  const Attachment a = readAll(at("one-page.pdf"));
  ASSERT_TRUE(a.text);
  const std::string reference = output("pdftotext " + quoted(at("one-page.pdf")) + " -");
  EXPECT_EQ(*a.text, text::trimmed(reference));
  ASSERT_TRUE(a.recipients);
  ASSERT_EQ(a.recipients->size(), 1u);
  EXPECT_EQ((*a.recipients)[0].address, kAddress);
  EXPECT_EQ((*a.recipients)[0].amount, "25");
  EXPECT_FALSE(a.readFromPicture());
}

// A JPEG whose pixels lie on their side, with an EXIF orientation that turns them upright.
TEST_F(AttachmentReaderFiles, TurnsAPictureAsItsOrientationSays) {
  run("convert " + quoted(at("hello.png")) + " -rotate 270 " + quoted(at("sideways.jpg")));
  std::ifstream in(at("sideways.jpg"), std::ios::binary);
  std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(jpeg.size(), 2u);
  // An APP1 segment right after the start marker: big-endian TIFF, one IFD entry, orientation 6.
  const std::string exif =
      std::string("Exif\0\0MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 32);
  const std::string segment =
      std::string("\xFF\xE1") + static_cast<char>(0) + static_cast<char>(exif.size() + 2) + exif;
  const auto turned = jpeg.substr(0, 2) + segment + jpeg.substr(2);

  const auto image = AttachmentReader::upright(turned);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 400);
  EXPECT_EQ(image->height, 80);
  const auto plain = AttachmentReader::upright(jpeg);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->width, 80);
  EXPECT_EQ(TextRecognizer().recognize(*image), "Hello there");
}

TEST_F(AttachmentReaderFiles, PicturesAreReducedAndBoundedBeforeRecognition) {
  run("convert -size 4000x200 xc:white " + quoted(at("wide.png")));
  std::ifstream in(at("wide.png"), std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto image = AttachmentReader::upright(png);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, AttachmentReader::maxPictureSide);
  EXPECT_EQ(image->height, 150);

  // A PNG that claims 20000 x 20000 pixels is not decoded at all.
  const std::string huge = pngHeaderOnly(20000, 20000);
  write("huge.png", huge);
  EXPECT_EQ(AttachmentReader::upright(huge), std::nullopt);
  EXPECT_EQ(readAll(at("huge.png")).detail, "image, no text found");
}

TEST(AttachmentReader, PageBitmapSizes) {
  struct Case {
    const char* name;
    double width, height;
    std::optional<std::pair<int, int>> pixels;
  };
  const std::vector<Case> cases{
      {"US letter: 2000 pixels wide", 612, 792, std::pair{2000, 2588}},
      {"a small page: at most 4 pixels a point", 100, 200, std::pair{400, 800}},
      {"zero width", 0, 792, std::nullopt},
      {"negative height", 612, -1, std::nullopt},
      {"not a number", std::nan(""), 792, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto size = AttachmentReader::pageBitmapSize(c.width, c.height);
    EXPECT_EQ(size ? std::optional(std::pair{size->width, size->height}) : std::nullopt, c.pixels) << c.name;
  }
  // A receipt 100 points wide and 14400 tall would be 400 x 57600 pixels at 4 a point: it is drawn
  // smaller, in its own proportions, within the pixel cap.
  const auto tall = AttachmentReader::pageBitmapSize(100, 14400);
  ASSERT_TRUE(tall);
  EXPECT_LE(static_cast<std::int64_t>(tall->width) * tall->height, AttachmentReader::maxPagePixels);
  EXPECT_GT(static_cast<std::int64_t>(tall->width) * tall->height,
            AttachmentReader::maxPagePixels * 99 / 100);
  EXPECT_NEAR(static_cast<double>(tall->height) / tall->width, 144.0, 1.0);
  EXPECT_LT(tall->scale, 4.0);
  // A page too thin to give a whole pixel once reduced is not drawn.
  EXPECT_EQ(AttachmentReader::pageBitmapSize(1e-6, 1e12), std::nullopt);
}

TEST(AttachmentReader, DecodesTextAsItsBytesSay) {
  struct Case {
    const char* name;
    std::string bytes;
    bool allowLegacy;
    std::optional<std::string> text;
  };
  const std::vector<Case> cases{
      {"UTF-8", "caf\xC3\xA9", false, "caf\xC3\xA9"},
      {"UTF-8 mark dropped", "\xEF\xBB\xBFhi", false, "hi"},
      {"UTF-16 little-endian", std::string("\xFF\xFEh\0i\0", 6), false, "hi"},
      {"UTF-16 big-endian", std::string("\xFE\xFF\0h\0i", 6), false, "hi"},
      {"UTF-16 odd length", std::string("\xFF\xFEh\0i", 5), false, std::nullopt},
      {"a zero byte", std::string("a\0b", 3), true, std::nullopt},
      {"Windows-1252 refused without legacy", "caf\xE9 \x80", false, std::nullopt},
      {"Windows-1252", "caf\xE9 \x80", true, "caf\xC3\xA9 \xE2\x82\xAC"},
      {"Latin-1 when not Windows-1252", "a\x81z", true, "a\xC2\x81z"},
      {"empty", "", false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AttachmentReader::decodeText(c.bytes, c.allowLegacy), c.text) << c.name;
}

TEST(AttachmentReader, FillsAPicturesRecord) {
  Attachment empty("a.png", std::nullopt, "1 KB", "Device");
  AttachmentReader::fill(empty, "");
  EXPECT_EQ(empty.detail, "image, no text found");
  EXPECT_EQ(empty.text, std::nullopt);
  EXPECT_FALSE(empty.readFromPicture());
  EXPECT_EQ(empty.recipients, std::nullopt);

  Attachment text("a.png", std::nullopt, "1 KB", "Device");
  AttachmentReader::fill(text, "Total 12");
  EXPECT_EQ(text.detail, "image, text read on this device");
  EXPECT_EQ(text.text, "Total 12");
  EXPECT_TRUE(text.readFromPicture());

  Attachment address("a.png", std::nullopt, "1 KB", "Device");
  AttachmentReader::fill(address, std::string(9000, 'x') + "\n0xO1234567z");
  EXPECT_EQ(address.detail, "image, text read on this device, addresses may be misread");
  EXPECT_TRUE(address.truncated);
  EXPECT_EQ(address.cutNote, "the first 8000 characters");
  EXPECT_EQ(address.recipients, std::nullopt);
}

TEST(AttachmentReader, TheAddressPattern) {
  struct Case {
    const char* text;
    bool address;
  };
  const std::vector<Case> cases{
      {"0x12345678", true},  {"Ox1234abcd", true},  {"pay ox12345678 now", true},
      {"0X1234ABCD", true},  {"0xOoOoOoOo", true},  {"0x1234567", false},
      {"0x1234567g", false}, {"1x12345678", false}, {"no address here", false},
  };
  for (const auto& c : cases) EXPECT_EQ(TextRecognizer::looksLikeAddress(c.text), c.address) << c.text;
}

TEST(AttachmentReader, ChipLines) {
  Attachment fresh("payees.csv", std::nullopt, "2 KB", "Device");
  EXPECT_EQ(fresh.chipLine(), "2 KB");
  fresh.detail = "table";
  EXPECT_EQ(fresh.chipLine(), "2 KB, table");
  fresh.size = "";
  EXPECT_EQ(fresh.chipLine(), "table");
  fresh.restored = true;
  EXPECT_EQ(fresh.chipLine(), "Not loaded. Attach it again to ask about it");
}

// Every file is read within its budget, recognition included: a read whose time is up ends with a
// detail that says so and no text, rather than a part of the document.
TEST_F(AttachmentReaderFiles, AReadWhoseTimeIsUpSaysSo) {
  const AttachmentReader::ReadBudget none{.wallTime = std::chrono::milliseconds(0)};
  const auto scans = AttachmentReader::readNow(at("ten-scans.pdf"), {}, {}, none);
  EXPECT_EQ(scans.detail, AttachmentReader::pdfTooSlowText);
  EXPECT_EQ(scans.text, std::nullopt);
  const auto picture = AttachmentReader::readNow(at("address.png"), {}, {}, none);
  EXPECT_EQ(picture.detail, AttachmentReader::imageTooSlowText);
  EXPECT_EQ(picture.text, std::nullopt);
  // Files that are not drawn or recognised are bounded by their size alone.
  EXPECT_EQ(AttachmentReader::readNow(at("notes.txt"), {}, {}, none).text,
            "Lunch with Ann on Friday.\nBring the receipts.\n");
  EXPECT_EQ(AttachmentReader::ReadBudget{}.wallTime, std::chrono::seconds(10));
}

// A recogniser past its deadline, or whose stop was requested, reads nothing and says it ran out.
TEST(TextRecognizerLimit, APassPastItsDeadlineOrStoppedReadsNothing) {
  TextRecognizer::Image image{64, 32, 0, std::vector<std::uint8_t>(64 * 32, 255)};
  TextRecognizer open;
  EXPECT_FALSE(open.expired());
  TextRecognizer late;
  late.limit(std::chrono::steady_clock::now() - std::chrono::milliseconds(1));
  EXPECT_EQ(late.recognize(image), "");
  EXPECT_TRUE(late.expired());
  std::stop_source stop;
  stop.request_stop();
  TextRecognizer stopped;
  stopped.limit(std::chrono::steady_clock::now() + std::chrono::hours(1), stop.get_token());
  EXPECT_EQ(stopped.recognize(image), "");
  EXPECT_TRUE(stopped.expired());
}

TEST_F(AttachmentReaderFiles, ReadsInTheBackground) {
  platform::TaskGroup tasks;
  auto pending = AttachmentReader::read(tasks, at("notes.txt"));
  const Attachment a = pending.get();
  EXPECT_EQ(a.text, "Lunch with Ann on Friday.\nBring the receipts.\n");
}

}  // namespace
}  // namespace brisel::core

namespace brisel::core {
namespace {

// Text that a PDF draws where nobody sees it (the invisible text mode, white on white, under an
// opaque box, too small or off the page) is no payee row and is left out of the text; the same
// address drawn visibly elsewhere stays.
TEST_F(AttachmentReaderFiles, AddressesAPdfDrawsInvisiblyAreLeftOut) {
  const std::string E = "0x9999999999999999999999999999999999999999";
  const std::string F = "0x8888888888888888888888888888888888888888";
  const std::string G = "0x7777777777777777777777777777777777777777";
  const std::string H = "0x6666666666666666666666666666666666666666";
  const std::string J = "0x5555555555555555555555555555555555555555";
  // Each line is one text-showing operation of the page; the operators around it change how it is
  // drawn.
  write("hidden.pdf", textPdf({{"Payees", std::string(kAddress) + ", 25",
                                ") Tj 3 Tr (" + E + ", 500) Tj 0 Tr (",             // invisible mode
                                ") Tj 1 g (" + F + ", 500) Tj 0 g (",               // white on white
                                ") Tj /F1 0.5 Tf (" + G + ", 500) Tj /F1 12 Tf (",  // half a point high
                                ") Tj ET 0 0 0 rg BT /F1 12 Tf 9000 9000 Td (" + H +
                                    ", 500) Tj ET BT /F1 12 Tf 72 600 Td (",  // off the page
                                "Thanks"}}));
  // A white box painted over the third line, after its text.
  write("covered.pdf", textPdf({{"Payees", std::string(kAddress) + ", 25", J + ", 500",
                                 ") Tj ET 1 g 60 684 420 14 re f 0 g BT /F1 12 Tf 72 600 Td (", "Thanks"}}));
  for (const char* name : {"hidden.pdf", "covered.pdf"}) {
    SCOPED_TRACE(name);
    const Attachment a = readAll(at(name));
    ASSERT_TRUE(a.text);
    ASSERT_TRUE(a.recipients);
    ASSERT_EQ(a.recipients->size(), 1u) << *a.text;
    EXPECT_EQ((*a.recipients)[0].address, kAddress);
    for (const auto& hidden : {E, F, G, H, J}) EXPECT_EQ(a.text->find(hidden), std::string::npos) << *a.text;
  }
}

}  // namespace
}  // namespace brisel::core
