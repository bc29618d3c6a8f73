/*
 * Keeps one websocket open for a fixed list of accounts and calls back on each change notice.
 * Opening, subscribing on connect, and reopening through a single-shot timer form a loop that ends
 * only when stop sets its flag. Each round makes a new socket, and the current pointer tells its
 * signals from those of a replaced one.
 */
#include "app/funding/SolanaPush.h"

#include "platform/Log.h"
#include "wallet/solana/Base58.h"

#include <QSslConfiguration>
#include <QWebSocket>

namespace brisel::app {

namespace SolanaPushFrames {

std::string subscribe(int id, std::string_view account) {
  std::string out = "{\"jsonrpc\":\"2.0\",\"id\":";
  out += std::to_string(id);
  out += ",\"method\":\"accountSubscribe\",\"params\":[\"";
  // The account goes in unescaped, which holds for Base58 text because its alphabet has no quotes
  // or backslashes.
  out += account;
  out += "\",{\"encoding\":\"base64\",\"commitment\":\"confirmed\"}]}";
  return out;
}

bool isChange(std::string_view frame) { return frame.find("accountNotification") != std::string_view::npos; }

}  // namespace SolanaPushFrames

SolanaPush::SolanaPush(std::vector<wallet::SolanaPublicKey> accounts, const std::string& url,
                       std::function<void()> changed, Options options, QObject* parent)
    : QObject(parent),
      url_(QString::fromStdString(url)),
      changed_(std::move(changed)),
      options_(std::move(options)) {
  for (const auto& key : accounts) accounts_.push_back(wallet::Base58::encode(key.bytes()));
  // A refused address leaves the object inert: no socket is made and the timer never starts.
  accepted_ = url_.isValid() && url_.scheme() == "wss" && !url_.host().isEmpty();
  retry_.setSingleShot(true);
  connect(&retry_, &QTimer::timeout, this, &SolanaPush::open);
  if (!accepted_) {
    platform::Log("deposit-watch").error("The Solana push needs a wss:// address; it stays off.");
    return;
  }
  open();
}

SolanaPush::~SolanaPush() { stop(); }

void SolanaPush::open() {
  if (stopped_) return;
  // Deletion is deferred because the old socket may still have events to deliver.
  if (socket_) socket_->deleteLater();
  socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  socket_->setMaxAllowedIncomingMessageSize(maxMessage);
  socket_->setMaxAllowedIncomingFrameSize(maxMessage);
  auto ssl = QSslConfiguration::defaultConfiguration();
  ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (!options_.authorities.isEmpty()) ssl.addCaCertificates(options_.authorities);
  socket_->setSslConfiguration(ssl);
  auto* socket = socket_;
  // Subscriptions belong to a connection, so all of them are sent again after every reconnect.
  connect(socket, &QWebSocket::connected, this, [this, socket] {
    int id = 1;
    for (const auto& account : accounts_) {
      socket->sendTextMessage(QString::fromStdString(SolanaPushFrames::subscribe(id++, account)));
    }
  });
  connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& frame) {
    if (!stopped_ && SolanaPushFrames::isChange(frame.toStdString()) && changed_) changed_();
  });
  connect(socket, &QWebSocket::disconnected, this, [this, socket] {
    // A late disconnect from a replaced socket is ignored, or it would close the new one.
    if (socket == socket_) dropped();
  });
  ++connections_;
  socket_->open(url_);
}

void SolanaPush::dropped() {
  if (stopped_) return;
  socket_->close(QWebSocketProtocol::CloseCodeGoingAway);
  retry_.start(options_.reconnectMs);
}

void SolanaPush::stop() {
  if (stopped_) return;
  // Set before the close, so that the disconnect it causes doesn't start the retry timer.
  stopped_ = true;
  retry_.stop();
  if (socket_) socket_->close(QWebSocketProtocol::CloseCodeNormal);
}

}  // namespace brisel::app
