#pragma once

// What a model folder's files may hold before the runtime takes them for a model's. A folder may come
// from anywhere (a catalogued model's files are pinned by their digests, but an uncatalogued
// repository's small files and a folder the user points at are not), so every size, count and depth
// that decides an allocation or a recursion is held to a ceiling first, and a file past one is refused
// with a RuntimeError that names it.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::runtime {

// Token ids stay below this, in a tokenizer and in a model's configuration alike: four times the
// largest vocabulary of today's models (262,144 tokens), while the tables sized by it stay tens of
// megabytes.
inline constexpr std::int64_t kMaxVocabulary = std::int64_t(1) << 20;

// How deep JSON may nest in a model file. The deepest that real ones go is a few levels (a tokenizer's
// sequence of normalizers, a template's special tokens); the readers of their parts recurse at most
// this deep.
inline constexpr int kMaxModelJsonDepth = 64;

// The largest tokenizer.json read (today's vocabularies of 150,000 to 260,000 tokens take 11-35 MB),
// and the largest of the other JSON files (config.json, generation_config.json,
// tokenizer_config.json, the weights' index, a chat template: kilobytes each, a megabyte at most).
inline constexpr std::uintmax_t kMaxTokenizerJsonBytes = std::uintmax_t(64) << 20;
inline constexpr std::uintmax_t kMaxModelJsonBytes = std::uintmax_t(16) << 20;

// Whether `text` opens arrays or objects more than `maxDepth` deep, strings skipped. It reads the text
// once, without recursing or allocating, so it runs before any parser does; for text that is not JSON
// its answer only decides which refusal comes first.
bool nestsDeeperThan(std::string_view text, int maxDepth);

// The bytes of the model file `file`, or none when there is no such file. Throws RuntimeError, naming
// the file, for one that is not a regular file (a FIFO is refused without waiting for a writer), is
// larger than `maxBytes`, or cannot be read.
std::optional<std::string> readModelFile(const std::filesystem::path& file, std::uintmax_t maxBytes);

// `text`, the content of the model file named `name`, parsed: a discarded value when it is not JSON
// (each reader words that in its own terms). Throws RuntimeError, naming the file, when it nests
// deeper than kMaxModelJsonDepth.
nlohmann::json parseModelJson(std::string_view text, std::string_view name);

// readModelFile, then parseModelJson.
std::optional<nlohmann::json> readModelJson(const std::filesystem::path& file,
                                            std::uintmax_t maxBytes = kMaxModelJsonBytes);

}  // namespace brisel::runtime
