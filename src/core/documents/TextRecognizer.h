#pragma once

// Reads the text in a picture on this computer, with the Tesseract engine and its English model.
// Each recogniser loads the engine the first time a pass needs it and keeps it for its own lifetime,
// so that the pages of one document share one engine; separate recognisers may run on separate
// threads at once. Nothing here throws: an engine that can't be loaded or fails reads no text.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::core {

class TextRecognizer {
 public:
  // An 8-bit grey picture, rows from the top, `width` bytes a row.
  struct Image {
    int width = 0;
    int height = 0;
    int dpi = 0;  // pixels per inch when known (a rendered page), else 0
    std::vector<std::uint8_t> pixels;
  };

  TextRecognizer();
  ~TextRecognizer();
  TextRecognizer(const TextRecognizer&) = delete;
  TextRecognizer& operator=(const TextRecognizer&) = delete;

  // Whether `text` holds something shaped like a hexadecimal address, allowing "O" and "o" where a
  // zero was misread: "[0Oo][xX][0-9a-fA-FOo]{8,}" anywhere, case-sensitive.
  static bool looksLikeAddress(std::string_view text);

  // The text of one pass over `image`, laid out by RecognizedText::lines. With `correcting` off the
  // engine reads without its word lists, so that a run of hexadecimal digits is not bent towards
  // English words. Empty when nothing was read or the engine failed.
  std::string recognizeLines(const Image& image, bool correcting);

  // A correcting pass; when its text looks like an address, the same picture is read again without
  // correction and that reading is the result. Nothing in the text is replaced.
  std::string recognize(const Image& image);

  // Bounds every later pass: one still running at `deadline`, or when `stop` is requested, ends there
  // and reads as nothing, and expired() is true from then on.
  void limit(std::chrono::steady_clock::time_point deadline, std::stop_token stop = {});
  bool expired() const { return expired_; }

 private:
  struct Engine;
  Engine* engine(bool correcting);

  // Asked by the engine between words: whether to end the pass.
  static bool cancelled(void* recognizer, int words);

  std::unique_ptr<Engine> correcting_;
  std::unique_ptr<Engine> literal_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  std::stop_token stop_;
  bool expired_ = false;
};

}  // namespace brisel::core
