#include "app/connectors/BinanceConnectState.h"

#include "app/stores/ConnectorStore.h"
#include "platform/crypto/SecretBytes.h"

#include <QByteArray>

namespace brisel::app {

namespace {

// The field's text as UTF-8 in a secret buffer; the temporary bytes are wiped.
platform::SecretBytes secretOf(const QString& text) {
  QByteArray bytes = text.toUtf8();
  platform::SecretBytes out(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size())));
  bytes.fill('\0');
  return out;
}

}  // namespace

BinanceConnectState::BinanceConnectState(QObject* parent) : QObject(parent) {}
BinanceConnectState::~BinanceConnectState() = default;

ConnectorStore* BinanceConnectState::store() const { return store_; }

void BinanceConnectState::setStore(ConnectorStore* store) {
  if (store_ == store) return;
  store_ = store;
  emit changed();
}

bool BinanceConnectState::canConnect(const QString& key, const QString& secret) const {
  return !busy_ && key.length() >= minimumLength && secret.length() >= minimumLength;
}

void BinanceConnectState::connect(const QString& key, const QString& secret) {
  if (!store_ || !canConnect(key, secret)) return;
  busy_ = true;
  error_.reset();
  emit changed();
  std::weak_ptr<int> life = life_;
  // The store answers even after the sheet is gone; then only the store keeps what it stored.
  store_->connectBinance(secretOf(key), secretOf(secret), [this, life](std::optional<std::string> error) {
    if (!life.lock()) return;
    busy_ = false;
    error_ = std::move(error);
    emit changed();
    if (!error_) emit connected();
  });
}

QString BinanceConnectState::managementURL() const {
  return QStringLiteral("https://www.binance.com") + QString::fromLatin1(managementPath);
}

}  // namespace brisel::app
