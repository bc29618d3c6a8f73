#pragma once

#include "core/json/JsonCoding.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brisel::model {

// The pinned content of one model revision: every file to download with its exact size and SHA-256,
// and for large files the digest of each fixed-size piece. Piece k of a file covers the bytes from
// k × pieceSize up to the smaller of (k + 1) × pieceSize and the file's size. The JSON form is shared
// by the mirror's manifest and the cached manifest in a model folder.
struct ModelPin {
  struct File {
    std::string path;  // relative to the repository root
    std::int64_t size = 0;
    std::string sha256;  // lowercase hex of the whole file
    // Lowercase hex of each piece, in piece order; present only for files fetched in pieces.
    std::optional<std::vector<std::string>> pieces;

    friend bool operator==(const File&, const File&) = default;
  };

  std::string revision;
  std::int64_t pieceSize = 0;
  std::vector<File> files;

  friend bool operator==(const ModelPin&, const ModelPin&) = default;
};

void to_json(core::Json& j, const ModelPin::File& file);
void from_json(const core::Json& j, ModelPin::File& file);
void to_json(core::Json& j, const ModelPin& pin);
void from_json(const core::Json& j, ModelPin& pin);

// The pins compiled into the program, one per catalogued model.
namespace ModelPins {
// Model id → pin.
const std::map<std::string, ModelPin>& all();
}  // namespace ModelPins

}  // namespace brisel::model
