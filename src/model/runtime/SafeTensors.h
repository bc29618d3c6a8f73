#pragma once

#include "model/runtime/DType.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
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

 private:
  std::filesystem::path path_;
  void* mapping_ = nullptr;
  std::size_t mappedSize_ = 0;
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

 private:
  std::vector<std::unique_ptr<SafeTensorsFile>> files_;
  std::map<std::string, TensorView> tensors_;
};

}  // namespace brisel::runtime
