#pragma once

#include "model/download/BackgroundDownloads.h"
#include "model/download/PieceRun.h"

namespace brisel::model {

// The piece run's transfers over the model transfer session: BRISEL_PIECE_CONCURRENCY transfers at
// once, each into the landing file the session keeps for its key.
class SessionTransport final : public PieceTransport {
 public:
  explicit SessionTransport(BackgroundDownloads& session) : session_(session) {}

  int concurrency() const override { return static_cast<int>(BackgroundDownloads::concurrency()); }
  std::optional<platform::HttpRequest> runningRequest(const std::string& key) const override {
    return session_.runningRequest(key);
  }
  // The session hashes the bytes as they land, so merges need not read a piece a second time.
  std::optional<std::string> fetch(const std::string& key, const platform::HttpRequest& request,
                                   std::int64_t expected, OnBytes onBytes, std::stop_token stop) override {
    return session_.fetch(key, request, expected, std::move(onBytes), stop);
  }

 private:
  BackgroundDownloads& session_;
};

}  // namespace brisel::model
