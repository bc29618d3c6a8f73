#pragma once

#include "model/runtime/DType.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::runtime {

// One tensor inside a mapped safetensors file. `data` points into the mapping (no copy) and is
// not necessarily aligned to its element size.
struct TensorView {
  std::string name;
  DType dtype = DType::f32;
  std::vector<std::int64_t> shape;
  const unsigned char* data = nullptr;
  std::size_t byteCount = 0;

  std::int64_t elementCount() const;
  std::string shapeText() const;  // "[2560, 320]"
};

// A safetensors file mapped read-only. The header (a little-endian 64-bit length, then that many
// bytes of JSON) is checked in full before any tensor is handed out: every tensor's dtype must be
// known, its byte range must lie inside the data section and match its shape, and the sizes may
// not overflow. A file that fails any check throws RuntimeError naming the file.
class SafeTensorsFile {
 public:
  explicit SafeTensorsFile(const std::filesystem::path& path);
  ~SafeTensorsFile();
  SafeTensorsFile(const SafeTensorsFile&) = delete;
  SafeTensorsFile& operator=(const SafeTensorsFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const std::map<std::string, TensorView>& tensors() const { return tensors_; }
  const std::map<std::string, std::string>& metadata() const { return metadata_; }
  // The header's JSON text as the file holds it.
  std::string_view headerText() const { return headerText_; }
  // Everything after the header: the tensors' bytes and whatever lies between and after them.
  std::span<const unsigned char> dataSection() const;

  // Asks the system to read the whole file ahead: the weights are read front to back.
  void willNeed() const;
  // Lets the system drop the file's pages from memory: this mapping's and the page cache's (the
  // tensors stay readable, from the disk again).
  void dropPages() const;

 private:
  std::filesystem::path path_;
  void* mapping_ = nullptr;
  std::size_t mappedSize_ = 0;
  std::string_view headerText_;
  std::map<std::string, TensorView> tensors_;
  std::map<std::string, std::string> metadata_;
};

// The weights of a model folder: "model.safetensors", or the shards that
// "model.safetensors.index.json" lists in its "weight_map" (each shard a plain file name inside
// the folder). Tensor names are unique across shards.
class WeightFiles {
 public:
  explicit WeightFiles(const std::filesystem::path& directory);

  const TensorView* find(const std::string& name) const;
  const std::map<std::string, TensorView>& tensors() const { return tensors_; }
  const std::vector<std::unique_ptr<SafeTensorsFile>>& files() const { return files_; }
  void willNeed() const;   // of every file
  void dropPages() const;  // of every file

 private:
  std::vector<std::unique_ptr<SafeTensorsFile>> files_;
  std::map<std::string, TensorView> tensors_;
};

}  // namespace brisel::runtime
