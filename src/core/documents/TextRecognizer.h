#pragma once

// Reads the text in a picture on this computer, with the Tesseract engine and its English model.
// Each recogniser loads the engine the first time a pass needs it and keeps it for its own lifetime,
// so that the pages of one document share one engine; separate recognisers may run on separate
// threads at once. Nothing here throws: an engine that can't be loaded or fails reads no text.

#include <cstdint>
#include <memory>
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

 private:
  struct Engine;
  Engine* engine(bool correcting);

  std::unique_ptr<Engine> correcting_;
  std::unique_ptr<Engine> literal_;
};

}  // namespace brisel::core
