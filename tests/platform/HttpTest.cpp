/*
 * Drives HttpSession against real servers on loopback and checks the responses, the kind of error
 * each failure raises and whether the request had gone out. The fixture starts one plain server
 * per test, whose /slow handler parks in a Gate: the test waits there for the request to arrive,
 * then cancels it, lets it time out or releases it. TearDown opens the gate before it stops the
 * server, and that order has to stay. Helpers turn a thrown HttpError into a value to compare, and
 * mark the test as failed when a request succeeds against expectation.
 */
#include "platform/Http.h"

#include "platform/Base64.h"
#include "platform/Log.h"
#include "platform/TransportFailure.h"
#include "support/CertFactory.h"
#include "support/LocalServer.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace brisel::platform {
namespace {

using test::LocalServer;

// A self-signed P-256 certificate for 127.0.0.1, for the test's TLS server.
struct ServerIdentity {
  test::TestCertificate cert = test::makeCertificate(
      {.commonName = "http test", .basicConstraintsCA = true, .ipAddresses = {"127.0.0.1"}},
      test::TestKey::p256());

  std::string pem() const { return cert.pem(); }
  // libcurl's pin form: "sha256//" + base64 of the SPKI digest.
  std::string pin() const { return "sha256//" + base64Encode(sha256(cert.key.spki())); }
};

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Catches HttpError only, so another exception type goes through to the test framework. After an
// unexpected success the returned kind is just a filler: the failure is already recorded, whatever
// the caller compares it with.
HttpError::Kind kindOfFailure(HttpSession& session, const HttpRequest& request, std::stop_token stop = {}) {
  try {
    session.send(request, stop);
  } catch (const HttpError& e) {
    return e.kind();
  }
  ADD_FAILURE() << "request succeeded: " << request.url;
  return HttpError::Kind::transport;
}

// Holds the slow handler until the end of a test (so that the server can stop), and tells the test
// when a request has reached it.
struct Gate {
  std::mutex m;
  // The `_any` form is needed because waitForArrivals passes a stop_token, which the wait
  // functions of std::condition_variable don't take.
  std::condition_variable_any cv;
  // Goes from false to true once and is never set back, so later requests pass the gate without
  // waiting.
  bool open = false;
  // Counts requests since the start of the test and doesn't drop when one leaves. A test that
  // wants its own request therefore waits for the current count plus one.
  int arrived = 0;
  // Runs on a server thread. The arrival is counted before the thread blocks, so the test can act
  // while the request is held. The 20 seconds keep a test that forgets to release from blocking
  // the server for good.
  void wait() {
    std::unique_lock lock(m);
    ++arrived;
    // Handlers and test threads wait on the same condition variable for different things, so all
    // of them are woken and each checks its own predicate.
    cv.notify_all();
    cv.wait_for(lock, std::chrono::seconds(20), [&] { return open; });
  }
  // Until a request is held here; false after the bound, or when `stop` fires.
  bool waitForArrival(std::stop_token stop) { return waitForArrivals(1, stop); }
  // Until `count` requests in all have been held here.
  bool waitForArrivals(int count, std::stop_token stop) {
    std::unique_lock lock(m);
    // The predicate is checked before the first wait, so a request that arrived earlier counts at
    // once. With `>=` it also holds when more requests came than were asked for.
    return cv.wait_for(lock, stop, std::chrono::seconds(20), [&] { return arrived >= count; });
  }
  int arrivals() {
    std::lock_guard lock(m);
    return arrived;
  }
  void release() {
    {
      // The flag changes under the mutex, so a handler can't miss it between checking the
      // predicate and going to sleep. The notify comes after the unlock, so woken threads don't
      // run straight into a held mutex.
      std::lock_guard lock(m);
      open = true;
    }
    cv.notify_all();
  }
};

class HttpSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sends back what it received: the body as the body, the method and X-Test as response
    // headers, and the status named in the query, or 200 without one. The test can thus read from
    // the response what reached the server.
    const auto echo = [](const httplib::Request& req, httplib::Response& res) {
      res.status = req.has_param("status") ? std::stoi(req.get_param_value("status")) : 200;
      res.set_header("X-Method", req.method);
      res.set_header("X-Seen", req.get_header_value("X-Test"));
      res.set_content(req.body, "application/octet-stream");
    };
    server = LocalServer::plain([&](httplib::Server& s) {
      s.Get("/echo", echo);
      s.Post("/echo", echo);
      s.Put("/echo", echo);
      s.Delete("/echo", echo);
      s.Patch("/echo", echo);
      s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        std::string body(1 << 20, '\0');
        // The pattern repeats every 251 bytes. That is out of step with buffers sized in powers of
        // two, so a lost, doubled or swapped chunk shifts the values that follow.
        for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 31 % 251);
        res.set_content(body, "application/octet-stream");
      });
      s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
        gate.wait();
        res.set_content("late", "text/plain");
      });
      // `server` is read when a request comes in, not when the route is added: at that point
      // plain() hasn't returned and the pointer is still empty.
      s.Get("/redirect", [this](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(server->url("/echo?status=204"));
      });
    });
  }
  void TearDown() override {
    gate.release();
    server->stop();
  }

  // Declared before `server` and so destroyed after it, because the /slow handler uses the gate
  // for as long as the server runs.
  Gate gate;
  std::unique_ptr<LocalServer> server;
};

TEST_F(HttpSessionTest, MethodsHeadersBodiesAndStatusesRoundTrip) {
  HttpSession session;
  struct Case {
    std::string method, body;
    long status;
  };
  // The statuses 404 and 500 have to come back as ordinary responses, not as exceptions. The PATCH
  // body begins with a zero byte, so code that treated the body as a C string would send nothing.
  const Case cases[] = {{"GET", "", 200},
                        {"POST", "{\"a\":1}", 201},
                        {"PUT", "", 200},
                        {"DELETE", "x", 404},
                        {"PATCH", std::string("\0\1\2", 3), 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    HttpRequest request{.method = c.method, .url = server->url("/echo?status=" + std::to_string(c.status))};
    // The colon inside the value checks that the header is split at the first colon only.
    request.headers = {{"X-Test", "value: with colon"}, {"X-Empty", ""}};
    request.body.assign(c.body.begin(), c.body.end());
    const auto response = session.send(request);
    EXPECT_EQ(response.status, c.status);
    // The server wrote X-Method and X-Seen. The lookups use other spellings because header names
    // don't depend on case.
    EXPECT_EQ(response.header("x-method"), c.method);
    EXPECT_EQ(response.header("X-SEEN"), "value: with colon");
    EXPECT_EQ(response.header("X-Missing"), std::nullopt);
    EXPECT_EQ(text(response.body), c.body);
    EXPECT_EQ(response.connection.remotePort, server->port());
    EXPECT_EQ(response.connection.remoteAddress, "127.0.0.1");
  }
  // No HEAD route is registered; httplib answers HEAD through the GET handlers. The head announces
  // 1048576 bytes and none follow, so the client must not wait for them.
  const auto head = session.send({.method = "HEAD", .url = server->url("/big")});
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.body.empty());
  EXPECT_EQ(head.header("Content-Length"), std::to_string(1 << 20));
}

TEST_F(HttpSessionTest, ConnectionsAreKeptAndReused) {
  HttpSession session;
  const auto a = session.send({.url = server->url("/echo")});
  const auto b = session.send({.url = server->url("/echo")});
  EXPECT_FALSE(a.connection.reused);
  EXPECT_TRUE(b.connection.reused);
  // An equal local port shows that both requests used one TCP connection, without relying on the
  // `reused` flag.
  EXPECT_EQ(a.connection.localPort, b.connection.localPort);
  HttpSession other;
  EXPECT_FALSE(other.send({.url = server->url("/echo")}).connection.reused);  // sessions share nothing
}

TEST_F(HttpSessionTest, StreamsTheBodyAfterTheHead) {
  HttpSession session;
  std::vector<std::string> events;
  Bytes streamed;
  HttpRequest request{.url = server->url("/big")};
  request.onResponse = [&](const HttpResponseHead& head) {
    events.push_back("head " + std::to_string(head.status));
    return true;
  };
  request.onBody = [&](std::span<const std::uint8_t> chunk) {
    // How many chunks arrive isn't fixed, so repeats are folded into one event and the final list
    // stays the same however the transfer is split. back() needs a non-empty list, which holds
    // because onResponse has added its entry first.
    if (events.back() != "body") events.push_back("body");
    streamed.insert(streamed.end(), chunk.begin(), chunk.end());
    return true;
  };
  const auto response = session.send(request);
  // With onBody set, the bytes go to the callback and the response keeps no copy.
  EXPECT_TRUE(response.body.empty());
  ASSERT_EQ(streamed.size(), std::size_t{1} << 20);
  // Takes one byte in every 4099 and recomputes it. For i = 4099 the product with 31 is 127069,
  // which leaves 63 modulo 251. The size is asserted first so that the index stays in range.
  for (std::size_t i = 0; i < streamed.size(); i += 4099)
    ASSERT_EQ(streamed[i], static_cast<std::uint8_t>(i * 31 % 251));
  EXPECT_EQ(events, (std::vector<std::string>{"head 200", "body"}));

  // Either callback can stop the transfer; the session stays usable.
  HttpRequest stopAtHead{.url = server->url("/big")};
  stopAtHead.onResponse = [](const HttpResponseHead&) { return false; };
  EXPECT_EQ(kindOfFailure(session, stopAtHead), HttpError::Kind::aborted);
  HttpRequest stopInBody{.url = server->url("/big")};
  stopInBody.onBody = [](std::span<const std::uint8_t>) { return false; };
  EXPECT_EQ(kindOfFailure(session, stopInBody), HttpError::Kind::aborted);
  EXPECT_EQ(session.send({.url = server->url("/echo")}).status, 200);

  // Without a body the head still arrives, once.
  int heads = 0;
  HttpRequest empty{.url = server->url("/echo?status=204")};
  empty.onResponse = [&](const HttpResponseHead& head) {
    EXPECT_EQ(head.status, 204);
    // Counts the call and is true each time, so the transfer goes on.
    return ++heads > 0;
  };
  session.send(empty);
  EXPECT_EQ(heads, 1);
}

TEST_F(HttpSessionTest, RedirectsAreFollowedOnlyWhenAsked) {
  HttpSession session;
  // Without followRedirects the 302 itself is the result, and its Location header can be read.
  const auto response = session.send({.url = server->url("/redirect")});
  EXPECT_EQ(response.status, 302);
  EXPECT_EQ(response.header("Location"), server->url("/echo?status=204"));
  HttpRequest follow{.url = server->url("/redirect")};
  follow.followRedirects = true;
  EXPECT_EQ(session.send(follow).status, 204);

  // Credentials and redirects do not go together, whatever the case of the header's name.
  for (const char* name : {"Authorization", "authorization", "PROXY-AUTHORIZATION"}) {
    // The copy has followRedirects set and must be refused. The same request with the flag off
    // gets its 302, which shows that the combination is refused and not the header.
    HttpRequest keyed = follow;
    keyed.headers = {{name, "Bearer sk-test"}};
    EXPECT_EQ(kindOfFailure(session, keyed), HttpError::Kind::invalidRequest) << name;
    keyed.followRedirects = false;
    EXPECT_EQ(session.send(keyed).status, 302) << name;
  }
}

TEST_F(HttpSessionTest, CancellationTimeoutsAndUnreachableHosts) {
  HttpSession session;
  std::stop_source stop;
  {
    // Cancels the request once the server holds it, so the cancel lands mid-request.
    std::jthread canceller([&](std::stop_token done) {
      // If send() ends early, the jthread's destructor fires `done`, which ends this wait, so a
      // failing test doesn't sit out the 20 seconds.
      if (gate.waitForArrival(done)) stop.request_stop();
    });
    EXPECT_EQ(kindOfFailure(session, {.url = server->url("/slow")}, stop.get_token()),
              HttpError::Kind::cancelled);
  }

  std::stop_source already;
  // Stopped before send() is called, so the request has to fail although /echo would answer at
  // once.
  already.request_stop();
  EXPECT_EQ(kindOfFailure(session, {.url = server->url("/echo")}, already.get_token()),
            HttpError::Kind::cancelled);

  HttpRequest impatient{.url = server->url("/slow")};
  // Far below the 20 seconds for which the gate may hold the handler, so the client's limit is
  // what ends the request.
  impatient.timeout = std::chrono::milliseconds(200);
  EXPECT_EQ(kindOfFailure(session, impatient), HttpError::Kind::timedOut);

  std::string deadUrl;
  {
    // A server is started only to get a port from the system. It is gone at the end of the block,
    // so the URL then names a port where nothing listens.
    const auto closed = LocalServer::plain(nullptr);
    deadUrl = closed->url("/");
  }
  EXPECT_EQ(kindOfFailure(session, {.url = deadUrl}), HttpError::Kind::cannotConnect);
}

TEST_F(HttpSessionTest, UnsafeRequestsAreRefusedBeforeSending) {
  HttpSession session;
  std::vector<HttpRequest> requests;
  requests.push_back({.url = "file:///etc/passwd"});
  requests.push_back({.url = "ftp://127.0.0.1/"});
  requests.push_back({.url = "not a url"});
  // Line breaks in a method or header would put extra lines into the request as the server reads
  // it.
  requests.push_back({.method = "GET /x HTTP/1.1\r\nHost: evil\r\n", .url = server->url("/echo")});
  requests.push_back({.method = "", .url = server->url("/echo")});
  // In turn: a line break in the value, one in the name, an empty name and a colon in the name.
  // The last would go out as "X:A: v", which a server reads as header X with the value "A: v".
  for (const auto& [name, value] : {std::pair{"X-A", "v\r\nX-Injected: 1"}, std::pair{"X-A\r\nX-B", "v"},
                                    std::pair{"", "v"}, std::pair{"X:A", "v"}}) {
    HttpRequest r{.url = server->url("/echo")};
    r.headers = {{name, value}};
    requests.push_back(r);
  }
  for (const auto& r : requests)
    EXPECT_EQ(kindOfFailure(session, r), HttpError::Kind::invalidRequest) << r.url;
}

TEST_F(HttpSessionTest, InvalidatedSessionRefusesNewRequests) {
  HttpSession session;
  EXPECT_EQ(session.send({.url = server->url("/echo")}).status, 200);
  // The request above left the session in working order, so the refusal below comes from
  // invalidate() alone. It is reported as `cancelled`, not as an invalid request.
  session.invalidate();
  EXPECT_TRUE(session.isInvalidated());
  EXPECT_EQ(kindOfFailure(session, {.url = server->url("/echo")}), HttpError::Kind::cancelled);
}

TEST(HttpSessionTLS, TrustPinsHandshakesAndDowngrades) {
  const ServerIdentity id;
  // Atomic because the handler adds to it on a server thread while the test reads it.
  std::atomic<int> plainHits = 0;
  // Created before `server`, whose /down handler asks it for a URL, and so destroyed after it.
  const auto plain = LocalServer::plain([&](httplib::Server& s) {
    s.Get("/", [&](const httplib::Request&, httplib::Response& res) {
      ++plainHits;
      res.set_content("plain", "text/plain");
    });
  });
  const auto server = LocalServer::tls(id.cert, [&](httplib::Server& s) {
    s.Get("/",
          [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
    s.Get("/down",
          [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(plain->url("/")); });
  });
  const auto url = server->url("/");

  HttpSession untrusting;  // the system store does not know the test's certificate
  EXPECT_EQ(kindOfFailure(untrusting, {.url = url}), HttpError::Kind::tls);
  // Made in the same way for the same address. Trusting this one must not let the server's
  // certificate through.
  const ServerIdentity stranger;
  HttpSession wrongRoot({.trustedRootsPEM = stranger.pem()});
  EXPECT_EQ(kindOfFailure(wrongRoot, {.url = url}), HttpError::Kind::tls);

  std::vector<Bytes> leaves;
  std::mutex leavesLock;
  HttpSession session({.trustedRootsPEM = id.pem(),
                       .onHandshake =
                           [&](std::span<const std::uint8_t> der) {
                             std::lock_guard lock(leavesLock);
                             leaves.emplace_back(der.begin(), der.end());
                           },
                       .tlsSessionResumption = false});
  EXPECT_EQ(text(session.send({.url = url}).body), "secure");
  EXPECT_TRUE(session.send({.url = url}).connection.reused);
  // Two requests but one handshake: the second went over the kept connection, so the callback
  // wasn't called again.
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0], id.cert.der);

  HttpRequest pinned{.url = url};
  pinned.pinnedPublicKey = id.pin();
  EXPECT_EQ(session.send(pinned).status, 200);
  // Pins joined by ";" are alternatives, so one match is enough and the foreign pin in front does
  // no harm.
  pinned.pinnedPublicKey = stranger.pin() + ";" + id.pin();
  EXPECT_EQ(session.send(pinned).status, 200);
  pinned.pinnedPublicKey = stranger.pin();
  // The certificate still chains to a trusted root here, so only the pin can fail, and it has a
  // kind of its own.
  EXPECT_EQ(kindOfFailure(session, pinned), HttpError::Kind::pinnedKeyMismatch);

  // A redirect from https may not lead to plain http.
  HttpSession fresh({.trustedRootsPEM = id.pem()});
  HttpRequest down{.url = server->url("/down")};
  down.followRedirects = true;
  EXPECT_EQ(kindOfFailure(fresh, down), HttpError::Kind::transport);
  // The error alone doesn't show where the request stopped. The counter shows that the plain
  // server's handler never ran.
  EXPECT_EQ(plainHits, 0);

  // The certificate names 127.0.0.1 only.
  HttpSession byName({.trustedRootsPEM = id.pem()});
  // The server and the trusted root are as before and only the host name differs, so the name
  // check is what has to fail.
  EXPECT_EQ(kindOfFailure(byName, {.url = "https://localhost:" + std::to_string(server->port()) + "/"}),
            HttpError::Kind::tls);
}

}  // namespace

namespace {

// What a failed request says, and what it logged.
struct Said {
  std::string text;
  std::string log;
};
Said failureOf(HttpSession& session, const HttpRequest& request) {
  // Opened before send(), so that lines logged during the failure fall into it, and read in the
  // handler while it still exists.
  const Log::Capture capture;
  try {
    session.send(request);
  } catch (const HttpError& e) {
    return {e.what(), capture.text()};
  }
  ADD_FAILURE() << "request succeeded: " << request.url;
  return {};
}

// A server on loopback that promises 100 bytes, sends 3 and hangs up: an answer cut off half way.
class CutOffServer {
 public:
  // The zeroed address asks for port 0, so the system picks a free port and getsockname reads it
  // back. Listening starts before the thread does, so a client may connect as soon as the
  // constructor returns, even if accept() hasn't been reached yet.
  CutOffServer() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(socket_, 1) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("cannot listen on loopback");
    port_ = ntohs(address.sin_port);
    // Accepts one connection and ends, so an instance is good for one request.
    thread_ = std::thread([this] {
      const int peer = ::accept(socket_, nullptr, nullptr);
      // Reached when the destructor shuts the socket down before a client has come.
      if (peer < 0) return;
      // The request is read before the answer goes out. Closing a socket with unread data makes
      // TCP send a reset, and the client could then lose the three bytes and see another error.
      char buffer[2048];
      (void)::recv(peer, buffer, sizeof buffer, 0);
      // MSG_NOSIGNAL turns a client that has already gone into an error result. Without it,
      // SIGPIPE could end the whole test process.
      const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc";
      (void)::send(peer, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(peer);
    });
  }
  // The order matters: shutdown() wakes an accept() that is still waiting, join() lets the thread
  // finish, and only then is the descriptor closed. Closing first could leave the thread working
  // with a number that now belongs to something else.
  ~CutOffServer() {
    ::shutdown(socket_, SHUT_RDWR);
    thread_.join();
    ::close(socket_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int socket_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace

// A request that fails on the way says so in the app's own words; libcurl's wording goes to the log.
TEST_F(HttpSessionTest, FailuresSpeakTheAppsOwnSentences) {
  HttpSession session;
  std::string deadUrl;
  {
    const auto closed = LocalServer::plain(nullptr);
    deadUrl = closed->url("/");
  }
  HttpRequest impatient{.url = server->url("/slow")};
  impatient.timeout = std::chrono::milliseconds(200);
  const CutOffServer cutOff;
  const ServerIdentity id;
  const auto tls = LocalServer::tls(id.cert, [](httplib::Server& s) {
    s.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
  });

  // `sentence` has to match in full, while `logged` is only a fragment to be found somewhere in
  // the captured log.
  const struct {
    const char* name;
    HttpRequest request;
    std::string sentence;
    std::string logged;
  } cases[] = {
      {"nothing listens", {.url = deadUrl}, "No connection to the server. Check your internet connection.",
       "Couldn't connect to server"},
      {"too slow", impatient, "The server took too long to answer.", "Timeout was reached"},
      {"cut off", {.url = cutOff.url()}, "The server's answer was cut off.", "Transferred a partial file"},
      {"unknown certificate", {.url = tls->url("/")}, "The server's certificate isn't valid.", "(60)"},
  };
  for (const auto& c : cases) {
    const auto said = failureOf(session, c.request);
    EXPECT_EQ(said.text, c.sentence) << c.name;
    EXPECT_NE(said.log.find(c.logged), std::string::npos) << c.name << ": " << said.log;
    EXPECT_NE(said.log.find("[http]"), std::string::npos) << c.name;
  }
}

// Whether a failed request may have reached its server: only a failure after libcurl began to write
// the request says so. A node that gets a transaction and whose answer is then lost must not be
// taken for one that never saw it.
TEST_F(HttpSessionTest, EveryFailureSaysWhetherTheRequestWentOut) {
  std::string deadUrl;
  {
    const auto closed = LocalServer::plain(nullptr);
    deadUrl = closed->url("/");
  }
  const CutOffServer cutOff;
  const ServerIdentity id;
  const auto tls = LocalServer::tls(id.cert, [](httplib::Server& s) {
    s.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
  });
  std::stop_source stopped;
  stopped.request_stop();
  HttpRequest impatient{.url = server->url("/slow")};
  impatient.timeout = std::chrono::milliseconds(200);

  struct Case {
    const char* name;
    HttpRequest request;
    std::stop_token stop;
    HttpError::Kind kind;
    bool sent;
  };
  // The first four fail before a byte of the request is written: refused, stopped, no connection,
  // no TLS session. In the last two the server had the request and only the answer was missing, so
  // `sent` is true.
  const Case cases[] = {
      {"refused before anything", {.url = "ftp://127.0.0.1/"}, {}, HttpError::Kind::invalidRequest, false},
      {"stopped before it started", {.url = server->url("/echo")}, stopped.get_token(),
       HttpError::Kind::cancelled, false},
      {"nothing listens", {.url = deadUrl}, {}, HttpError::Kind::cannotConnect, false},
      {"the handshake fails", {.url = tls->url("/")}, {}, HttpError::Kind::tls, false},
      {"no answer in time", impatient, {}, HttpError::Kind::timedOut, true},
      {"the answer is cut off", {.url = cutOff.url()}, {}, HttpError::Kind::transport, true},
  };
  HttpSession session;
  for (const auto& c : cases) {
    try {
      session.send(c.request, c.stop);
      ADD_FAILURE() << c.name << ": the request succeeded";
    } catch (const HttpError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.name;
      EXPECT_EQ(e.requestSent(), c.sent) << c.name;
    }
  }

  // Stopped mid-request, once the server holds it: it went out.
  std::stop_source mid;
  {
    // The timed-out /slow request from the table has already been counted, so the wait is for one
    // more than the current number. Waiting for the first arrival would return at once, before
    // this request was sent.
    const int held = gate.arrivals() + 1;
    std::jthread canceller([&](std::stop_token done) {
      if (gate.waitForArrivals(held, done)) mid.request_stop();
    });
    try {
      session.send({.url = server->url("/slow")}, mid.get_token());
      ADD_FAILURE() << "the held request succeeded";
    } catch (const HttpError& e) {
      EXPECT_EQ(e.kind(), HttpError::Kind::cancelled);
      EXPECT_TRUE(e.requestSent());
    }
  }

  // Stopped while it waits for a connection (the host's only one is busy): it never went out.
  HttpSession one({.maxConnectionsPerHost = 1});
  const int holding = gate.arrivals() + 1;
  // Takes the session's only connection and keeps it until the gate opens. Its outcome doesn't
  // matter, but an exception leaving the thread function would end the process, so it is
  // swallowed.
  std::jthread holder([&] {
    try {
      one.send({.url = server->url("/slow")});
    } catch (const HttpError&) {}
  });
  // Without this wait the /echo request could get the connection first, and the case would no
  // longer test a busy host.
  ASSERT_TRUE(gate.waitForArrivals(holding, {}));
  std::stop_source waiting;
  waiting.request_stop();
  try {
    one.send({.url = server->url("/echo")}, waiting.get_token());
    ADD_FAILURE() << "the waiting request succeeded";
  } catch (const HttpError& e) {
    EXPECT_EQ(e.kind(), HttpError::Kind::cancelled);
    EXPECT_FALSE(e.requestSent());
  }
  // `holder` is joined when the test body ends, which is before TearDown runs. Without this
  // release the join would wait out the gate's 20 seconds.
  gate.release();
}

// A request with a stop grace that is stopped once it went out still gets its answer when the answer
// comes within the grace; one whose answer doesn't come ends when the grace is over; one stopped
// before it went out ends at once and never reaches the server.
TEST_F(HttpSessionTest, AStopGraceLetsARequestThatWentOutHearItsAnswer) {
  HttpSession session;
  {
    HttpRequest broadcast{.method = "POST", .url = server->url("/echo")};
    broadcast.body = {'t', 'x'};
    broadcast.stopGrace = std::chrono::seconds(20);
    std::stop_source stop;
    stop.request_stop();
    try {
      session.send(broadcast, stop.get_token());
      ADD_FAILURE() << "a request stopped before it went out was sent";
    } catch (const HttpError& e) {
      EXPECT_EQ(e.kind(), HttpError::Kind::cancelled);
      EXPECT_FALSE(e.requestSent());
    }
  }
  {
    // The grace is over long before the server (held for the rest of the test) answers.
    HttpRequest unanswered{.url = server->url("/slow")};
    unanswered.stopGrace = std::chrono::milliseconds(300);
    std::stop_source stop;
    const int held = gate.arrivals() + 1;
    std::jthread canceller([&](std::stop_token done) {
      if (gate.waitForArrivals(held, done)) stop.request_stop();
    });
    // Taken before send(), so it covers the way to the server as well as the 300 ms of grace. The
    // bound below is loose for that reason.
    const auto started = std::chrono::steady_clock::now();
    try {
      session.send(unanswered, stop.get_token());
      ADD_FAILURE() << "the held request succeeded";
    } catch (const HttpError& e) {
      EXPECT_EQ(e.kind(), HttpError::Kind::cancelled);
      EXPECT_TRUE(e.requestSent());
    }
    // Not the gate's 20 s: the grace ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  }
  {
    // Stopped while the server holds it, and answered after the stop: the answer comes back.
    HttpRequest broadcast{.url = server->url("/slow")};
    broadcast.stopGrace = std::chrono::seconds(20);
    std::stop_source stop;
    const int held = gate.arrivals() + 1;
    std::jthread answerer([&](std::stop_token done) {
      if (!gate.waitForArrivals(held, done)) return;
      // Stop first, then release. The other way round the answer could come in before the stop,
      // and the case would pass without using the grace.
      stop.request_stop();
      // The gate can't be closed again, so this case has to stay behind the one that needs the
      // server held.
      gate.release();
    });
    const auto response = session.send(broadcast, stop.get_token());
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(text(response.body), "late");
  }
}

TEST(TransportFailure, CurlCodesAndBrowserNames) {
  // Zero is libcurl's code for success, so there is no failure to name.
  EXPECT_EQ(curlTransportFailure(0), std::nullopt);
  // Names count with or without the "net::" prefix. An ERR_ name that belongs to no other group
  // gives `other`, while text that isn't such a name gives nothing, so a caller can tell the two
  // apart.
  const std::pair<std::string_view, std::optional<TransportFailure>> names[] = {
      {"net::ERR_CERT_AUTHORITY_INVALID", TransportFailure::badCertificate},
      {"net::ERR_SSL_PROTOCOL_ERROR", TransportFailure::badCertificate},
      {"ERR_NAME_NOT_RESOLVED", TransportFailure::noConnection},
      {"net::ERR_INTERNET_DISCONNECTED", TransportFailure::noConnection},
      {"net::ERR_CONNECTION_TIMED_OUT", TransportFailure::tookTooLong},
      {"net::ERR_EMPTY_RESPONSE", TransportFailure::cutOff},
      {"net::ERR_BLOCKED_BY_CLIENT", TransportFailure::other},
      {"Host not found", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, failure] : names) EXPECT_EQ(browserTransportFailure(name), failure) << name;
  EXPECT_EQ(transportSentence(TransportFailure::other), "The connection to the server failed.");
}

}  // namespace brisel::platform
