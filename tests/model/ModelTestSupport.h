#pragma once

// Helpers for the model tests: a fixed memory size for the catalog, a scoped environment variable,
// a file server on 127.0.0.1 that stands in for the mirror and the hubs, and the model store's
// collaborators as the program's services build them.

#include "model/download/BackgroundDownloads.h"
#include "model/download/NetworkPath.h"
#include "model/download/PieceAssembler.h"
#include "model/store/ModelCatalog.h"
#include "model/store/ModelStore.h"
#include "platform/Http.h"
#include "platform/NetworkMonitor.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "support/LocalServer.h"
#include "support/ScopedEnv.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brisel::model::test {

inline constexpr std::uint64_t GiB = 1ULL << 30;

// n pseudo-random bytes, the same for the same seed.
inline std::string bytesOf(std::size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& c : s) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

// Makes ModelCatalog::deviceMemoryGB read `bytes` for the scope's lifetime.
class FixedMemory {
 public:
  explicit FixedMemory(std::uint64_t bytes) {
    ModelCatalog::setPhysicalMemorySource([bytes] { return bytes; });
  }
  ~FixedMemory() { ModelCatalog::setPhysicalMemorySource(nullptr); }
  FixedMemory(const FixedMemory&) = delete;
  FixedMemory& operator=(const FixedMemory&) = delete;
};

using brisel::test::ScopedEnv;

// A GET server on a free port of 127.0.0.1 that records the path and Range header of each request
// and answers through `handler` (404 by default). Serving when constructed; see support/LocalServer.h.
class FileServer {
 public:
  struct Seen {
    std::string path;
    std::string range;
  };
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  explicit FileServer(Handler handler = nullptr) : handler_(std::move(handler)) {
    server_ = brisel::test::LocalServer::plain([this](httplib::Server& server) {
      server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        {
          std::lock_guard lock(lock_);
          seen_.push_back({request.path, request.get_header_value("Range")});
        }
        if (handler_)
          handler_(request, response);
        else
          response.status = 404;
      });
      // One request per connection: a client's idle connection would otherwise hold stop() for the
      // keep-alive time.
      server.set_keep_alive_max_count(1);
    });
  }
  FileServer(const FileServer&) = delete;
  FileServer& operator=(const FileServer&) = delete;

  std::string origin() const { return server_->origin(); }
  std::vector<Seen> seen() const {
    std::lock_guard lock(lock_);
    return seen_;
  }

 private:
  Handler handler_;
  mutable std::mutex lock_;
  std::vector<Seen> seen_;
  std::unique_ptr<brisel::test::LocalServer> server_;  // last: stopped before what its handler uses
};

// Points the three sources' base addresses at the given origins.
inline void useHosts(platform::UserDefaults& defaults, const std::string& mirror,
                     const std::string& huggingface, const std::string& modelscope) {
  defaults.set("briselModelMirrorHost", mirror);
  defaults.set("briselHuggingFaceHost", huggingface);
  defaults.set("briselModelScopeHost", modelscope);
}

// What a model store works with, built as the program's services build it: user defaults on the
// configuration folder (a test's TempHome points it at its own), the system's network path, one
// transfer session, one piece assembler and one HTTP session for file lists. Build it before the
// stores that use it, so that it outlives them.
struct StoreParts {
  StoreParts() : StoreParts(platform::paths::configuration() / "defaults.json") {}
  explicit StoreParts(std::filesystem::path defaultsFile)
      : defaults(std::move(defaultsFile)),
        network(std::make_unique<platform::SystemNetworkMonitor>()),
        session(BackgroundDownloads::Options{.root = platform::paths::applicationSupport() / "Models",
                                             .maxConnectionsPerHost = BackgroundDownloads::concurrency()}) {}

  ModelStore::Dependencies dependencies() { return {defaults, network, session, assembler, http}; }

  platform::UserDefaults defaults;
  NetworkPath network;
  platform::HttpSession http;
  BackgroundDownloads session;
  PieceAssembler assembler;
};

}  // namespace brisel::model::test
