/*
 * Maps safetensors weight files into memory and turns their JSON headers into tensor views that
 * point straight into the mapping. SafeTensorsFile does the mapping and the header checks in its
 * constructor, so an object that exists has passed them. WeightFiles chooses which files of a
 * folder to open, keeps them, and merges their views into one table by tensor name. The views own
 * no bytes: they hold only as long as the file object behind them. willNeed and dropPages steer
 * paging and leave the contents as they are.
 */
#include "model/runtime/SafeTensors.h"

#include "model/runtime/ModelFileBounds.h"
#include "model/runtime/RuntimeError.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <set>

namespace brisel::runtime {

namespace {

// Headers beyond this are not something a model file would carry; refusing them keeps a lying
// length from making us parse gigabytes of JSON.
constexpr std::uint64_t kMaxHeaderBytes = 100u * 1024u * 1024u;

// A safetensors header is one object of flat entries; anything nested deeper than this is not one,
// and refusing it up front keeps a crafted header from exhausting the stack.
constexpr int kMaxHeaderDepth = 8;

// `why` completes the sentence and carries no full stop of its own. Since this never returns,
// callers can use a value right after the check that guards it; a caller holding a descriptor
// closes it first.
[[noreturn]] void fail(const std::filesystem::path& path, const std::string& why) {
  throw RuntimeError("The model file " + path.filename().string() + " is malformed: " + why + ".");
}

}  // namespace

std::int64_t TensorView::elementCount() const {
  // Starting from 1 makes an empty shape a scalar of one element; a zero dimension makes the count
  // 0.
  std::int64_t count = 1;
  for (auto dimension : shape) count *= dimension;
  return count;
}

std::string TensorView::shapeText() const {
  std::string text = "[";
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (i) text += ", ";
    text += std::to_string(shape[i]);
  }
  return text + "]";
}

SafeTensorsFile::SafeTensorsFile(const std::filesystem::path& path) : path_(path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    throw RuntimeError("The model file " + path.filename().string() +
                       " cannot be opened: " + std::strerror(errno) + ".");
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    fail(path, "it is not a regular file");
  }
  std::size_t size = std::size_t(info.st_size);
  // From here on size - 8 cannot wrap below zero, which the header checks rely on.
  if (size < 8) {
    ::close(fd);
    fail(path, "it is shorter than its header length");
  }
  // The mapping keeps its own hold on the file, so the descriptor can be closed straight away,
  // whether or not the call succeeded.
  void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (mapping == MAP_FAILED) {
    throw RuntimeError("The model file " + path.filename().string() +
                       " cannot be mapped: " + std::strerror(errno) + ".");
  }
  mapping_ = mapping;
  mappedSize_ = size;
  // Before anything is read: pages the file system brings in from here on come in 2 MiB folios
  // mapped by one page-table entry each, where the kernel and file system can. Decoding streams all
  // of the weights per token, and on 4 KiB pages every page costs a translation miss and restarts
  // the hardware prefetcher. Pages already in the page cache keep their size.
  ::madvise(mapping_, mappedSize_, MADV_HUGEPAGE);
  // A constructor that throws does not get its destructor run, so the handler below has to release
  // the mapping itself before passing the error on.
  try {
    const auto* bytes = static_cast<const unsigned char*>(mapping);
    std::uint64_t headerLength = 0;
    // Assembles the little-endian length from its highest byte down, whatever the host's byte
    // order: the bytes 10 01 followed by six zeros (hex) give 0x110, that is 272.
    for (int i = 7; i >= 0; --i) headerLength = (headerLength << 8) | bytes[i];
    if (headerLength > kMaxHeaderBytes || headerLength > size - 8)
      fail(path, "its header length runs past the end of the file");
    std::string_view headerText(reinterpret_cast<const char*>(bytes + 8), std::size_t(headerLength));
    headerText_ = headerText;
    if (nestsDeeperThan(headerText, kMaxHeaderDepth)) fail(path, "its header nests too deeply");
    // With exceptions turned off, malformed JSON comes back as a discarded value, so it ends in
    // the same error as a header that is no object.
    nlohmann::json header = nlohmann::json::parse(headerText, nullptr, false);
    if (header.is_discarded() || !header.is_object()) fail(path, "its header is not a JSON object");
    const unsigned char* dataStart = bytes + 8 + headerLength;
    std::uint64_t dataSize = size - 8 - headerLength;

    for (const auto& [name, entry] : header.items()) {
      // The format's reserved key for free text, not a tensor. Values that are not strings are
      // passed over rather than refused, as is metadata that is no object.
      if (name == "__metadata__") {
        if (entry.is_object()) {
          for (const auto& [key, value] : entry.items()) {
            if (value.is_string()) metadata_[key] = value.get<std::string>();
          }
        }
        continue;
      }
      if (!entry.is_object()) fail(path, "the entry of " + name + " is not an object");
      auto dtypeIt = entry.find("dtype");
      auto shapeIt = entry.find("shape");
      auto offsetsIt = entry.find("data_offsets");
      if (dtypeIt == entry.end() || !dtypeIt->is_string()) fail(path, "the tensor " + name + " has no dtype");
      auto dtype = dtypeFromSafetensorsName(dtypeIt->get<std::string>());
      if (!dtype)
        fail(path, "the tensor " + name + " has the unsupported dtype " + dtypeIt->get<std::string>());
      if (shapeIt == entry.end() || !shapeIt->is_array()) fail(path, "the tensor " + name + " has no shape");
      if (offsetsIt == entry.end() || !offsetsIt->is_array() || offsetsIt->size() != 2 ||
          !(*offsetsIt)[0].is_number_unsigned() || !(*offsetsIt)[1].is_number_unsigned()) {
        fail(path, "the tensor " + name + " has no valid data offsets");
      }
      TensorView view;
      view.name = name;
      view.dtype = *dtype;
      std::uint64_t elements = 1;
      for (const auto& dimension : *shapeIt) {
        // The parser gives non-negative integers the unsigned type, so this one test turns away
        // negative numbers, fractions and strings.
        if (!dimension.is_number_unsigned())
          fail(path, "the tensor " + name + " has a negative or non-integer dimension");
        std::uint64_t value = dimension.get<std::uint64_t>();
        // A dimension has to fit the signed type the view stores it in, and the product is tested
        // by division before it is formed, since an unsigned overflow would wrap silently. The
        // test for zero keeps the division defined.
        if (value > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ||
            (value != 0 && elements > std::numeric_limits<std::uint64_t>::max() / value)) {
          fail(path, "the shape of " + name + " overflows");
        }
        elements *= value;
        view.shape.push_back(std::int64_t(value));
      }
      std::uint64_t begin = (*offsetsIt)[0].get<std::uint64_t>();
      std::uint64_t end = (*offsetsIt)[1].get<std::uint64_t>();
      // With begin no greater than end, checking end alone bounds both, and end - begin below
      // cannot wrap.
      if (begin > end || end > dataSize) fail(path, "the data of " + name + " lies outside the file");
      // The range has to match the shape exactly: [2, 3] of a four-byte type needs 24 bytes, and a
      // shape with a zero dimension needs an empty range.
      if (elements > std::numeric_limits<std::uint64_t>::max() / dtypeSize(*dtype) ||
          elements * dtypeSize(*dtype) != end - begin) {
        fail(path, "the byte size of " + name + " does not match its shape " + view.shapeText());
      }
      view.data = dataStart + begin;
      view.byteCount = std::size_t(end - begin);
      tensors_.emplace(name, std::move(view));
    }
  } catch (...) {
    ::munmap(mapping_, mappedSize_);
    mapping_ = nullptr;
    throw;
  }
}

SafeTensorsFile::~SafeTensorsFile() {
  if (mapping_) ::munmap(mapping_, mappedSize_);
}

std::span<const unsigned char> SafeTensorsFile::dataSection() const {
  // The header text is a view into the mapping, so its end is the first byte of the data; no
  // separate offset is stored.
  const auto* begin = reinterpret_cast<const unsigned char*>(headerText_.data() + headerText_.size());
  return {begin, static_cast<const unsigned char*>(mapping_) + mappedSize_};
}

// Advice only: its result is ignored, and a refusal costs speed, not correctness.
void SafeTensorsFile::willNeed() const { ::madvise(mapping_, mappedSize_, MADV_WILLNEED); }

void SafeTensorsFile::dropPages() const {
  // The mapping is private and never written: its pages are the file's, and come back from it.
  ::madvise(mapping_, mappedSize_, MADV_DONTNEED);
  // The constructor closed its descriptor, so the file is opened again for the page cache's turn.
  // This comes after the mapping has let go of its pages, because the kernel does not drop cached
  // pages that are still mapped. If the file cannot be opened, the cache is left as it is.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

WeightFiles::WeightFiles(const std::filesystem::path& directory) {
  auto single = directory / "model.safetensors";
  auto index = directory / "model.safetensors.index.json";
  std::vector<std::string> shardNames;
  std::error_code error;
  // An index takes precedence over a single model.safetensors. With the error code passed in, a
  // failed lookup counts as absent instead of throwing.
  if (std::filesystem::exists(index, error)) {
    const auto json = readModelJson(index);
    if (!json) throw RuntimeError("The model index model.safetensors.index.json cannot be opened.");
    if (json->is_discarded() || !json->is_object() || !json->contains("weight_map") ||
        !json->at("weight_map").is_object()) {
      throw RuntimeError("The model index model.safetensors.index.json has no weight map.");
    }
    // Many tensors name the same shard, but it may be opened only once: a second opening would
    // bring the same tensor names again and fail the uniqueness check below. The map's tensor
    // names serve only the error text; the tensors themselves come from the shards' headers.
    std::set<std::string> seen;
    for (const auto& [tensor, shard] : json->at("weight_map").items()) {
      if (!shard.is_string()) throw RuntimeError("The model index names no file for " + tensor + ".");
      std::string name = shard.get<std::string>();
      // A shard is a file of this folder; anything else in the index is not followed.
      if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
          name.find('\0') != std::string::npos) {
        throw RuntimeError("The model index names the shard \"" + name +
                           "\", which is not a file of the model folder.");
      }
      if (seen.insert(name).second) shardNames.push_back(name);
    }
  } else if (std::filesystem::exists(single, error)) {
    shardNames.push_back("model.safetensors");
  } else {
    throw RuntimeError("The model folder has no model.safetensors.");
  }
  for (const auto& name : shardNames) {
    // Held by pointer because a SafeTensorsFile can be neither copied nor moved, which a growing
    // vector would otherwise require.
    files_.push_back(std::make_unique<SafeTensorsFile>(directory / name));
    for (const auto& [tensorName, view] : files_.back()->tensors()) {
      // Copies the view, not the bytes: its data pointer still leads into the mapping owned by
      // files_. emplace leaves an existing entry alone and reports false, which reveals a name
      // already taken by an earlier shard.
      if (!tensors_.emplace(tensorName, view).second) {
        throw RuntimeError("The tensor " + tensorName + " appears in more than one model file.");
      }
    }
  }
}

void WeightFiles::willNeed() const {
  for (const auto& file : files_) file->willNeed();
}

void WeightFiles::dropPages() const {
  for (const auto& file : files_) file->dropPages();
}

const TensorView* WeightFiles::find(const std::string& name) const {
  auto it = tensors_.find(name);
  // The pointer leads into this object's own table, so it lasts no longer than the WeightFiles;
  // null means no file has the tensor.
  return it == tensors_.end() ? nullptr : &it->second;
}

}  // namespace brisel::runtime
