/*
 * Turns a grey picture into text with Tesseract, in one pass or two. recognize makes a correcting
 * pass and, if that text looks like a hexadecimal address, a literal one. Both go through
 * recognizeLines, which picks the engine for the mode, runs it under the deadline and stop token,
 * and hands the positioned lines to RecognizedText for layout. The passes share expired_, which is
 * never reset, so once a limit has struck, later passes return empty text.
 */
#include "core/documents/TextRecognizer.h"

#include "core/documents/RecognizedText.h"
#include "core/text/TextPattern.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace brisel::core {

// ready stays false when loading failed; the slot is kept all the same, so a failed load is not
// tried again.
struct TextRecognizer::Engine {
  tesseract::TessBaseAPI api;
  bool ready = false;
};

namespace {

// Word lists the engine consults while it reads; switched off for a literal pass.
constexpr const char* kWordLists[] = {"load_system_dawg", "load_freq_dawg", "load_unambig_dawg",
                                      "load_bigram_dawg"};

}  // namespace

// Defined here, where Engine is complete, because the unique_ptr members must be able to delete
// it.
TextRecognizer::TextRecognizer() = default;
TextRecognizer::~TextRecognizer() = default;

void TextRecognizer::limit(std::chrono::steady_clock::time_point deadline, std::stop_token stop) {
  deadline_ = deadline;
  stop_ = std::move(stop);
}

bool TextRecognizer::cancelled(void* recognizer, int) {
  auto& self = *static_cast<TextRecognizer*>(recognizer);
  if (self.stop_.stop_requested() || (self.deadline_ && std::chrono::steady_clock::now() >= *self.deadline_))
    self.expired_ = true;
  return self.expired_;
}

bool TextRecognizer::looksLikeAddress(std::string_view text) {
  static const TextPattern pattern("[0Oo][xX][0-9a-fA-FOo]{8,}");
  return pattern.search(text);
}

// The word lists are chosen while Init loads the model, so the two modes can't share one engine.
TextRecognizer::Engine* TextRecognizer::engine(bool correcting) {
  auto& slot = correcting ? correcting_ : literal_;
  if (!slot) {
    slot = std::make_unique<Engine>();
    // The engine's own progress and warnings would go to stderr; they mean nothing to the user.
    std::vector<std::string> names{"debug_file"};
    std::vector<std::string> values{"/dev/null"};
    if (!correcting) {
      for (const char* name : kWordLists) {
        names.emplace_back(name);
        values.emplace_back("0");
      }
    }
    // The LSTM engine is the accurate one; the model comes from the system's tessdata folder.
    slot->ready =
        slot->api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) == 0;
    // Full layout analysis, so that columns and scattered labels come back as pieces of their own.
    if (slot->ready) slot->api.SetPageSegMode(tesseract::PSM_AUTO);
  }
  return slot->ready ? slot.get() : nullptr;
}

std::string TextRecognizer::recognizeLines(const Image& image, bool correcting) {
  // SetImage is told to expect height rows of width bytes without padding, so the buffer must
  // match exactly. The product is taken in size_t to keep it out of int range.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    return {};
  }
  Engine* e = engine(correcting);
  if (e == nullptr) return {};
  auto& api = e->api;
  if (cancelled(this, 0)) return {};
  api.SetImage(image.pixels.data(), image.width, image.height, 1, image.width);
  if (image.dpi > 0) api.SetSourceResolution(image.dpi);
  tesseract::ETEXT_DESC monitor;
  monitor.cancel = &TextRecognizer::cancelled;
  monitor.cancel_this = this;
  if (deadline_) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*deadline_ - std::chrono::steady_clock::now());
    // A deadline that has just passed gives 1 ms rather than a negative time, and a distant one,
    // such as 40 days (3456000000 ms), is cut to INT32_MAX.
    monitor.set_deadline_msecs(static_cast<std::int32_t>(std::clamp<std::int64_t>(left.count(), 1, INT32_MAX)));
  }
  const bool bounded = deadline_ || stop_.stop_possible();
  const int failed = api.Recognize(bounded ? &monitor : nullptr);
  // The engine can stop on its own deadline without cancelled having noted it.
  if (deadline_ && monitor.deadline_exceeded()) expired_ = true;
  if (failed != 0 || expired_) {
    api.Clear();
    return {};
  }

  std::vector<RecognizedText::Piece> pieces;
  const double w = image.width;
  const double h = image.height;
  const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (it) {
    constexpr auto level = tesseract::RIL_TEXTLINE;
    do {
      // In a do-while, continue goes to the Next test, so a skipped line still advances the
      // iterator.
      if (it->Empty(level)) continue;
      const std::unique_ptr<char[]> utf8(it->GetUTF8Text(level));
      if (!utf8) continue;
      std::string text = text::trimmed(utf8.get());
      if (text.empty()) continue;
      // Pixels become fractions of the picture: with h = 1000, top 100 and bottom 150 give a
      // bottom edge of 0.85 and a height of 0.05.
      int left = 0, top = 0, right = 0, bottom = 0;
      if (!it->BoundingBox(level, &left, &top, &right, &bottom)) continue;
      // The engine counts rows from the top; pieces count from the bottom.
      pieces.push_back(
          {{left / w, (h - bottom) / h, (right - left) / w, (bottom - top) / h}, std::move(text)});
    } while (it->Next(level));
  }
  // Drops the picture and its results but keeps the loaded model for the next pass.
  api.Clear();
  return RecognizedText::lines(std::move(pieces));
}

std::string TextRecognizer::recognize(const Image& image) {
  std::string text = recognizeLines(image, true);
  if (looksLikeAddress(text)) return recognizeLines(image, false);
  return text;
}

}  // namespace brisel::core
