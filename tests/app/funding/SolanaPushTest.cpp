// The Solana account push against a local TLS websocket endpoint (the ws package under Node): the
// subscription frames byte for byte with ids from 1 on each connection, answers and binary frames
// ignored, a notification calling back (and waking the deposit watch), a new connection about 2 s
// after a drop, a message over 1 MiB closing the connection, close code 1000 on stop, and ws://
// refused.

#include "app/funding/DepositWatcher.h"
#include "app/funding/FundingFixture.h"
#include "app/funding/SolanaPush.h"
#include "support/CertFactory.h"
#include "support/NodeServer.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace brisel::app::test {
namespace {

using wallet::SolanaPublicKey;

// Both must be valid Solana keys, because the fixture dereferences the parsed result without
// checking it.
const char* kA = "9xQeWvG816bUx9EPjHmaT23yvVM2ZWbrrpZb9PusVFin";
const char* kB = "4Nd1mBQtrMJVYVfKf2PJy9NZUZdTAsp7D4xWLs4gDB4T";

TEST(SolanaPushFrames, SubscriptionTextAndChanges) {
  EXPECT_EQ(SolanaPushFrames::subscribe(1, kA),
            std::string("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"accountSubscribe\",\"params\":[\"") + kA +
                "\",{\"encoding\":\"base64\",\"commitment\":\"confirmed\"}]}");
  // The key goes into the frame as given, so even "x" is accepted here; checking keys is left to
  // SolanaPublicKey::parse.
  EXPECT_EQ(SolanaPushFrames::subscribe(12, "x"),
            "{\"jsonrpc\":\"2.0\",\"id\":12,\"method\":\"accountSubscribe\",\"params\":[\"x\",{\"encoding\":"
            "\"base64\",\"commitment\":\"confirmed\"}]}");
  EXPECT_TRUE(SolanaPushFrames::isChange(R"({"jsonrpc":"2.0","method":"accountNotification","params":{}})"));
  // The check looks for the method name in the text and does not parse JSON, so any message
  // containing it counts. The case must match.
  EXPECT_TRUE(SolanaPushFrames::isChange("...accountNotification"));
  EXPECT_FALSE(SolanaPushFrames::isChange(R"({"jsonrpc":"2.0","result":1001,"id":1})"));
  EXPECT_FALSE(SolanaPushFrames::isChange("AccountNotification"));
}

// Each test gets its own Node endpoint and certificate. The endpoint records what it sees per
// connection, and the helpers read that record, so the tests can check the server's side as well
// as the push's own counters.
class SolanaPushServer : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto dir = home_.root() / "peer";
    // The files must exist before the server starts, since it is handed only their paths.
    brisel::test::writePEMFiles(cert_, dir);
    server_ = std::make_unique<brisel::test::NodeServer>(
        "solana-push-server.mjs",
        nlohmann::json{{"cert", (dir / "cert.pem").string()}, {"key", (dir / "key.pem").string()}});
    // The port is known only once the server is running.
    url_ = "wss://127.0.0.1:" + std::to_string(server_->port()) + "/";
    authorities_ = QSslCertificate::fromData(QByteArray::fromStdString(cert_.pem()));
  }

  // An empty address means the fixture's own endpoint. The two keys are passed in the order in
  // which the tests expect ids 1 and 2.
  std::unique_ptr<SolanaPush> push(std::function<void()> changed, const std::string& url = {}) {
    return std::make_unique<SolanaPush>(
        std::vector<SolanaPublicKey>{*SolanaPublicKey::parse(kA), *SolanaPublicKey::parse(kB)},
        url.empty() ? url_ : url, std::move(changed), SolanaPush::Options{.authorities = authorities_});
  }
  // Runs the event loop until `done` or 10 s.
  static bool until(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asks once more after the loop, so a condition met during the last slice of events still
    // counts.
    return done();
  }
  // Keeps processing events instead of sleeping; a plain sleep would hold up the socket and the
  // reconnect timer, and the checks that nothing happened would prove nothing.
  static void wait(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // One request gives one line of answer, so each send must be paired with its read or later
  // answers would be mistaken for this one.
  nlohmann::json log() {
    server_->send({{"log", true}});
    return server_->readLine()["log"];
  }
  std::vector<std::string> frames(int connection) {
    std::vector<std::string> out;
    for (const auto& entry : log())
      if (entry.value("connection", 0) == connection && entry.contains("frame"))
        out.push_back(entry["frame"]);
    return out;
  }
  // nullopt means the endpoint has not recorded a close for that connection, which lets a test
  // wait for it.
  std::optional<int> closeCode(int connection) {
    for (const auto& entry : log())
      if (entry.value("connection", 0) == connection && entry.contains("close"))
        return entry["close"].get<int>();
    return std::nullopt;
  }
  // Connections are numbered from 1, so the highest number is the count, and an empty record gives
  // 0.
  int connections() {
    int most = 0;
    for (const auto& entry : log()) most = std::max(most, entry.value("connection", 0));
    return most;
  }

  // Declared before the server, so the directory with the certificate files is removed only after
  // the server object is gone.
  brisel::test::TempHome home_;
  brisel::test::TestCertificate cert_ = brisel::test::makeCertificate(
      {.commonName = "solana-push", .basicConstraintsCA = true, .ipAddresses = {"127.0.0.1"}},
      brisel::test::TestKey::p256());
  std::unique_ptr<brisel::test::NodeServer> server_;
  std::string url_;
  QList<QSslCertificate> authorities_;
};

TEST_F(SolanaPushServer, SubscribesNotifiesReconnectsAndStops) {
  int changes = 0;
  auto p = push([&] { ++changes; });
  ASSERT_TRUE(p->accepted());
  const std::vector<std::string> subscriptions{SolanaPushFrames::subscribe(1, kA),
                                               SolanaPushFrames::subscribe(2, kB)};
  ASSERT_TRUE(until([&] { return frames(1).size() == 2; }));
  EXPECT_EQ(frames(1), subscriptions);
  wait(200);  // the answers to both requests have come
  EXPECT_EQ(changes, 0);

  server_->send({{"binary", true}});
  wait(200);
  EXPECT_EQ(changes, 0);
  server_->send({{"notify", true}});
  ASSERT_TRUE(until([&] { return changes == 1; }));

  // The endpoint drops the connection: a new one about 2 s later, subscribed again from id 1.
  QElapsedTimer dropped;
  // Started before the drop is requested, so the measured time cannot come out shorter than the
  // real delay. The bound of 1800 leaves some slack below 2 s.
  dropped.start();
  server_->send({{"drop", true}});
  ASSERT_TRUE(until([&] { return p->connections() == 2; }, 5000));
  EXPECT_GE(dropped.elapsed(), 1800);
  ASSERT_TRUE(until([&] { return frames(2).size() == 2; }));
  EXPECT_EQ(frames(2), subscriptions);

  // A message over 1 MiB closes the connection; the push comes back.
  server_->send({{"big", (1 << 20) + 1}});
  ASSERT_TRUE(until([&] { return closeCode(2).has_value(); }));
  // Code 1000 is the normal close that stop() sends, so an oversized message must end with a
  // different one.
  EXPECT_NE(*closeCode(2), 1000);
  ASSERT_TRUE(until([&] { return connections() == 3; }, 5000));

  p->stop();
  ASSERT_TRUE(until([&] { return closeCode(3).has_value(); }));
  EXPECT_EQ(closeCode(3), 1000);
  // Longer than the reconnect delay of about 2 s, so a retry still pending after stop() would show
  // up as a fourth connection.
  wait(2500);
  EXPECT_EQ(connections(), 3);
  EXPECT_EQ(p->connections(), 3);
}

TEST_F(SolanaPushServer, PlainWebsocketsAreRefused) {
  int changes = 0;
  auto p = push([&] { ++changes; }, "ws://127.0.0.1:" + std::to_string(server_->port()) + "/");
  EXPECT_FALSE(p->accepted());
  EXPECT_EQ(p->connections(), 0);
  // The push's own count is already 0; this gives a stray attempt time to reach the endpoint
  // before its record is checked too.
  wait(300);
  EXPECT_EQ(connections(), 0);
  EXPECT_FALSE(push([] {}, "https://127.0.0.1/")->accepted());
}

TEST_F(SolanaPushServer, AnUnknownAuthorityIsNotTrusted) {
  auto p = std::make_unique<SolanaPush>(
      std::vector<SolanaPublicKey>{*SolanaPublicKey::parse(kA)}, url_, [] {}, SolanaPush::Options{});
  // Acceptance is about the address alone, so it holds here although the certificate is later
  // rejected and no subscription gets through.
  ASSERT_TRUE(p->accepted());
  wait(500);
  EXPECT_TRUE(frames(1).empty());
}

TEST_F(SolanaPushServer, ANotificationWakesTheDepositWatch) {
  support::ManualExecutor main;
  FundingWakeups wakeups;
  int reads = 0;
  // Declared before the watcher because the push service captures it by reference. It also keeps
  // the socket object after cancel(), so the close can still reach the endpoint.
  std::unique_ptr<SolanaPush> live;
  DepositWatcher watcher(DepositWatcher::Services{
      .main = main,
      .wakeups = wakeups,
      .reads = {.solanaSocket = url_},
      .fetch =
          [&](const wallet::WalletRecord&, const std::vector<wallet::Chain>&,
              std::function<void(wallet::WalletService::FetchedBalances)> done) {
            // Answers within the call, so the first read is already counted when watch() returns.
            ++reads;
            done({});
          },
      .push =
          [&](std::vector<SolanaPublicKey> accounts, std::string url, std::function<void()> changed) {
            live = std::make_unique<SolanaPush>(std::move(accounts), url, std::move(changed),
                                                SolanaPush::Options{.authorities = authorities_});
            return std::function<void()>([&] { live->stop(); });
          },
  });
  wallet::WalletRecord wallet;
  wallet.solanaAddress = kA;
  watcher.watch(wallet, FundFamily::solana, {}, [](auto) {});
  EXPECT_EQ(reads, 1);
  ASSERT_TRUE(until([&] { return !frames(1).empty(); }));
  // The owner key first, then a token account per listed Solana token.
  EXPECT_EQ(frames(1).front(), SolanaPushFrames::subscribe(1, kA));
  server_->send({{"notify", true}});
  // The test never runs a wakeup itself, so the second read comes from the notification and not
  // from the end of a pause.
  ASSERT_TRUE(until([&] { return reads == 2; }));
  EXPECT_EQ(wakeups.pending(), 1u);  // the pause after the woken cycle
  // Cancelling must call the stop function that the push service returned; the endpoint sees that
  // as a close with code 1000.
  watcher.cancel();
  ASSERT_TRUE(until([&] { return closeCode(1).has_value(); }));
  EXPECT_EQ(closeCode(1), 1000);
}

}  // namespace
}  // namespace brisel::app::test
