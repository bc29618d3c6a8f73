#pragma once

// Hashing of records whose equality compares texts by canonical equivalence: texts are hashed in
// their NFC form, so equal records hash alike.

#include "core/records/Equivalence.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace brisel::core {

class RecordHasher {
 public:
  RecordHasher& text(std::string_view value) { return mix(std::hash<std::string>{}(nfc(value))); }
  RecordHasher& text(const std::string& value) { return text(std::string_view(value)); }
  RecordHasher& text(const std::optional<std::string>& value) {
    mix(value.has_value());
    return value ? text(*value) : *this;
  }
  template <class T>
  RecordHasher& value(const T& v) {
    return mix(std::hash<T>{}(v));
  }
  template <class T>
  RecordHasher& value(const std::optional<T>& v) {
    mix(v.has_value());
    return v ? value(*v) : *this;
  }
  std::size_t result() const { return seed_; }

 private:
  RecordHasher& mix(std::size_t h) {
    seed_ ^= h + 0x9e3779b97f4a7c15ULL + (seed_ << 6) + (seed_ >> 2);
    return *this;
  }
  std::size_t seed_ = 0;
};

}  // namespace brisel::core
