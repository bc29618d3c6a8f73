#pragma once

// A websocket subscription to changes of a list of Solana accounts, which wakes the deposit watch
// between its balance reads. One connection carries one "accountSubscribe" request per account (ids
// from 1 on every connection); any text frame that mentions "accountNotification" is a change; the
// answers themselves are not read. A dropped connection is closed with 1001 and opened again 2 s
// later; stop() closes it with 1000 and opens none again.
//
// Only a wss:// endpoint is used, with the system's certificate checks (plus the given authorities,
// for tests); any other address is refused and nothing connects. A message over 1 MiB closes the
// connection. Lives on the main (Qt) thread.

#ifndef Q_MOC_RUN
#include "wallet/solana/SolanaPublicKey.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#endif

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>

class QWebSocket;

namespace brisel::app {

namespace SolanaPushFrames {
// The subscription request of one account: compact JSON-RPC 2.0, members in a fixed order.
std::string subscribe(int id, std::string_view account);
// Whether a received text frame reports a change.
bool isChange(std::string_view frame);
}  // namespace SolanaPushFrames

class SolanaPush : public QObject {
  Q_OBJECT

 public:
  static constexpr std::int64_t maxMessage = 1 << 20;
  static constexpr int reconnectMs = 2000;

  struct Options {
    QList<QSslCertificate> authorities;  // trusted besides the system's
    int reconnectMs = SolanaPush::reconnectMs;
  };

  SolanaPush(std::vector<wallet::SolanaPublicKey> accounts, const std::string& url,
             std::function<void()> changed, Options options, QObject* parent = nullptr);
  SolanaPush(std::vector<wallet::SolanaPublicKey> accounts, const std::string& url,
             std::function<void()> changed, QObject* parent = nullptr)
      : SolanaPush(std::move(accounts), url, std::move(changed), Options{}, parent) {}
  ~SolanaPush() override;

  // Whether the address was accepted (wss:// only).
  bool accepted() const { return accepted_; }
  void stop();
  // Connections opened so far.
  int connections() const { return connections_; }

 private:
  void open();
  void dropped();

  std::vector<std::string> accounts_;
  QUrl url_;
  std::function<void()> changed_;
  Options options_;
  bool accepted_ = false;
  bool stopped_ = false;
  int connections_ = 0;
  QWebSocket* socket_ = nullptr;
  QTimer retry_;
};

}  // namespace brisel::app
