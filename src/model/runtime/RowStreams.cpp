#include "model/runtime/RowStreams.h"

#include "model/runtime/DType.h"
#include "model/runtime/RuntimeError.h"
#include "model/runtime/ThreadPool.h"
#include "platform/AtomicFile.h"
#include "platform/Hex.h"
#include "platform/Log.h"
#include "platform/crypto/Digest.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>

namespace brisel::runtime {

namespace {

// Rows start on cache lines, so that a row's codes are loaded whole a line at a time.
constexpr std::size_t kRowAlignment = 64;

std::size_t headerBytes(const WeightMatrix& w) {
  return std::size_t(w.groupsPerRow()) * (dtypeSize(w.scaleType) + dtypeSize(w.biasType));
}

}  // namespace

bool rowStreamsTake(const WeightMatrix& w) {
  return w.quantized() && w.scaleType == w.biasType && w.packedRowBytes() % 4 == 0;
}

std::size_t rowStreamStride(const WeightMatrix& w) {
  const std::size_t bytes = headerBytes(w) + w.packedRowBytes();
  return (bytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

void writeRowStreams(const WeightMatrix& w, int r0, int r1, unsigned char* out) {
  const std::size_t stride = rowStreamStride(w), groups = std::size_t(w.groupsPerRow());
  const std::size_t scaleBytes = groups * dtypeSize(w.scaleType), biasBytes = groups * dtypeSize(w.biasType);
  const std::size_t codeBytes = w.packedRowBytes();
  for (int r = r0; r < r1; ++r) {
    unsigned char* row = out + std::size_t(r - r0) * stride;
    std::memcpy(row, w.scales + w.groupIndex(r, 0) * dtypeSize(w.scaleType), scaleBytes);
    std::memcpy(row + scaleBytes, w.biases + w.groupIndex(r, 0) * dtypeSize(w.biasType), biasBytes);
    std::memcpy(row + scaleBytes + biasBytes, w.rowCodes(r), codeBytes);
    std::memset(row + scaleBytes + biasBytes + codeBytes, 0, stride - scaleBytes - biasBytes - codeBytes);
  }
}

WeightMatrix rowStreamMatrix(const WeightMatrix& w, const unsigned char* rows) {
  WeightMatrix out = w;
  const std::size_t stride = rowStreamStride(w), groups = std::size_t(w.groupsPerRow());
  out.scales = rows;
  out.biases = rows + groups * dtypeSize(w.scaleType);
  out.packed = rows + headerBytes(w);
  out.codeStride = stride;
  // The stride is a multiple of 64 bytes, so of either value size.
  out.groupStride = stride / dtypeSize(w.scaleType);
  return out;
}

namespace {

// The digest file's text over the digests of the pieces.
std::string digestText(const std::vector<platform::Digest32>& pieces) {
  platform::Sha256 whole;
  for (const auto& piece : pieces) whole.update(piece);
  char size[24];
  const auto end = std::to_chars(size, size + sizeof size, kRowStreamsDigestPiece).ptr;
  return "sha256-of-pieces " + std::string(size, end) + " " + platform::hexEncode(whole.finish()) + "\n";
}

}  // namespace

void RowStreamsDigest::update(std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const std::size_t take = std::min(bytes.size(), kRowStreamsDigestPiece - filled_);
    piece_.update(bytes.first(take));
    filled_ += take;
    bytes = bytes.subspan(take);
    if (filled_ == kRowStreamsDigestPiece) endPiece();
  }
}

std::string RowStreamsDigest::finish() {
  if (filled_ > 0) endPiece();
  return digestText(pieces_);
}

void RowStreamsDigest::endPiece() {
  pieces_.push_back(piece_.finish());
  piece_ = platform::Sha256();
  filled_ = 0;
}

std::string RowStreamsDigest::of(std::span<const unsigned char> data, ThreadPool& pool) {
  const std::size_t count = (data.size() + kRowStreamsDigestPiece - 1) / kRowStreamsDigestPiece;
  std::vector<platform::Digest32> pieces(count);
  pool.parallelFor(int(count), [&](int task, int) {
    const std::size_t begin = std::size_t(task) * kRowStreamsDigestPiece;
    pieces[std::size_t(task)] =
        platform::sha256(data.subspan(begin, std::min(kRowStreamsDigestPiece, data.size() - begin)));
  });
  return digestText(pieces);
}

namespace {

namespace fs = std::filesystem;

// The layout's name and version: a copy of another version is made again.
constexpr const char* kLayoutKey = "brisel.layout";
constexpr const char* kLayout = "row-streams 1";
// Matrices start on multiples of this many bytes of the file.
constexpr std::size_t kMatrixAlignment = 4096;

std::string sourceKey(const std::string& name) { return "brisel.source." + name; }
std::string checkedKey(const std::string& name) { return "brisel.checked." + name; }

std::string decimal(std::uint64_t value, int width = 0) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  std::string digits(text, end);
  return std::string(std::size_t(std::max(0, width - int(digits.size()))), '0') + digits;
}

// What the file system says of a weight file: when any of it changes, the digest is taken again.
struct FileIdentity {
  std::uint64_t size = 0, modified = 0, inode = 0, device = 0;
};

std::optional<FileIdentity> identityOf(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileIdentity{std::uint64_t(info.st_size),
                      std::uint64_t(info.st_mtim.tv_sec) * 1000000000ull + std::uint64_t(info.st_mtim.tv_nsec),
                      std::uint64_t(info.st_ino), std::uint64_t(info.st_dev)};
}

// Of fixed width, so that a newer one can be written over an older one in place.
std::string fingerprint(const FileIdentity& id) {
  return decimal(id.size, 20) + "-" + decimal(id.modified, 20) + "-" + decimal(id.inode, 20) + "-" +
         decimal(id.device, 20);
}

// The SHA-256 digest of a whole file in lower-case hex, read in 8 MiB pieces, whose pages are then let
// go; none when it cannot be read.
std::optional<std::string> digestOf(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  platform::Sha256 hash;
  std::vector<std::uint8_t> buffer(std::size_t(8) << 20);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    hash.update(std::span<const std::uint8_t>(buffer.data(), std::size_t(n)));
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
  const auto digest = hash.finish();
  return platform::hexEncode(digest);
}

struct Source {
  std::string name;
  fs::path path;
  FileIdentity identity;
  std::optional<std::string> digest;  // taken when needed

  const std::string& digestNow() {
    if (!digest) {
      digest = digestOf(path);
      if (!digest) throw RuntimeError("The model file " + name + " cannot be read.");
    }
    return *digest;
  }
  std::string record() { return decimal(identity.size) + " " + digestNow(); }
};

std::optional<std::string> metadataOf(const SafeTensorsFile& file, const std::string& key) {
  const auto it = file.metadata().find(key);
  if (it == file.metadata().end()) return std::nullopt;
  return it->second;
}

// Why the copy cannot be used as it is, or nothing when its data matches the digest beside it.
std::optional<std::string> damageOf(const SafeTensorsFile& copy, const fs::path& digestPath,
                                    ThreadPool& pool) {
  std::optional<std::string> recorded;
  try {
    recorded = platform::readOwnFile(digestPath, 256);
  } catch (const platform::FileError&) {
    // Unreadable: as good as missing.
  }
  const std::string what = "The copy of the model's weights in " + copy.path().string();
  if (!recorded) return what + " has no digest beside it.";
  if (*recorded != RowStreamsDigest::of(copy.dataSection(), pool))
    return what + " does not match its digest.";
  return std::nullopt;
}

// Writes a newer fingerprint of `source` over the copy's own, in place (the same width): the next
// load then needs no digest. A hint only; a failure leaves the older one.
void refreshFingerprint(const SafeTensorsFile& cache, const Source& source) {
  const std::string key = "\"" + checkedKey(source.name) + "\":\"";
  const std::size_t at = cache.headerText().find(key);
  const std::string value = fingerprint(source.identity);
  if (at == std::string_view::npos || cache.headerText().size() < at + key.size() + value.size()) return;
  const int fd = ::open(cache.path().c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t written = ::pwrite(fd, value.data(), value.size(), off_t(8 + at + key.size()));
  ::close(fd);
}

// Whether `cache` holds the matrices in this layout, made from these very files.
bool madeFrom(const SafeTensorsFile& cache, std::vector<Source>& sources, const std::vector<NamedMatrix>& matrices) {
  if (metadataOf(cache, kLayoutKey) != kLayout) return false;
  for (const auto& m : matrices) {
    const auto it = cache.tensors().find(m.name + ".rows");
    if (it == cache.tensors().end() || it->second.dtype != DType::u8 ||
        it->second.shape != std::vector<std::int64_t>{m.matrix->rows, std::int64_t(rowStreamStride(*m.matrix))})
      return false;
  }
  for (auto& source : sources) {
    const auto recorded = metadataOf(cache, sourceKey(source.name));
    if (!recorded || recorded->substr(0, recorded->find(' ')) != decimal(source.identity.size)) return false;
    if (metadataOf(cache, checkedKey(source.name)) == fingerprint(source.identity)) continue;
    // The file system says the file changed (or moved): its content decides.
    if (*recorded != source.record()) return false;
    refreshFingerprint(cache, source);
  }
  return true;
}

// Writes the copy, beside its place first, then its digest to `digestPath`, then renames the copy into
// its place; throws RuntimeError. A reader that comes between the two finds a digest that the copy
// in place does not match, and makes the copy again.
void writeCopy(const fs::path& path, const fs::path& digestPath, std::vector<Source>& sources,
               const std::vector<NamedMatrix>& matrices) {
  nlohmann::ordered_json header = nlohmann::ordered_json::object();
  nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
  metadata[kLayoutKey] = kLayout;
  for (auto& source : sources) {
    metadata[sourceKey(source.name)] = source.record();
    metadata[checkedKey(source.name)] = fingerprint(source.identity);
  }
  header["__metadata__"] = metadata;
  std::vector<std::size_t> begins;
  std::size_t end = 0;
  for (const auto& m : matrices) {
    const std::size_t begin = (end + kMatrixAlignment - 1) / kMatrixAlignment * kMatrixAlignment;
    const std::size_t bytes = rowStreamStride(*m.matrix) * std::size_t(m.matrix->rows);
    header[m.name + ".rows"] = {{"dtype", "U8"},
                                {"shape", {m.matrix->rows, rowStreamStride(*m.matrix)}},
                                {"data_offsets", {begin, begin + bytes}}};
    begins.push_back(begin);
    end = begin + bytes;
  }
  std::string text = header.dump();
  // The data starts on a page, and so does every matrix.
  text.append((kMatrixAlignment - (8 + text.size()) % kMatrixAlignment) % kMatrixAlignment, ' ');

  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) throw RuntimeError("The model's cache folder cannot be made: " + error.message() + ".");
  // A copy that cannot fit is not begun: it would fill the disk and be thrown away at each load.
  const std::uint64_t needed = 8 + text.size() + end;
  struct statvfs space {};
  if (::statvfs(path.parent_path().c_str(), &space) == 0 &&
      std::uint64_t(space.f_bavail) * std::uint64_t(space.f_frsize) < needed + (std::uint64_t(256) << 20)) {
    throw RuntimeError("The disk has no room for the model's weights laid out (" + decimal(needed >> 20) +
                       " MiB).");
  }
  std::string temporary = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) throw RuntimeError("The model's cache folder cannot be written: " + std::string(std::strerror(errno)) + ".");
  auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw RuntimeError("The model's weights cannot be laid out in its cache folder: " +
                       std::string(std::strerror(err)) + ".");
  };
  // Writes everything, or gives up on the copy.
  auto put = [&](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t n = ::write(fd, bytes, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) abandon(n < 0 ? errno : EIO);
      bytes += n;
      size -= std::size_t(n);
    }
  };
  if (::fchmod(fd, 0644) != 0) abandon(errno);
  const std::uint64_t length = text.size();
  unsigned char prefix[8];
  for (int i = 0; i < 8; ++i) prefix[i] = static_cast<unsigned char>(length >> (8 * i));
  put(prefix, sizeof prefix);
  put(text.data(), text.size());
  // The data's digest is taken from the bytes as they go out, never read back from the disk.
  RowStreamsDigest digest;
  auto putData = [&](const unsigned char* data, std::size_t size) {
    digest.update({data, size});
    put(data, size);
  };
  std::vector<unsigned char> buffer;
  std::size_t at = 0;
  for (std::size_t i = 0; i < matrices.size(); ++i) {
    const WeightMatrix& w = *matrices[i].matrix;
    if (begins[i] > at) {
      buffer.assign(begins[i] - at, 0);
      putData(buffer.data(), buffer.size());
    }
    const std::size_t stride = rowStreamStride(w);
    const int chunk = int(std::max<std::size_t>(1, (std::size_t(4) << 20) / stride));
    buffer.resize(std::size_t(chunk) * stride);
    for (int r = 0; r < w.rows; r += chunk) {
      const int r1 = std::min(w.rows, r + chunk);
      writeRowStreams(w, r, r1, buffer.data());
      putData(buffer.data(), std::size_t(r1 - r) * stride);
    }
    at = begins[i] + std::size_t(w.rows) * stride;
  }
  if (::fsync(fd) != 0) abandon(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temporary.c_str());
    throw RuntimeError("The model's weights cannot be laid out in its cache folder: " + std::string(std::strerror(err)) +
                       ".");
  }
  try {
    platform::writeFileAtomically(digestPath, digest.finish());
  } catch (const platform::FileError& e) {
    ::unlink(temporary.c_str());
    throw RuntimeError("The digest of the model's weights laid out cannot be written: " + e.reason() + ".");
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temporary.c_str());
    throw RuntimeError("The model's weights cannot be laid out in its cache folder: " + std::string(std::strerror(err)) +
                       ".");
  }
  if (const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

// The copy in place, or none when there is none; `damage` says why one that is there cannot be read
// (cut short, say), and it is made again.
std::unique_ptr<SafeTensorsFile> openCopy(const fs::path& path, std::string* damage = nullptr) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return nullptr;
  try {
    return std::make_unique<SafeTensorsFile>(path);
  } catch (const RuntimeError& e) {
    if (damage) *damage = e.what();
    return nullptr;
  }
}

}  // namespace

std::unique_ptr<SafeTensorsFile> useRowStreams(const fs::path& directory, const WeightFiles& sourceFiles,
                                               const std::vector<NamedMatrix>& all, ThreadPool& pool) {
  const platform::Log log("local-model");
  std::vector<NamedMatrix> matrices;
  for (const auto& m : all) {
    if (rowStreamsTake(*m.matrix)) matrices.push_back(m);
  }
  if (matrices.empty()) return nullptr;
  const fs::path path = directory / kModelCacheFolder / kRowStreamsFile;
  const fs::path digestPath = directory / kModelCacheFolder / kRowStreamsDigestFile;
  try {
    std::vector<Source> sources;
    for (const auto& file : sourceFiles.files()) {
      const auto identity = identityOf(file->path());
      if (!identity) throw RuntimeError("The model file " + file->path().filename().string() + " cannot be read.");
      sources.push_back({file->path().filename().string(), file->path(), *identity, std::nullopt});
    }
    std::string damage;
    auto copy = openCopy(path, &damage);
    // A copy made from other files is simply out of date; one that its own digest refutes is damaged.
    if (copy && madeFrom(*copy, sources, matrices)) {
      if (auto why = damageOf(*copy, digestPath, pool)) {
        damage = *why;
        copy.reset();
      }
    } else {
      copy.reset();
    }
    if (!copy) {
      const auto start = std::chrono::steady_clock::now();
      writeCopy(path, digestPath, sources, matrices);
      // Every weight was read once for the copy; the model reads the copy from now on.
      sourceFiles.dropPages();
      copy = openCopy(path);
      if (!copy || !madeFrom(*copy, sources, matrices))
        throw RuntimeError("The model's weights laid out in its cache folder cannot be read back.");
      const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                              .count() / 100;
      const std::string seconds =
          decimal(std::uint64_t(tenths / 10)) + "." + decimal(std::uint64_t(tenths % 10));
      if (damage.empty()) {
        log.info("Laid the model's weights out for reading in " + seconds + " s, in " + path.string());
      } else {
        log.warning(damage + " Laid the model's weights out again from the weight files in " + seconds +
                    " s.");
      }
    } else {
      log.debug("Reading the model's weights laid out in " + path.string());
    }
    for (const auto& m : matrices)
      *m.matrix = rowStreamMatrix(*m.matrix, copy->tensors().at(m.name + ".rows").data);
    return copy;
  } catch (const RuntimeError& e) {
    log.warning(std::string(e.what()) + " The model reads its weights as its files lay them out.");
    return nullptr;
  }
}

void discardRowStreams(const fs::path& directory) {
  const fs::path folder = directory / kModelCacheFolder, path = folder / kRowStreamsFile;
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return;
  const std::uintmax_t bytes = fs::file_size(path, error);
  const platform::Log log("local-model");
  if (!fs::remove(path, error) || error) {
    log.warning("The model's weights laid out in " + path.string() +
                " cannot be removed: " + error.message() + ".");
    return;
  }
  log.info("Removed the model's weights laid out in " + path.string() + " (" + decimal(bytes >> 20) +
           " MiB); the model reads its files.");
  // Its digest goes with it; the folder goes once nothing else is in it (an unfinished copy's
  // temporary file, say, is kept).
  fs::remove(folder / kRowStreamsDigestFile, error);
  if (fs::is_empty(folder, error) && !error) fs::remove(folder, error);
}

}  // namespace brisel::runtime
