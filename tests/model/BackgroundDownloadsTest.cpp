/*
 * Drives BackgroundDownloads over real sockets: fetches run against a server in the same process
 * that can cut, hold, redirect or misreport its answers. The tests then look at the error or
 * digest, the requests the server saw and the files on disk: the landing file, the bytes so far in
 * ".download" and the resume record in ".resume". FaultServer gets its replies from a handler,
 * often ServedFile::answer, and serves each connection on its own thread. Tests that stop a
 * transfer run fetch under std::async and wait for a progress report or bytes on disk before they
 * act.
 */
#include "model/download/BackgroundDownloads.h"
#include "ModelTestSupport.h"

#include "core/json/JsonCoding.h"
#include "model/download/DownloadError.h"
#include "platform/AtomicFile.h"
#include "platform/crypto/Digest.h"
#include "support/TempHome.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace brisel::model {
namespace {

namespace fs = std::filesystem;
using platform::HttpRequest;
using test::bytesOf;

constexpr std::int64_t MiB = 1'048'576;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A plain HTTP/1.1 server on 127.0.0.1, one request per connection, whose answers the test scripts
// byte for byte: statuses, headers, bodies shorter or longer than announced, connections dropped
// part-way, and bodies held back at a given offset until the test lets them go. (cpp-httplib answers
// Range requests by itself, so it cannot play a server that ignores or mishandles a range.)
class FaultServer {
 public:
  struct Exchange {
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
    // An absent header reads as "", the same as an empty one. Names are lowered when the request
    // is read, so `name` must be given in lower case.
    std::string header(const std::string& name) const {
      const auto found = headers.find(name);
      return found == headers.end() ? "" : found->second;
    }
  };
  struct Reply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::optional<std::size_t> contentLength;   // announced length; the body's size by default
    std::size_t dropAfter = std::string::npos;  // close the connection after this many body bytes
  };
  using Handler = std::function<Reply(const Exchange&)>;

  // Port 0 lets the system pick a free one, and getsockname reads it back for url(). The acceptor
  // starts last, since it uses the listener and the wake pipe. The members declared after it, such
  // as the lock, already exist by then, because the thread is started in the constructor's body
  // and not in the initialiser list.
  explicit FaultServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 64) != 0) {
      throw std::runtime_error("fault server: cannot listen");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("fault server: no wake pipe");
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  // Stops on events, whatever the connections are doing: the acceptor wakes on the pipe, held bodies
  // on release(), and a connection still reading a request when its socket is shut down.
  ~FaultServer() {
    // Set before release() and before the write: a held connection tests this flag under the lock
    // that release() takes, and the acceptor leaves its loop on nothing else.
    stopping_ = true;
    release();
    (void)!::write(wake_[1], "x", 1);
    // With the acceptor gone no connection can be added, so the list taken below is complete.
    acceptor_.join();
    // Join without holding the lock: a connection woken by release() takes it again to finish.
    std::vector<Connection> connections;
    {
      std::lock_guard lock(lock_);
      connections.swap(connections_);
    }
    // Wakes a connection blocked in recv, which would otherwise wait for as long as its client
    // stays connected and sends nothing. Each descriptor is closed only after its thread has
    // ended.
    for (auto& c : connections) ::shutdown(c.fd, SHUT_RDWR);
    for (auto& c : connections) {
      c.thread.join();
      ::close(c.fd);
    }
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::vector<Exchange> seen() const {
    std::lock_guard lock(lock_);
    return seen_;
  }
  // Bodies stop at this offset until release().
  void holdAt(std::size_t offset) {
    // The offset counts within each reply's body, so the answer to a resumed request starts again
    // at 0. A body that is already past it stops before its next block.
    std::lock_guard lock(lock_);
    holdAt_ = offset;
  }
  void release() {
    {
      std::lock_guard lock(lock_);
      holdAt_ = std::string::npos;
    }
    changed_.notify_all();
  }

 private:
  void acceptLoop() {
    while (!stopping_) {
      pollfd p[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      // The byte in the wake pipe is never read, so once it is written every later poll returns at
      // once and the loop comes back to its test of stopping_.
      if (::poll(p, 2, -1) <= 0 || p[1].revents) continue;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // The descriptor stays open (shut down once served) until the destructor has joined the
      // connection, so the destructor can never shut down a number the system has handed out again.
      std::lock_guard lock(lock_);
      connections_.push_back({std::thread([this, fd] {
                                // The shutdown follows every return from serve(), so a reply that
                                // announces more than its body holds ends as a broken connection
                                // instead of leaving the client waiting.
                                serve(fd);
                                ::shutdown(fd, SHUT_RDWR);
                              }),
                              fd});
    }
  }

  void serve(int fd) {
    std::string head;
    char buffer[4096];
    // The end of the head is looked for in everything received so far, since it may be split
    // between two recv calls.
    while (head.find("\r\n\r\n") == std::string::npos) {
      const auto n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      head.append(buffer, static_cast<std::size_t>(n));
    }
    Exchange exchange;
    const auto firstSpace = head.find(' ');
    // For "GET /c HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from 4.
    exchange.path = head.substr(firstSpace + 1, head.find(' ', firstSpace + 1) - firstSpace - 1);
    // Stops at the blank line: after the last header, `at` is two past the start of "\r\n\r\n" and
    // the condition fails. "Range: bytes=5-" is kept as "range" with the value "bytes=5-".
    for (std::size_t at = head.find("\r\n") + 2; at < head.find("\r\n\r\n");) {
      const auto end = head.find("\r\n", at);
      const auto line = head.substr(at, end - at);
      const auto colon = line.find(':');
      std::string name = line.substr(0, colon);
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      exchange.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
      at = end + 2;
    }
    {
      // Recorded before the handler runs, and so before the client can get an answer: once a fetch
      // returns, its requests are in seen().
      std::lock_guard lock(lock_);
      seen_.push_back(exchange);
    }
    // Called without the lock and possibly from several connection threads at once, which is why
    // the handlers that count requests use an atomic.
    const Reply reply = handler_(exchange);
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nConnection: close\r\n";
    for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
    out += "Content-Length: " + std::to_string(reply.contentLength.value_or(reply.body.size())) + "\r\n\r\n";
    if (!sendAll(fd, out)) return;
    const std::size_t end = std::min(reply.body.size(), reply.dropAfter);
    for (std::size_t sent = 0; sent < end;) {
      {
        // A held body is let go after a while at the latest, so a test that stops early can never
        // leave a client (and the test waiting for it) hanging on this server.
        std::unique_lock lock(lock_);
        if (!changed_.wait_for(lock, std::chrono::seconds(60), [&] { return stopping_ || sent < holdAt_; }))
          return;
      }
      std::size_t chunk = std::min<std::size_t>(64 * 1024, end - sent);
      {
        std::lock_guard lock(lock_);
        // The block is shortened so that exactly the held number of bytes goes out: with
        // holdAt(MiB + 1), sixteen blocks of 65,536, then 1 byte, then the wait. The comparison
        // keeps the unsigned subtraction from wrapping if the hold was moved back in between.
        if (holdAt_ > sent) chunk = std::min(chunk, holdAt_ - sent);
      }
      if (!sendAll(fd, std::string_view(reply.body).substr(sent, chunk))) return;
      sent += chunk;
    }
    if (reply.dropAfter != std::string::npos) ::shutdown(fd, SHUT_RDWR);
  }

  // send may take part of the data, so the rest is offered again. MSG_NOSIGNAL turns a client that
  // has gone, as after a cancel, into a false result instead of a SIGPIPE that would end the test
  // program.
  static bool sendAll(int fd, std::string_view data) {
    while (!data.empty()) {
      const auto n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  struct Connection {
    std::thread thread;
    int fd = -1;
  };

  Handler handler_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  // Guards connections_, seen_ and holdAt_; it is mutable because seen() is const. stopping_ is
  // atomic because the acceptor reads it without this lock.
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Connection> connections_;
  std::vector<Exchange> seen_;
  std::size_t holdAt_ = std::string::npos;
};

FaultServer::Reply replyWith(int status, std::string body = {},
                             std::vector<std::pair<std::string, std::string>> headers = {}) {
  FaultServer::Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.headers = std::move(headers);
  return reply;
}

// A well-behaved file on a server: honours "Range: bytes=N-" and "bytes=A-B", and If-Range against
// its entity tag; `ignoreRanges` plays a server that always sends the whole file.
struct ServedFile {
  std::string body;
  std::string etag = "\"v1\"";
  bool ignoreRanges = false;
  bool honoursIfRange = true;

  FaultServer::Reply answer(const FaultServer::Exchange& exchange) const {
    FaultServer::Reply reply;
    reply.headers = {{"ETag", etag}, {"Accept-Ranges", "bytes"}};
    const auto range = exchange.header("range");
    const auto ifRange = exchange.header("if-range");
    // An If-Range tag that no longer matches gets the whole file in a 200, so a client cannot join
    // new bytes to old ones. With honoursIfRange off the range is served regardless.
    const bool useRange =
        !range.empty() && !ignoreRanges && (!honoursIfRange || ifRange.empty() || ifRange == etag);
    if (!useRange) {
      reply.body = body;
      return reply;
    }
    const auto dash = range.find('-');
    // "bytes=" takes 6 characters: "bytes=100-199" has its dash at 9 and gives 100 and 199, both
    // included, hence 100 bytes. "bytes=500-" has nothing after the dash and runs to the last byte
    // of the file.
    const std::size_t first = std::stoull(range.substr(6, dash - 6));
    const std::size_t last = dash + 1 < range.size() ? std::stoull(range.substr(dash + 1)) : body.size() - 1;
    if (first >= body.size()) {
      reply.status = 416;
      return reply;
    }
    reply.status = 206;
    reply.body = body.substr(first, last - first + 1);
    reply.headers.push_back({"Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) +
                                                  "/" + std::to_string(body.size())});
    return reply;
  }
};

// Without `range` this asks for the whole file, the kind of request that may continue from a
// resume record; with one, the range is to be sent as it stands.
HttpRequest get(const std::string& url, std::optional<std::string> range = std::nullopt) {
  HttpRequest request{.url = url};
  request.followRedirects = true;  // as the model sources' requests do
  if (range) request.headers.push_back({"Range", *range});
  return request;
}

// Waits (bounded) until a condition holds; for handing control between the test and a transfer.
template <class Predicate>
bool eventually(Predicate predicate) {
  // About ten seconds at most. Running out gives false instead of a failure, so callers wrap the
  // call in ASSERT_TRUE.
  for (int i = 0; i < 1000; ++i) {
    if (predicate()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return predicate();
}

class BackgroundDownloadsTest : public ::testing::Test {
 protected:
  // The order of these three matters: root is built from home and session from root, and at the
  // end of a test they go in reverse, so the session is gone before home is.
  brisel::test::TempHome home;
  fs::path root = home.root() / "Models";
  BackgroundDownloads session{{.root = root, .maxConnectionsPerHost = 8}};

  // A key is three fields parted by newlines: the model, the file, and "-" for the whole file or
  // the number of a piece.
  static constexpr const char* fileKey = "owner/name\nconfig.json\n-";
  static constexpr const char* pieceKey = "owner/name\nmodel.safetensors\n7";

  fs::path landingOf(const std::string& key) const { return *session.landing(key); }
  static fs::path resumeOf(const fs::path& landing) { return landing.string() + ".resume"; }
  static fs::path partialOf(const fs::path& landing) { return landing.string() + ".download"; }

  // Catches whatever type was thrown and gives null on success. Held as a value, the exception can
  // come out of a std::async thread and be sorted later by downloadError() or cancelled().
  template <class Function>
  std::exception_ptr failureOf(Function function) {
    try {
      function();
    } catch (...) {
      return std::current_exception();
    }
    return nullptr;
  }
  // Empty both on success and for an exception of another type, so an ASSERT_TRUE on it stops the
  // test in either case.
  static std::optional<DownloadError> downloadError(std::exception_ptr error) {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const DownloadError& e) {
      return e;
    } catch (...) {}
    return std::nullopt;
  }
  static bool cancelled(std::exception_ptr error) {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const DownloadCancelled&) {
      return true;
    } catch (...) {}
    return false;
  }
};

TEST(BackgroundDownloadsConcurrency, ReadsTheSettingAndClampsIt) {
  // Text that is not a plain whole number counts as unset, stray spaces included, and so does a
  // number too long for 64 bits: it gives 8, not the upper end. Numbers that do parse are held to
  // 1 through 16, so "40" gives 16 and "-3" gives 1.
  const std::pair<const char*, std::int64_t> cases[] = {
      {nullptr, 8}, {"", 8},  {"abc", 8}, {" 4", 8}, {"4 ", 8},  {"99999999999999999999", 8},
      {"+-3", 8},   {"0", 1}, {"-3", 1},  {"+5", 5}, {"16", 16}, {"40", 16},
      {"1", 1},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(BackgroundDownloads::concurrencyFrom(value), expected) << (value ? value : "(unset)");
  }
}

TEST_F(BackgroundDownloadsTest, LandingFilesFollowTheKey) {
  // The third field decides the kind: "-", an empty field and " 7" mean the whole file, while "7"
  // and "+12" are piece numbers padded to three digits, and 1234 keeps its four. Two fields or
  // four, or an empty file name, give no landing file.
  const std::vector<std::pair<std::string, std::optional<fs::path>>> cases = {
      {"owner/name\nconfig.json\n-", root / "owner/name/config.json.part"},
      {"owner/name\nconfig.json\n", root / "owner/name/config.json.part"},
      {"owner/name\nconfig.json\n 7", root / "owner/name/config.json.part"},
      {"owner/name\nmodel.safetensors\n7", root / "owner/name/model.safetensors.parts/007.bin"},
      {"owner/name\nmodel.safetensors\n+12", root / "owner/name/model.safetensors.parts/012.bin"},
      {"owner/name\nmodel.safetensors\n1234", root / "owner/name/model.safetensors.parts/1234.bin"},
      {"owner/name\nsub/file.json\n-", root / "owner/name/sub/file.json.part"},
      {"owner/name\nconfig.json", std::nullopt},
      {"owner/name\nconfig.json\n-\n", std::nullopt},
      // Paths that would leave the models root.
      {"owner/name\n../../../.bashrc\n-", std::nullopt},
      {"owner/name\n/etc/passwd\n-", std::nullopt},
      {"..\nconfig.json\n-", std::nullopt},
      {"owner/name\n\n-", std::nullopt},
  };
  for (const auto& [key, expected] : cases) {
    EXPECT_EQ(session.landing(key), expected) << key;
  }
  EXPECT_EQ(BackgroundDownloads::pieceFile(root / "m.safetensors", 0), root / "m.safetensors.parts/000.bin");
}

TEST_F(BackgroundDownloadsTest, SizeIsMinusOneForAMissingFile) {
  EXPECT_EQ(BackgroundDownloads::size(root / "nothing"), -1);
  platform::writeFileAtomically(root / "five", "12345");
  EXPECT_EQ(BackgroundDownloads::size(root / "five"), 5);
}

TEST_F(BackgroundDownloadsTest, DownloadsAWholeFileAndReportsBytesOncePerMiB) {
  // 2,500,000 lies between 2 MiB (2,097,152) and 3 MiB, which leaves room for two progress steps
  // before the end of the body.
  ServedFile file{bytesOf(2'500'000)};
  FaultServer server([&](const auto& exchange) { return file.answer(exchange); });
  std::vector<std::int64_t> reports;
  session.fetch(fileKey, get(server.url("/config.json")), 2'500'000,
                [&](std::int64_t n) { reports.push_back(n); });

  const auto landing = landingOf(fileKey);
  EXPECT_EQ(readAll(landing), file.body);
  EXPECT_FALSE(fs::exists(partialOf(landing)));
  EXPECT_FALSE(fs::exists(resumeOf(landing)));
  EXPECT_TRUE(session.runningKeys().empty());
  // The first write at or past 1 MiB, once more after another MiB, the end of the body, and the
  // landed size.
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_GE(reports[0], MiB);
  EXPECT_LT(reports[0], 2 * MiB);
  EXPECT_GE(reports[1] - reports[0], MiB);
  EXPECT_EQ(reports[2], 2'500'000);
  EXPECT_EQ(reports[3], 2'500'000);
}

TEST_F(BackgroundDownloadsTest, ACompleteLandingFileMakesNoRequest) {
  // A request would be answered 500 and fail the fetch, so the fetch can succeed only from the
  // file on disk. Its one report is that file's size.
  FaultServer server([](const auto&) { return replyWith(500); });
  platform::writeFileAtomically(landingOf(fileKey), "abcd");
  std::vector<std::int64_t> reports;
  session.fetch(fileKey, get(server.url("/config.json")), 4, [&](std::int64_t n) { reports.push_back(n); });
  EXPECT_EQ(reports, std::vector<std::int64_t>{4});
  EXPECT_TRUE(server.seen().empty());
}

TEST_F(BackgroundDownloadsTest, AMalformedOrEscapingKeyTransfersNothing) {
  FaultServer server([](const auto&) { return replyWith(200, "x"); });
  // Neither key has a landing file. fetch then returns without throwing, so a caller gets no error
  // to go by. The null callback stands for a caller that wants no reports.
  for (const std::string key : {"owner/name\nconfig.json", "owner/name\n../../escape\n-"}) {
    session.fetch(key, get(server.url("/x")), 1, nullptr);
  }
  EXPECT_TRUE(server.seen().empty());
  EXPECT_FALSE(fs::exists(home.root() / "escape.part"));
}

TEST_F(BackgroundDownloadsTest, AcceptsOnlyTheStatusThatFitsTheRequest) {
  const std::string body = bytesOf(1000);
  struct Case {
    int status;
    bool ranged;
    std::optional<long> failure;  // DownloadError::http(status) expected, else success
  };
  // What decides is whether the request had a Range, not the key, which is the same piece
  // throughout. A 200 to a ranged request would put the whole file where one piece belongs.
  const Case cases[] = {
      {404, false, 404},          {500, false, 500},
      {404, true, 404},           {200, true, 200},  // a ranged request answered with the whole file
      {206, false, std::nullopt},                    // an unranged request answered 206 is taken
      {200, false, std::nullopt}, {206, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + (c.ranged ? " ranged" : ""));
    FaultServer server([&](const auto&) { return replyWith(c.status, body); });
    const auto error = failureOf([&] {
      session.fetch(
          pieceKey,
          get(server.url("/m"), c.ranged ? std::optional<std::string>("bytes=0-999") : std::nullopt), 1000,
          nullptr);
    });
    const auto landing = landingOf(pieceKey);
    if (c.failure) {
      EXPECT_EQ(downloadError(error), DownloadError::http(*c.failure));
      EXPECT_FALSE(fs::exists(landing));
    } else {
      EXPECT_FALSE(error);
      EXPECT_EQ(readAll(landing), body);
    }
    EXPECT_FALSE(fs::exists(partialOf(landing)));
    // Otherwise the next case would find 1000 bytes already landed and make no request. Removing a
    // file that is not there is no error.
    fs::remove(landing);
  }
}

TEST_F(BackgroundDownloadsTest, ABodyOfTheWrongSizeIsRefusedAndLeavesNoLandingFile) {
  const std::string body = bytesOf(5000);
  const std::pair<std::string, std::string> keys[] = {
      {fileKey, "config.json came down the wrong size."},
      {pieceKey, "model.safetensors piece 7 came down the wrong size."},
  };
  for (const auto& [key, text] : keys) {
    // Each reply announces its true length, so the transfer itself ends normally and the mismatch
    // with the expected 5000 bytes is what gives it away: too few, one too many, and far too many.
    for (const std::size_t served : {std::size_t{4000}, std::size_t{5001}, std::size_t{3 * MiB}}) {
      SCOPED_TRACE(key + " " + std::to_string(served));
      FaultServer server([&](const auto&) { return replyWith(200, bytesOf(served)); });
      const auto error =
          downloadError(failureOf([&] { session.fetch(key, get(server.url("/f")), 5000, nullptr); }));
      ASSERT_TRUE(error);
      EXPECT_EQ(error->kind(), DownloadError::Kind::sizeMismatch);
      EXPECT_STREQ(error->what(), text.c_str());
      EXPECT_FALSE(fs::exists(landingOf(key)));
      EXPECT_FALSE(fs::exists(partialOf(landingOf(key))));
    }
  }
}

// A body that ends early after filling several write blocks, announced as such or cut off: the
// blocks already written and hashed must not make it count as landed.
TEST_F(BackgroundDownloadsTest, AShortBodyOverSeveralWriteBlocksLandsNothing) {
  const std::int64_t expected = 3 * MiB;
  for (const bool announced : {true, false}) {
    SCOPED_TRACE(announced ? "announced short" : "cut off");
    FaultServer server([&](const auto&) {
      auto reply = replyWith(200, bytesOf(2 * MiB + 7));
      // The same bytes, but announced as 3 MiB: the connection ends with bytes still owed, which
      // counts as offline, while a reply that is complete but short counts as sizeMismatch.
      if (!announced) reply.contentLength = static_cast<std::size_t>(expected);
      return reply;
    });
    const auto error =
        downloadError(failureOf([&] { session.fetch(pieceKey, get(server.url("/p")), expected, nullptr); }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), announced ? DownloadError::Kind::sizeMismatch : DownloadError::Kind::offline);
    EXPECT_FALSE(fs::exists(landingOf(pieceKey)));
    EXPECT_TRUE(session.runningKeys().empty());
    // Both rounds use pieceKey, so nothing of the first may be left for the second to continue
    // from.
    fs::remove(partialOf(landingOf(pieceKey)));
    fs::remove(resumeOf(landingOf(pieceKey)));
  }
}

TEST_F(BackgroundDownloadsTest, ADroppedConnectionResumesWithOnlyTheMissingBytes) {
  ServedFile file{bytesOf(3 * MiB)};
  std::atomic<int> requests{0};
  FaultServer server([&](const auto& exchange) {
    auto reply = file.answer(exchange);
    if (requests++ == 0) reply.dropAfter = MiB + 12345;
    return reply;
  });
  const auto error =
      downloadError(failureOf([&] { session.fetch(fileKey, get(server.url("/c")), 3 * MiB, nullptr); }));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), DownloadError::Kind::offline);

  const auto landing = landingOf(fileKey);
  EXPECT_FALSE(fs::exists(landing));
  const auto record = core::Json::parse(readAll(resumeOf(landing)));
  const auto received = record.at("received").get<std::int64_t>();
  EXPECT_GT(received, 0);
  // An upper bound and not an equality: the client need not have taken in everything sent before
  // the break. What must hold is that the record and the partial file agree, because the next
  // request starts at that offset.
  EXPECT_LE(received, MiB + 12345);
  EXPECT_EQ(BackgroundDownloads::size(partialOf(landing)), received);

  std::vector<std::int64_t> reports;
  session.fetch(fileKey, get(server.url("/c")), 3 * MiB, [&](std::int64_t n) { reports.push_back(n); });
  EXPECT_EQ(readAll(landing), file.body);
  const auto seen = server.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].header("range"), "");
  // Open-ended, from the first missing byte: with 1,000,000 bytes received it reads
  // "bytes=1000000-". The entity tag goes along in If-Range, so a file that has changed can come
  // back whole.
  EXPECT_EQ(seen[1].header("range"), "bytes=" + std::to_string(received) + "-");
  EXPECT_EQ(seen[1].header("if-range"), file.etag);
  // Totals count the bytes from before the break.
  ASSERT_FALSE(reports.empty());
  EXPECT_GT(reports.front(), received);
  EXPECT_EQ(reports.back(), 3 * MiB);
  EXPECT_FALSE(fs::exists(resumeOf(landing)));
  EXPECT_FALSE(fs::exists(partialOf(landing)));
}

// The digest a fetch returns is the SHA-256 of the whole landed file, computed while the bytes came
// in: over several write blocks, after a resume (the kept prefix first), and when a resume has to
// start over with the server's new bytes.
TEST_F(BackgroundDownloadsTest, TheReturnedDigestIsOfTheLandedFile) {
  struct Case {
    const char* name;
    std::size_t length;
    std::size_t dropFirstAfter;  // npos: the first request goes through
    bool changeFileAfterDrop;
  };
  const Case cases[] = {
      {"one request", 2'500'000, std::string::npos, false},
      {"a tiny body", 3, std::string::npos, false},
      {"resumed after a break", 3 * MiB, MiB + 12345, false},
      {"resumed after a break within the first write block", 3 * MiB, 1000, false},
      {"started over for a changed file", 2 * MiB, MiB, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServedFile file{bytesOf(c.length)};
    std::atomic<int> requests{0};
    FaultServer server([&](const auto& exchange) {
      auto reply = file.answer(exchange);
      if (requests++ == 0) reply.dropAfter = c.dropFirstAfter;
      return reply;
    });
    const auto expected = static_cast<std::int64_t>(c.length);
    if (c.dropFirstAfter != std::string::npos) {
      EXPECT_EQ(
          downloadError(failureOf([&] { session.fetch(fileKey, get(server.url("/c")), expected, nullptr); })),
          DownloadError::offline());
      ASSERT_TRUE(fs::exists(resumeOf(landingOf(fileKey))));
      if (c.changeFileAfterDrop) {
        // No handler is reading `file` now: the broken reply was built before its body was sent,
        // and that fetch has ended. The new body has the old length, so the size alone would not
        // show the change.
        file.body = bytesOf(c.length, 2);
        file.etag = "\"v2\"";
      }
    }
    const auto digest = session.fetch(fileKey, get(server.url("/c")), expected, nullptr);
    ASSERT_EQ(readAll(landingOf(fileKey)), file.body);
    EXPECT_EQ(digest, platform::hexEncode(platform::sha256(platform::asBytes(file.body))));
    // A landing file that is already complete transfers nothing and has no digest to give.
    EXPECT_EQ(session.fetch(fileKey, get(server.url("/c")), expected, nullptr), std::nullopt);
    // Two cases in a row share the length 3 MiB; a file left here would let the second finish
    // without a request.
    fs::remove(landingOf(fileKey));
  }
}

// After a break, the file on the server is not what the resume record describes, or the server
// does not do ranges: the transfer starts over and lands the server's current bytes.
TEST_F(BackgroundDownloadsTest, AResumeTheServerCannotHonourStartsOver) {
  struct Case {
    const char* name;
    bool ignoreRanges;
    bool changeFile;
    bool honoursIfRange;
    std::size_t requests;
  };
  // `requests` counts the dropped one too. A 200 needs no further request, as it already carries
  // the whole file; a 206 with another tag cannot be joined to the kept bytes, so a third request
  // goes out.
  const Case cases[] = {
      {"200 to a range", true, false, true, 2},
      {"changed file, If-Range honoured", false, true, true, 2},
      {"changed file, If-Range ignored", false, true, false, 3},  // the 206 is refused, asked again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServedFile file{bytesOf(2 * MiB)};
    file.honoursIfRange = c.honoursIfRange;
    std::atomic<int> requests{0};
    FaultServer server([&](const auto& exchange) {
      auto reply = file.answer(exchange);
      if (requests++ == 0) reply.dropAfter = MiB;
      return reply;
    });
    EXPECT_TRUE(failureOf([&] { session.fetch(fileKey, get(server.url("/c")), 2 * MiB, nullptr); }));
    ASSERT_TRUE(fs::exists(resumeOf(landingOf(fileKey))));
    file.ignoreRanges = c.ignoreRanges;
    if (c.changeFile) {
      file.body = bytesOf(2 * MiB, 2);
      file.etag = "\"v2\"";
    }
    session.fetch(fileKey, get(server.url("/c")), 2 * MiB, nullptr);
    EXPECT_EQ(readAll(landingOf(fileKey)), file.body);
    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), c.requests);
    // In the two-request cases the last request is the attempt to resume and carries a Range; a
    // third request starts over and has none.
    EXPECT_EQ(seen.back().header("range").empty(), c.requests == 3);
    fs::remove(landingOf(fileKey));
  }
}

// A resume record is only trusted for the same address, with a validator, and when the bytes it
// names are on disk; otherwise the transfer starts from byte 0 instead of splicing wrong bytes.
TEST_F(BackgroundDownloadsTest, AnUnusableResumeRecordStartsFromTheBeginning) {
  ServedFile file{bytesOf(4000)};
  FaultServer server([&](const auto& exchange) { return file.answer(exchange); });
  const auto landing = landingOf(fileKey);
  const std::string url = server.url("/c");
  struct Case {
    const char* name;
    std::string record;
    std::size_t bytesOnDisk;
  };
  // Each row spoils one thing in a record that would otherwise do: the address, the byte count
  // (999 on disk against 1000 claimed), the validator or the JSON. A weak tag, marked W/, does not
  // promise identical bytes, so HTTP does not allow it in If-Range.
  const Case cases[] = {
      {"another address", R"({"url":")" + server.url("/old") + R"(","received":1000,"etag":"\"v1\""})", 1000},
      {"bytes missing", R"({"url":")" + url + R"(","received":1000,"etag":"\"v1\""})", 999},
      {"no validator", R"({"url":")" + url + R"(","received":1000})", 1000},
      {"weak tag only", R"({"url":")" + url + R"(","received":1000,"etag":"W/\"v1\""})", 1000},
      {"not JSON", "{", 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A run of x's kept by mistake would show when the landing file is compared with the served
    // body.
    platform::writeFileAtomically(partialOf(landing), std::string(c.bytesOnDisk, 'x'));
    platform::writeFileAtomically(resumeOf(landing), c.record);
    session.fetch(fileKey, get(url), 4000, nullptr);
    EXPECT_EQ(readAll(landing), file.body);
    EXPECT_EQ(server.seen().back().header("range"), "");
    EXPECT_FALSE(fs::exists(resumeOf(landing)));
    fs::remove(landing);
  }
}

TEST_F(BackgroundDownloadsTest, ARangedRequestNeverUsesResumeData) {
  const std::string body = bytesOf(4000);
  FaultServer server([&](const auto& exchange) { return ServedFile{body}.answer(exchange); });
  const auto landing = landingOf(pieceKey);
  // The record matches in address, tag and length, and the bytes are the right start of this
  // piece, so the request's own Range is the one reason not to use it. Resuming would have asked
  // from 1500 on; the server must see the range as given.
  platform::writeFileAtomically(partialOf(landing), body.substr(1000, 500));
  platform::writeFileAtomically(resumeOf(landing),
                                R"({"url":")" + server.url("/m") + R"(","received":500,"etag":"\"v1\""})");
  session.fetch(pieceKey, get(server.url("/m"), "bytes=1000-1999"), 1000, nullptr);
  EXPECT_EQ(readAll(landing), body.substr(1000, 1000));
  ASSERT_EQ(server.seen().size(), 1u);
  EXPECT_EQ(server.seen()[0].header("range"), "bytes=1000-1999");
  EXPECT_FALSE(fs::exists(resumeOf(landing)));
}

TEST_F(BackgroundDownloadsTest, ARedirectKeepsTheRange) {
  const std::string body = bytesOf(4000);
  FaultServer server([&](const FaultServer::Exchange& exchange) {
    // The Location has no host, so the client has to resolve it against the first address. The
    // Range must go out again with the second request, or 4000 bytes would come for a piece of
    // 100.
    if (exchange.path == "/moved") return replyWith(302, "", {{"Location", "/stored/m"}});
    return ServedFile{body}.answer(exchange);
  });
  session.fetch(pieceKey, get(server.url("/moved"), "bytes=100-199"), 100, nullptr);
  EXPECT_EQ(readAll(landingOf(pieceKey)), body.substr(100, 100));
  const auto seen = server.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].path, "/stored/m");
  EXPECT_EQ(seen[1].header("range"), "bytes=100-199");
}

// A transfer stopped by its caller or paused keeps its bytes and resume record, and the next fetch
// of the same request continues from them.
TEST_F(BackgroundDownloadsTest, CancellingKeepsResumeDataForTheNextFetch) {
  for (const bool byPause : {false, true}) {
    SCOPED_TRACE(byPause ? "pause" : "stop token");
    ServedFile file{bytesOf(3 * MiB)};
    FaultServer server([&](const auto& exchange) { return file.answer(exchange); });
    // The 3 MiB body cannot finish while it is held at 2 MiB, so the transfer is sure to be
    // running when it is stopped.
    server.holdAt(2 * MiB);
    std::stop_source stop;
    std::promise<void> started;
    std::atomic<bool> once{false};
    auto fetching = std::async(std::launch::async, [&] {
      return failureOf([&] {
        session.fetch(
            fileKey, get(server.url("/c")), 3 * MiB,
            [&](std::int64_t n) {
              // The exchange lets a single report through, as setting a promise twice throws.
              // Waiting for 1 MiB makes sure there are bytes to resume from.
              if (n >= MiB && !once.exchange(true)) started.set_value();
            },
            stop.get_token());
      });
    });
    started.get_future().wait();
    ASSERT_TRUE(session.runningRequest(fileKey));
    EXPECT_EQ(session.runningRequest(fileKey)->url, server.url("/c"));
    if (byPause)
      session.pause(fileKey);
    else
      stop.request_stop();
    EXPECT_TRUE(cancelled(fetching.get()));
    EXPECT_FALSE(session.runningRequest(fileKey));

    const auto landing = landingOf(fileKey);
    // Read after the fetch has ended, when the record is complete; it must cover at least the 1
    // MiB already reported.
    const auto received = core::Json::parse(readAll(resumeOf(landing))).at("received").get<std::int64_t>();
    EXPECT_GE(received, MiB);
    server.release();
    const auto digest = session.fetch(fileKey, get(server.url("/c")), 3 * MiB, nullptr);
    EXPECT_EQ(readAll(landing), file.body);
    EXPECT_EQ(digest, platform::hexEncode(platform::sha256(platform::asBytes(file.body))));
    EXPECT_EQ(server.seen().back().header("range"), "bytes=" + std::to_string(received) + "-");
    fs::remove(landing);
  }
}

TEST_F(BackgroundDownloadsTest, DiscardStopsOnlyThatModelAndDropsItsBytes) {
  ServedFile file{bytesOf(2 * MiB)};
  FaultServer server([&](const auto& exchange) { return file.answer(exchange); });
  server.holdAt(MiB + 1);
  // "a/b" is a prefix of "a/bc", so matching the start of the key instead of its whole first field
  // would stop both transfers.
  const std::string doomed = "a/b\nconfig.json\n-";
  const std::string kept = "a/bc\nconfig.json\n-";
  auto start = [&](const std::string& key) {
    return std::async(std::launch::async, [&, key] {
      return failureOf([&] { session.fetch(key, get(server.url("/c")), 2 * MiB, nullptr); });
    });
  };
  auto first = start(doomed);
  auto second = start(kept);
  // Without bytes on disk before the discard, the missing files checked at the end would prove
  // nothing.
  ASSERT_TRUE(eventually([&] {
    return BackgroundDownloads::size(partialOf(landingOf(doomed))) > 0 &&
           BackgroundDownloads::size(partialOf(landingOf(kept))) > 0;
  }));
  session.discard("a/b");
  EXPECT_TRUE(cancelled(first.get()));
  EXPECT_EQ(session.runningKeys(), std::vector<std::string>{kept});
  server.release();
  EXPECT_FALSE(second.get());
  EXPECT_EQ(readAll(landingOf(kept)), file.body);
  EXPECT_FALSE(fs::exists(resumeOf(landingOf(doomed))));
  EXPECT_FALSE(fs::exists(partialOf(landingOf(doomed))));
}

TEST_F(BackgroundDownloadsTest, SaveForQuitStopsEveryTransferWithResumeData) {
  // A generous deadline: this test is about what is saved, not about how fast a loaded machine stops.
  BackgroundDownloads quitting(
      {.root = root, .maxConnectionsPerHost = 8, .quitWait = std::chrono::seconds(30)});
  ServedFile file{bytesOf(2 * MiB)};
  std::vector<std::string> keys;
  // Declared before the server, so that on any early exit the server (which lets held bodies go when
  // it stops) is gone before the fetches are waited for.
  std::vector<std::future<std::exception_ptr>> fetches;
  FaultServer server([&](const auto& exchange) { return file.answer(exchange); });
  server.holdAt(MiB + 1);
  for (int i = 0; i < 3; ++i) {
    keys.push_back("owner/name\nmodel.safetensors\n" + std::to_string(i));
    // `key` is a copy: a later push_back may move the strings, and a reference to keys.back()
    // would be left dangling.
    fetches.push_back(std::async(std::launch::async, [&, key = keys.back()] {
      return failureOf([&] { quitting.fetch(key, get(server.url("/c")), 2 * MiB, nullptr); });
    }));
  }
  ASSERT_TRUE(eventually([&] { return quitting.runningKeys().size() == 3; }));
  // Being listed as running is not enough: a transfer stopped before its first bytes has received
  // nothing for a record to describe.
  ASSERT_TRUE(eventually([&] {
    return std::all_of(keys.begin(), keys.end(), [&](const auto& key) {
      return BackgroundDownloads::size(partialOf(landingOf(key))) > 0;
    });
  }));
  quitting.saveForQuit();
  // By the time it returns, every transfer has written its resume record.
  for (const auto& key : keys) EXPECT_TRUE(fs::exists(resumeOf(landingOf(key)))) << key;
  // Waited for only after the records were checked, so it is saveForQuit and not these waits that
  // saw them to disk.
  for (auto& f : fetches) EXPECT_TRUE(cancelled(f.get()));
  EXPECT_TRUE(quitting.runningKeys().empty());
}

TEST_F(BackgroundDownloadsTest, SaveForQuitGivesUpAtItsDeadline) {
  BackgroundDownloads session(
      {.root = root, .maxConnectionsPerHost = 8, .quitWait = std::chrono::milliseconds(200)});
  ServedFile file{bytesOf(3 * MiB)};
  FaultServer server([&](const auto& exchange) { return file.answer(exchange); });
  // A byte callback that does not come back keeps the transfer from writing its resume data.
  std::promise<void> inCallback;
  std::promise<void> letGo;
  auto letGoFuture = letGo.get_future().share();
  std::atomic<bool> once{false};
  auto fetching = std::async(std::launch::async, [&] {
    return failureOf([&] {
      session.fetch(fileKey, get(server.url("/c")), 3 * MiB, [&](std::int64_t) {
        // Blocks on the first report only; later ones pass straight through, and the promise is
        // set once.
        if (!once.exchange(true)) {
          inCallback.set_value();
          letGoFuture.wait();
        }
      });
    });
  });
  inCallback.get_future().wait();
  session.saveForQuit();
  // A fetch still running at this point shows that saveForQuit came back at its 200 ms deadline
  // without it.
  EXPECT_EQ(fetching.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  // saveForQuit gave up waiting but its stop still stands: once the callback returns, the transfer
  // ends as cancelled and writes its record after all.
  letGo.set_value();
  EXPECT_TRUE(cancelled(fetching.get()));
  EXPECT_TRUE(fs::exists(resumeOf(landingOf(fileKey))));
}

TEST_F(BackgroundDownloadsTest, ASecondFetchOfARunningTransferWaitsForItOrReplacesIt) {
  ServedFile file{bytesOf(2 * MiB)};
  FaultServer server([&](const auto& exchange) { return file.answer(exchange); });
  server.holdAt(MiB + 100);
  std::promise<void> started;
  std::atomic<bool> once{false};
  auto first = std::async(std::launch::async, [&] {
    return failureOf([&] {
      session.fetch(fileKey, get(server.url("/c")), 2 * MiB, [&](std::int64_t n) {
        if (n >= MiB && !once.exchange(true)) started.set_value();
      });
    });
  });
  started.get_future().wait();

  // Same address: the second caller joins the running transfer and gets its bytes so far first.
  std::atomic<std::int64_t> firstJoined{-1};
  std::atomic<std::int64_t> lastJoined{-1};
  auto second = std::async(std::launch::async, [&] {
    return failureOf([&] {
      session.fetch(fileKey, get(server.url("/c")), 2 * MiB, [&](std::int64_t n) {
        // Fresh for each call, because a failed compare_exchange writes the current value into it.
        // firstJoined thus keeps the first report and lastJoined the latest.
        std::int64_t none = -1;
        firstJoined.compare_exchange_strong(none, n);
        lastJoined = n;
      });
    });
  });
  // Must be seen before release(): a second fetch that came after the first had landed would find
  // the finished file and make no request either, so the count below would not show a join.
  ASSERT_TRUE(eventually([&] { return firstJoined >= 0; }));
  EXPECT_GE(firstJoined, MiB);
  server.release();
  EXPECT_FALSE(first.get());
  EXPECT_FALSE(second.get());
  EXPECT_EQ(server.seen().size(), 1u);
  EXPECT_EQ(lastJoined, 2 * MiB);
  EXPECT_EQ(readAll(landingOf(fileKey)), file.body);

  // Another address: the running transfer is cancelled and the new one lands its own bytes.
  const std::string other = bytesOf(2 * MiB, 3);
  FaultServer otherServer([&](const auto& exchange) { return ServedFile{other}.answer(exchange); });
  // A landed file of the right size would end the third fetch before it asked the server.
  fs::remove(landingOf(fileKey));
  server.holdAt(MiB);
  std::promise<void> restarted;
  std::atomic<bool> again{false};
  auto third = std::async(std::launch::async, [&] {
    return failureOf([&] {
      session.fetch(fileKey, get(server.url("/c")), 2 * MiB, [&](std::int64_t n) {
        if (n >= MiB && !again.exchange(true)) restarted.set_value();
      });
    });
  });
  restarted.get_future().wait();
  // Runs on the test's own thread against a server that holds nothing back, so it returns once the
  // other file has landed.
  session.fetch(fileKey, get(otherServer.url("/d")), 2 * MiB, nullptr);
  EXPECT_TRUE(cancelled(third.get()));
  EXPECT_EQ(readAll(landingOf(fileKey)), other);
  server.release();
}

TEST_F(BackgroundDownloadsTest, ManyTransfersRunAtOnceFromSeveralThreads) {
  // Sixteen ranges of 65,536 bytes serve 32 pieces: k and k + 16 ask for the same bytes but land
  // in different files. Piece 17, like piece 1, asks for 65536-131071.
  ServedFile file{bytesOf(16 * 65536)};
  FaultServer server([&](const auto& exchange) { return file.answer(exchange); });
  constexpr int pieces = 32;
  constexpr std::int64_t pieceSize = 65536;
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  std::atomic<int> failures{0};
  for (int w = 0; w < 8; ++w) {
    workers.emplace_back([&] {
      for (int k; (k = next++) < pieces;) {
        const auto first = (k % 16) * pieceSize;
        const auto range = "bytes=" + std::to_string(first) + "-" + std::to_string(first + pieceSize - 1);
        try {
          session.fetch("owner/name\nmodel.safetensors\n" + std::to_string(k), get(server.url("/m"), range),
                        pieceSize, nullptr);
        } catch (...) {
          // An exception leaving a std::thread ends the program, so failures are counted here and
          // checked after the joins.
          ++failures;
        }
      }
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(failures, 0);
  for (int k = 0; k < pieces; ++k) {
    EXPECT_EQ(readAll(landingOf("owner/name\nmodel.safetensors\n" + std::to_string(k))),
              file.body.substr((k % 16) * pieceSize, pieceSize))
        << k;
  }
}

TEST_F(BackgroundDownloadsTest, NoServerListeningIsOffline) {
  int port = 0;
  {
    FaultServer gone([](const auto&) { return replyWith(200); });
    // url("") is the address and port without a path, so what follows the prefix is the port
    // number. When the block ends the listener is closed, and a connection to that port finds
    // nobody.
    port = std::stoi(gone.url("").substr(std::string("http://127.0.0.1:").size()));
  }
  const auto error = downloadError(failureOf(
      [&] { session.fetch(fileKey, get("http://127.0.0.1:" + std::to_string(port) + "/c"), 10, nullptr); }));
  EXPECT_EQ(error, DownloadError::offline());
}

TEST_F(BackgroundDownloadsTest, AFullDiskIsReportedAsNoSpace) {
  // Writing to /dev/full fails the way a full volume does.
  ASSERT_TRUE(fs::exists("/dev/full"));
  ServedFile file{bytesOf(100'000)};
  FaultServer server([&](const auto& exchange) { return file.answer(exchange); });
  const auto landing = landingOf(fileKey);
  fs::create_directories(landing.parent_path());
  // The link sits where the transfer writes its partial file: it can be opened, but writes through
  // it fail for lack of space, so the error arises while the body is being stored. The folder is
  // made first because no fetch has run yet.
  fs::create_symlink("/dev/full", partialOf(landing));
  const auto error =
      downloadError(failureOf([&] { session.fetch(fileKey, get(server.url("/c")), 100'000, nullptr); }));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), DownloadError::Kind::noSpace);
  // The amount reported is the size that was passed to fetch.
  EXPECT_EQ(error->needed(), 100'000);
  EXPECT_FALSE(fs::exists(landing));
}

}  // namespace
}  // namespace brisel::model
