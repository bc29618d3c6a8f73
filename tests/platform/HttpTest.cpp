#include "platform/Http.h"

#include <httplib.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace brisel::platform {
namespace {

// A self-signed P-256 certificate for one IP address, made with OpenSSL for the test's TLS server.
struct ServerIdentity {
  std::shared_ptr<EVP_PKEY> key;
  std::shared_ptr<X509> cert;

  explicit ServerIdentity(const std::string& ip = "127.0.0.1") {
    key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
    cert.reset(X509_new(), X509_free);
    X509* c = cert.get();
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), 7);
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 3600);
    X509_set_pubkey(c, key.get());
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("http test"), -1, -1, 0);
    X509_set_issuer_name(c, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, c, c, nullptr, nullptr, 0);
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:" + ip},
                                     std::pair{NID_basic_constraints, std::string("critical,CA:TRUE")}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
      X509_add_ext(c, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(c, key.get(), EVP_sha256());
  }

  std::string pem() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(bio.get(), cert.get());
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(n));
  }

  // libcurl's pin form: "sha256//" + base64 of the SPKI digest.
  std::string pin() const {
    unsigned char* der = nullptr;
    const int n = i2d_PUBKEY(key.get(), &der);
    const auto digest = sha256(std::span<const std::uint8_t>(der, static_cast<std::size_t>(n)));
    OPENSSL_free(der);
    unsigned char b64[64];
    const int m = EVP_EncodeBlock(b64, digest.data(), static_cast<int>(digest.size()));
    return "sha256//" + std::string(reinterpret_cast<char*>(b64), static_cast<std::size_t>(m));
  }
};

class Server {
 public:
  explicit Server(std::unique_ptr<httplib::Server> server) : server_(std::move(server)) {
    server_->set_keep_alive_timeout(1);
  }
  static Server plain() { return Server(std::make_unique<httplib::Server>()); }
  static Server tls(const ServerIdentity& id) { return Server(std::make_unique<httplib::SSLServer>(id.cert.get(), id.key.get())); }
  Server(Server&&) = default;
  ~Server() {
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
  }
  httplib::Server& operator*() { return *server_; }
  httplib::Server* operator->() { return server_.get(); }
  void start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::string url(const std::string& path, bool tls = false) const {
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
  }
  int port() const { return port_; }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

HttpError::Kind kindOfFailure(HttpSession& session, const HttpRequest& request, std::stop_token stop = {}) {
  try {
    session.send(request, stop);
  } catch (const HttpError& e) {
    return e.kind();
  }
  ADD_FAILURE() << "request succeeded: " << request.url;
  return HttpError::Kind::transport;
}

// Unblocks the slow handler at the end of a test so that the server can stop.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  void wait() {
    std::unique_lock lock(m);
    cv.wait_for(lock, std::chrono::seconds(20), [&] { return open; });
  }
  void release() {
    {
      std::lock_guard lock(m);
      open = true;
    }
    cv.notify_all();
  }
};

class HttpSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto echo = [](const httplib::Request& req, httplib::Response& res) {
      res.status = req.has_param("status") ? std::stoi(req.get_param_value("status")) : 200;
      res.set_header("X-Method", req.method);
      res.set_header("X-Seen", req.get_header_value("X-Test"));
      res.set_content(req.body, "application/octet-stream");
    };
    server->Get("/echo", echo);
    server->Post("/echo", echo);
    server->Put("/echo", echo);
    server->Delete("/echo", echo);
    server->Patch("/echo", echo);
    server->Get("/big", [](const httplib::Request&, httplib::Response& res) {
      std::string body(1 << 20, '\0');
      for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 31 % 251);
      res.set_content(body, "application/octet-stream");
    });
    server->Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      gate.wait();
      res.set_content("late", "text/plain");
    });
    server->Get("/redirect", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect(server.url("/echo?status=204"));
    });
    server.start();
  }
  void TearDown() override { gate.release(); }

  Gate gate;
  Server server = Server::plain();
};

TEST_F(HttpSessionTest, MethodsHeadersBodiesAndStatusesRoundTrip) {
  HttpSession session;
  struct Case {
    std::string method, body;
    long status;
  };
  const Case cases[] = {{"GET", "", 200}, {"POST", "{\"a\":1}", 201}, {"PUT", "", 200}, {"DELETE", "x", 404},
                        {"PATCH", std::string("\0\1\2", 3), 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    HttpRequest request{.method = c.method, .url = server.url("/echo?status=" + std::to_string(c.status))};
    request.headers = {{"X-Test", "value: with colon"}, {"X-Empty", ""}};
    request.body.assign(c.body.begin(), c.body.end());
    const auto response = session.send(request);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.header("x-method"), c.method);
    EXPECT_EQ(response.header("X-SEEN"), "value: with colon");
    EXPECT_EQ(response.header("X-Missing"), std::nullopt);
    EXPECT_EQ(text(response.body), c.body);
    EXPECT_EQ(response.connection.remotePort, server.port());
    EXPECT_EQ(response.connection.remoteAddress, "127.0.0.1");
  }
  const auto head = session.send({.method = "HEAD", .url = server.url("/big")});
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.body.empty());
  EXPECT_EQ(head.header("Content-Length"), std::to_string(1 << 20));
}

TEST_F(HttpSessionTest, ConnectionsAreKeptAndReused) {
  HttpSession session;
  const auto a = session.send({.url = server.url("/echo")});
  const auto b = session.send({.url = server.url("/echo")});
  EXPECT_FALSE(a.connection.reused);
  EXPECT_TRUE(b.connection.reused);
  EXPECT_EQ(a.connection.localPort, b.connection.localPort);
  HttpSession other;
  EXPECT_FALSE(other.send({.url = server.url("/echo")}).connection.reused);  // sessions share nothing
}

TEST_F(HttpSessionTest, StreamsTheBodyAfterTheHead) {
  HttpSession session;
  std::vector<std::string> events;
  Bytes streamed;
  HttpRequest request{.url = server.url("/big")};
  request.onResponse = [&](const HttpResponseHead& head) {
    events.push_back("head " + std::to_string(head.status));
    return true;
  };
  request.onBody = [&](std::span<const std::uint8_t> chunk) {
    if (events.back() != "body") events.push_back("body");
    streamed.insert(streamed.end(), chunk.begin(), chunk.end());
    return true;
  };
  const auto response = session.send(request);
  EXPECT_TRUE(response.body.empty());
  ASSERT_EQ(streamed.size(), std::size_t{1} << 20);
  for (std::size_t i = 0; i < streamed.size(); i += 4099) ASSERT_EQ(streamed[i], static_cast<std::uint8_t>(i * 31 % 251));
  EXPECT_EQ(events, (std::vector<std::string>{"head 200", "body"}));

  // Either callback can stop the transfer; the session stays usable.
  HttpRequest stopAtHead{.url = server.url("/big")};
  stopAtHead.onResponse = [](const HttpResponseHead&) { return false; };
  EXPECT_EQ(kindOfFailure(session, stopAtHead), HttpError::Kind::aborted);
  HttpRequest stopInBody{.url = server.url("/big")};
  stopInBody.onBody = [](std::span<const std::uint8_t>) { return false; };
  EXPECT_EQ(kindOfFailure(session, stopInBody), HttpError::Kind::aborted);
  EXPECT_EQ(session.send({.url = server.url("/echo")}).status, 200);

  // Without a body the head still arrives, once.
  int heads = 0;
  HttpRequest empty{.url = server.url("/echo?status=204")};
  empty.onResponse = [&](const HttpResponseHead& head) {
    EXPECT_EQ(head.status, 204);
    return ++heads > 0;
  };
  session.send(empty);
  EXPECT_EQ(heads, 1);
}

TEST_F(HttpSessionTest, RedirectsAreFollowedOnlyWhenAsked) {
  HttpSession session;
  EXPECT_EQ(session.send({.url = server.url("/redirect")}).status, 204);
  HttpRequest noFollow{.url = server.url("/redirect")};
  noFollow.followRedirects = false;
  const auto response = session.send(noFollow);
  EXPECT_EQ(response.status, 302);
  EXPECT_EQ(response.header("Location"), server.url("/echo?status=204"));
}

TEST_F(HttpSessionTest, CancellationTimeoutsAndUnreachableHosts) {
  HttpSession session;
  std::stop_source stop;
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.request_stop();
  });
  EXPECT_EQ(kindOfFailure(session, {.url = server.url("/slow")}, stop.get_token()), HttpError::Kind::cancelled);
  canceller.join();

  std::stop_source already;
  already.request_stop();
  EXPECT_EQ(kindOfFailure(session, {.url = server.url("/echo")}, already.get_token()), HttpError::Kind::cancelled);

  HttpRequest impatient{.url = server.url("/slow")};
  impatient.timeout = std::chrono::milliseconds(200);
  EXPECT_EQ(kindOfFailure(session, impatient), HttpError::Kind::timedOut);

  std::string deadUrl;
  {
    Server closed = Server::plain();
    closed.start();
    deadUrl = closed.url("/");
  }
  EXPECT_EQ(kindOfFailure(session, {.url = deadUrl}), HttpError::Kind::cannotConnect);
}

TEST_F(HttpSessionTest, UnsafeRequestsAreRefusedBeforeSending) {
  HttpSession session;
  std::vector<HttpRequest> requests;
  requests.push_back({.url = "file:///etc/passwd"});
  requests.push_back({.url = "ftp://127.0.0.1/"});
  requests.push_back({.url = "not a url"});
  requests.push_back({.method = "GET /x HTTP/1.1\r\nHost: evil\r\n", .url = server.url("/echo")});
  requests.push_back({.method = "", .url = server.url("/echo")});
  for (const auto& [name, value] : {std::pair{"X-A", "v\r\nX-Injected: 1"}, std::pair{"X-A\r\nX-B", "v"},
                                    std::pair{"", "v"}, std::pair{"X:A", "v"}}) {
    HttpRequest r{.url = server.url("/echo")};
    r.headers = {{name, value}};
    requests.push_back(r);
  }
  for (const auto& r : requests) EXPECT_EQ(kindOfFailure(session, r), HttpError::Kind::invalidRequest) << r.url;
}

TEST_F(HttpSessionTest, InvalidatedSessionRefusesNewRequests) {
  HttpSession session;
  EXPECT_EQ(session.send({.url = server.url("/echo")}).status, 200);
  session.invalidate();
  EXPECT_TRUE(session.isInvalidated());
  EXPECT_EQ(kindOfFailure(session, {.url = server.url("/echo")}), HttpError::Kind::cancelled);
}

TEST(HttpSessionTLS, TrustPinsHandshakesAndDowngrades) {
  const ServerIdentity id;
  std::atomic<int> plainHits = 0;
  Server plain = Server::plain();
  plain->Get("/", [&](const httplib::Request&, httplib::Response& res) {
    ++plainHits;
    res.set_content("plain", "text/plain");
  });
  plain.start();
  Server server = Server::tls(id);
  server->Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
  server->Get("/down", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(plain.url("/")); });
  server.start();
  const auto url = server.url("/", true);

  HttpSession untrusting;  // the system store does not know the test's certificate
  EXPECT_EQ(kindOfFailure(untrusting, {.url = url}), HttpError::Kind::tls);
  const ServerIdentity stranger;
  HttpSession wrongRoot({.trustedRootsPEM = stranger.pem()});
  EXPECT_EQ(kindOfFailure(wrongRoot, {.url = url}), HttpError::Kind::tls);

  std::vector<Bytes> leaves;
  std::mutex leavesLock;
  HttpSession session({.trustedRootsPEM = id.pem(), .onHandshake = [&](std::span<const std::uint8_t> der) {
                         std::lock_guard lock(leavesLock);
                         leaves.emplace_back(der.begin(), der.end());
                       },
                       .tlsSessionResumption = false});
  EXPECT_EQ(text(session.send({.url = url}).body), "secure");
  EXPECT_TRUE(session.send({.url = url}).connection.reused);
  ASSERT_EQ(leaves.size(), 1u);
  unsigned char* der = nullptr;
  const int n = i2d_X509(id.cert.get(), &der);
  EXPECT_EQ(leaves[0], Bytes(der, der + n));
  OPENSSL_free(der);

  HttpRequest pinned{.url = url};
  pinned.pinnedPublicKey = id.pin();
  EXPECT_EQ(session.send(pinned).status, 200);
  pinned.pinnedPublicKey = stranger.pin() + ";" + id.pin();
  EXPECT_EQ(session.send(pinned).status, 200);
  pinned.pinnedPublicKey = stranger.pin();
  EXPECT_EQ(kindOfFailure(session, pinned), HttpError::Kind::pinnedKeyMismatch);

  // A redirect from https may not lead to plain http.
  HttpSession fresh({.trustedRootsPEM = id.pem()});
  EXPECT_EQ(kindOfFailure(fresh, {.url = server.url("/down", true)}), HttpError::Kind::transport);
  EXPECT_EQ(plainHits, 0);

  // The certificate names 127.0.0.1 only.
  HttpSession byName({.trustedRootsPEM = id.pem()});
  EXPECT_EQ(kindOfFailure(byName, {.url = "https://localhost:" + std::to_string(server.port()) + "/"}),
            HttpError::Kind::tls);
}

}  // namespace
}  // namespace brisel::platform
