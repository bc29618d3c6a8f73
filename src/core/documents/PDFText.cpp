#include "core/documents/PDFText.h"

#include "core/text/Graphemes.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>

namespace brisel::core {

namespace {

std::optional<std::string> readWhole(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > PDFText::maxFileBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  if (static_cast<std::uintmax_t>(in.gcount()) != size) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> PDFText::read(const std::filesystem::path& file, std::int64_t limit) {
  static std::once_flag quiet;
  // The library reports damaged files on stderr; here a damaged file is simply one without text.
  std::call_once(quiet, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
  const auto bytes = readWhole(file);
  if (!bytes || bytes->empty()) return std::nullopt;
  const std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes->data(), static_cast<int>(bytes->size())));
  if (!document || document->is_locked()) return std::nullopt;
  std::string text;
  const int pages = std::max(document->pages(), 0);
  for (int i = 0; i < pages; ++i) {
    const std::unique_ptr<poppler::page> page(document->create_page(i));
    if (!page) continue;
    const auto utf8 = page->text().to_utf8();
    std::string_view pageText(utf8.data(), utf8.size());
    // The library ends a page's text with a form feed, also when the page has no text at all.
    while (!pageText.empty() && pageText.back() == '\f') pageText.remove_suffix(1);
    if (pageText.empty()) continue;
    // Pages are joined as a form feed between them, as the library's own text output does.
    if (!text.empty()) text += '\f';
    text.append(pageText);
  }
  if (text.empty()) return std::nullopt;
  return graphemePrefix(text, static_cast<std::size_t>(std::max<std::int64_t>(limit, 0)));
}

}  // namespace brisel::core
