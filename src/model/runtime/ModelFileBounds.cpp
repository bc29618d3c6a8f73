/*
 * Reads a model folder's JSON in guarded steps: the bytes come in under a size ceiling, a flat
 * scan then bounds their nesting, and only after that does the recursive parser see them. File
 * errors become RuntimeErrors that name the file without its folder.
 */
#include "model/runtime/ModelFileBounds.h"

#include "model/runtime/RuntimeError.h"
#include "platform/AtomicFile.h"

#include <charconv>

namespace brisel::runtime {

namespace {

// 24 characters hold the 20 digits of the largest 64-bit value, so the conversion cannot run out
// of room.
std::string decimal(std::uintmax_t value) {
  char text[24];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace

bool nestsDeeperThan(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (inString) {
      // Skips the escaped character too, so that \" does not end the string.
      if (ch == '\\')
        ++i;
      else if (ch == '"')
        inString = false;
    } else if (ch == '"') {
      inString = true;
    } else if (ch == '{' || ch == '[') {
      // With maxDepth 2, "[[[" returns true at the third bracket, the rest unread.
      if (++depth > maxDepth) return true;
    } else if (ch == '}' || ch == ']') {
      --depth;
    }
  }
  return false;
}

std::optional<std::string> readModelFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
  const std::string name = file.filename().string();
  try {
    return platform::readOwnFile(file, maxBytes);
  } catch (const platform::FileError& e) {
    switch (e.kind()) {
      case platform::FileError::Kind::notRegular:
        throw RuntimeError("The model file " + name + " is not a regular file.");
      case platform::FileError::Kind::tooLarge:
        // Whole MiB, rounded down: 16 << 20 bytes reads as 16.
        throw RuntimeError("The model file " + name + " is larger than the " + decimal(maxBytes >> 20) +
                           " MiB that a model's " + name + " may take.");
      case platform::FileError::Kind::system:
        break;
    }
    throw RuntimeError("The model file " + name + " cannot be read: " + e.reason() + ".");
  }
}

nlohmann::json parseModelJson(std::string_view text, std::string_view name) {
  if (nestsDeeperThan(text, kMaxModelJsonDepth)) {
    throw RuntimeError("The model file " + std::string(name) + " nests deeper than " +
                       decimal(std::uintmax_t(kMaxModelJsonDepth)) + " levels.");
  }
  return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

std::optional<nlohmann::json> readModelJson(const std::filesystem::path& file, std::uintmax_t maxBytes) {
  const auto text = readModelFile(file, maxBytes);
  // A missing file gives nullopt, a malformed one a discarded value, so callers can tell them
  // apart.
  if (!text) return std::nullopt;
  return parseModelJson(*text, file.filename().string());
}

}  // namespace brisel::runtime
