// Model download throughput over loopback: a 2 GiB model file comes down as 16 pieces of 128 MiB
// through the transfer session, with several transfers at once, landing on disk as the app does.
// Beside it, the loopback line rate of the same run: one plain transfer of the same 2 GiB whose
// bytes are dropped on arrival. The server streams the bytes from memory. Every piece is hashed
// (SHA-256) as it lands, and one hash runs on one core, so the last lines give the other ceiling:
// as many threads as transfers hashing from memory, two pieces' worth each.
//
//   bench_downloads [repeats=3] [transfers...=1 8 16]

#include "model/download/BackgroundDownloads.h"
#include "platform/crypto/Digest.h"
#include "platform/Http.h"

#include "support/LocalServer.h"
#include "Smoke.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using brisel::model::BackgroundDownloads;
using Clock = std::chrono::steady_clock;

// A smoke run moves 64 MiB in 8 MiB pieces.
const std::int64_t kTotal = brisel::bench::sized(2LL << 30, 64LL << 20);
// Must divide kTotal without a remainder, since pieced() fetches kPieces whole pieces and then
// reports kTotal bytes as moved. Full run: 2 GiB / 128 MiB = 16 pieces; smoke run: 64 MiB / 8 MiB
// = 8.
const std::int64_t kPiece = brisel::bench::sized(128LL << 20, 8LL << 20);
const int kPieces = static_cast<int>(kTotal / kPiece);

// Both routes are answered from one shared 1 MiB block, so neither a disk nor a 2 GiB buffer takes
// part in the measurement. The handlers capture this, so a Server has to stay where it was built.
class Server {
 public:
  Server() : chunk_(1 << 20, 'm') {
    const auto stream = [this](std::int64_t length) {
      return [this, length](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            static_cast<std::size_t>(length), "application/octet-stream",
            [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
              (void)offset;
              // Sends at most one block per call; httplib calls the provider again with the length
              // still missing until the response is complete. The min trims the last block, and a
              // false from write ends the response.
              return sink.write(chunk_.data(), std::min(length, chunk_.size()));
            });
      };
    };
    server_ = brisel::test::LocalServer::plain([&](httplib::Server& server) {
      // httplib keeps a pool thread busy for each open connection, so the pool has to be larger
      // than the highest number of transfers at once, 16 here.
      server.new_task_queue = [] { return new httplib::ThreadPool(40); };
      server.Get("/whole", stream(kTotal));
      server.Get(R"(/piece/\d+)", stream(kPiece));
    });
  }
  std::string url(const std::string& path) const { return server_->url(path); }

 private:
  // Declared before server_ so that it is destroyed after it: handlers may still be reading the
  // block while the server shuts down.
  std::string chunk_;
  std::unique_ptr<brisel::test::LocalServer> server_;
};

// Decimal megabytes, unlike the MiB of the piece sizes: 2 GiB in 2 seconds is 2147.5 / 2, about
// 1074 MB/s.
double mbPerSecond(std::int64_t bytes, Clock::duration elapsed) {
  return static_cast<double>(bytes) / 1e6 / std::chrono::duration<double>(elapsed).count();
}

double lineRate(const Server& server) {
  brisel::platform::HttpSession session;
  std::int64_t received = 0;
  brisel::platform::HttpRequest request{.url = server.url("/whole")};
  request.onBody = [&](std::span<const std::uint8_t> bytes) {
    received += static_cast<std::int64_t>(bytes.size());
    return true;
  };
  const auto start = Clock::now();
  session.send(request);
  const auto elapsed = Clock::now() - start;
  // A short transfer is reported but still gives a figure; the rate below uses the bytes that
  // arrived, not kTotal.
  if (received != kTotal)
    std::fprintf(stderr, "line rate: %lld bytes instead of %lld\n", static_cast<long long>(received),
                 static_cast<long long>(kTotal));
  return mbPerSecond(received, elapsed);
}

// Threads draw piece numbers from a shared counter until none are left, so a slow piece holds up
// only its own thread. The session is new for each call and is built before the clock starts.
double pieced(const Server& server, const fs::path& root, int workers) {
  BackgroundDownloads session({.root = root, .maxConnectionsPerHost = workers});
  std::atomic<int> next{0};
  std::atomic<int> failures{0};
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      // The atomic increment gives each number to exactly one thread. Every thread also draws one
      // number past the end before it stops: 16 pieces and 8 workers leave the counter at 24.
      for (int k; (k = next++) < kPieces;) {
        try {
          session.fetch("bench/model\nmodel.safetensors\n" + std::to_string(k),
                        brisel::platform::HttpRequest{.url = server.url("/piece/" + std::to_string(k))},
                        kPiece, nullptr);
        } catch (const std::exception& error) {
          // Caught inside the thread, because an exception leaving a std::thread's function ends
          // the whole process. The thread goes on with the next piece.
          std::fprintf(stderr, "piece %d: %s\n", k, error.what());
          ++failures;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  const auto elapsed = Clock::now() - start;
  // Deleted after the clock was read, so the clean-up is not counted and the next run does not
  // find these pieces.
  fs::remove_all(root / "bench");
  // With a piece missing, kTotal would overstate what was moved, so the run counts as 0 and shows
  // up as the low end of the spread.
  return failures ? 0.0 : mbPerSecond(kTotal, elapsed);
}

double hashOnly(int threads) {
  const std::vector<std::uint8_t> block(std::size_t{256} << 10, 'm');
  const auto start = Clock::now();
  std::vector<std::thread> hashers;
  for (int t = 0; t < threads; ++t) {
    hashers.emplace_back([&] {
      brisel::platform::Sha256 hasher;
      // The block size divides the length evenly, so exactly the counted bytes are hashed: 256 MiB
      // / 256 KiB = 1,024 updates per thread in a full run.
      for (std::int64_t done = 0; done < 2 * kPiece; done += static_cast<std::int64_t>(block.size()))
        hasher.update(block);
      (void)hasher.finish();
    });
  }
  for (auto& t : hashers) t.join();
  // The rate of all threads together: 8 threads hash 8 x 256 MiB = 2 GiB within the one elapsed
  // time.
  return mbPerSecond(2 * kPiece * threads, Clock::now() - start);
}

struct Spread {
  double median, low, high;
};

// Takes a copy because it sorts. The list must not be empty; with an even count the median is the
// upper of the two middle values, index 2 of 4.
Spread spread(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : brisel::bench::sized(3, 1);
  const fs::path root = fs::temp_directory_path() / ("brisel-bench-downloads-" + std::to_string(::getpid()));
  fs::create_directories(root);
  Server server;

  std::vector<double> line;
  for (int r = 0; r < repeats; ++r) line.push_back(lineRate(server));
  const auto lineSpread = spread(line);
  std::printf("%lld MiB over loopback, %d repeats (median, min-max)\n",
              static_cast<long long>(kTotal >> 20), repeats);
  std::printf("%-42s %9.0f MB/s  (%.0f-%.0f)\n", "line rate, 1 plain transfer", lineSpread.median,
              lineSpread.low, lineSpread.high);
  std::vector<int> counts;
  // More transfers than pieces would leave threads with nothing to fetch, so 40 becomes 16 in a
  // full run; text that is not a number reads as 0 and becomes 1.
  for (int i = 2; i < argc; ++i) counts.push_back(std::clamp(std::atoi(argv[i]), 1, kPieces));
  if (counts.empty()) counts = {1, 8, 16};
  for (const int workers : counts) {
    std::vector<double> rates;
    for (int r = 0; r < repeats; ++r) rates.push_back(pieced(server, root, workers));
    const auto s = spread(rates);
    const std::string label = "session, " + std::to_string(workers) + " transfer(s), " +
                              std::to_string(kPiece >> 20) + " MiB pieces";
    std::printf("%-42s %9.0f MB/s  (%.0f-%.0f)  %3.0f%% of line rate\n", label.c_str(), s.median, s.low,
                s.high, 100.0 * s.median / lineSpread.median);
  }
  // Uses the same counts as the transfers above, so each hashing row can be set beside the session
  // row with that number.
  for (const int threads : counts) {
    std::vector<double> rates;
    for (int r = 0; r < repeats; ++r) rates.push_back(hashOnly(threads));
    const auto s = spread(rates);
    const std::string label = "SHA-256 from memory, " + std::to_string(threads) + " thread(s)";
    std::printf("%-42s %9.0f MB/s  (%.0f-%.0f)  %3.0f%% of line rate\n", label.c_str(), s.median, s.low,
                s.high, 100.0 * s.median / lineSpread.median);
  }
  fs::remove_all(root);
  return 0;
}
