#pragma once

#ifndef Q_MOC_RUN
#include "app/stores/ConnectorSecrets.h"
#include "app/stores/ExchangeAccount.h"
#include "app/stores/LocalJSON.h"
#include "core/mcp/MCPClient.h"
#include "core/mcp/MCPServer.h"
#include "core/mcp/MCPTool.h"
#include "platform/MainExecutor.h"
#include "platform/TaskGroup.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The app's connectors: the remote tool servers the user added (kept in "mcp-servers.json", their
// tokens in the keyring under "mcp." + the server's id), the tools each offers (in memory only), and
// the user's exchange key pair (the keyring's "binance.key" and "binance.secret") with the last
// account read with it. Network work runs on threads of its own and lands on the main thread, where
// everything else happens. Every keyring result is checked: an operation whose keyring step failed
// says so, reports no success, and leaves no half pair or orphaned token behind.
class ConnectorStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The connector store is made by the application.")
  Q_PROPERTY(QVariantList servers READ serverList NOTIFY serversChanged)
  Q_PROPERTY(bool binanceConnected READ binanceConnected NOTIFY binanceConnectedChanged)
  Q_PROPERTY(QString binanceError READ binanceErrorText NOTIFY binanceErrorChanged)

 public:
  struct Services {
    platform::MainExecutor& main;
    const LocalJSON& files;
    std::shared_ptr<ConnectorSecrets> secrets;
    // The exchange's signed account read; none where no exchange client is built.
    std::shared_ptr<ExchangeAccountReader> exchange;
    // Carries the tool servers' requests.
    std::shared_ptr<platform::HttpSession> http;
    core::MCPClient::Limits limits = {};
  };

  static constexpr const char* fileName = "mcp-servers.json";
  // Kept of one server's listing: the first maxTools tools, each with at most maxParams parameters
  // and descriptions cut to maxDescriptionBytes.
  static constexpr std::size_t maxTools = 1000;
  static constexpr std::size_t maxParams = 100;
  static constexpr std::size_t maxDescriptionBytes = 2000;

  static const std::string& addressText();      // "Enter the server's https:// address."
  static const std::string& tokenSaveText();    // the token could not be stored
  static const std::string& keySaveText();      // the key pair could not be stored
  static const std::string& tokenRemoveText();  // the token could not be removed
  static const std::string& keyRemoveText();    // the key pair could not be removed
  static const std::string& noExchangeText();   // no exchange client was given

  // Reads the server list and whether a key pair is stored; contacts nothing.
  explicit ConnectorStore(Services services, QObject* parent = nullptr);
  ~ConnectorStore() override;

  // Where the connectors' secrets are kept (the partner-key card keeps its key there too).
  const std::shared_ptr<ConnectorSecrets>& secrets() const { return secrets_; }

  const std::vector<core::MCPServer>& servers() const { return servers_; }
  const std::map<platform::Uuid, std::vector<core::MCPTool>>& tools() const { return tools_; }
  const std::vector<core::MCPTool>* toolsOf(const platform::Uuid& id) const;
  bool binanceConnected() const { return binanceConnected_; }
  const std::optional<ExchangeAccount>& binanceAccount() const { return binanceAccount_; }
  const std::optional<std::string>& binanceError() const { return binanceError_; }

  // The outcome of an operation, on the main thread: the error's sentence, or none on success.
  using Done = std::function<void(std::optional<std::string> error)>;

  // Checks the address (https only, after trimming), connects and lists the server's tools (a
  // listing that fails is the error), writes the list with the server at its end (a known address
  // keeps its id), then stores the token (an empty one deletes an earlier token of the same
  // address). Nothing is added when the list cannot be written; when the token cannot be stored the
  // list is written back as it was. `done` gets the new entry or the error.
  void addServer(
      const std::string& url, platform::SecretBytes token,
      std::function<void(std::optional<core::MCPServer> server, std::optional<std::string> error)> done);
  // Writes the list without the server, deletes its token and forgets it and its tools. When the
  // list cannot be written, or the keyring does not delete the token (the list is written back),
  // the server stays and the sentence comes back.
  std::optional<std::string> removeServer(const core::MCPServer& server);
  // Lists the server's tools again; a stored address that no longer parses changes nothing.
  void loadTools(const core::MCPServer& server, Done done);
  // A new client for the server with its token, or none when its address no longer parses or is
  // not https.
  std::unique_ptr<core::MCPClient> client(const core::MCPServer& server);
  // Runs one tool of the server on a new client (a session of its own) with `arguments`; `done`
  // gets the result or the error's sentence on the main thread, unless the store went first. False,
  // and nothing runs, when the server has no client.
  using CallDone = std::function<void(std::optional<core::MCPClient::CallResult> result,
                                      std::optional<std::string> error)>;
  bool runTool(const core::MCPServer& server, const std::string& tool, core::MCPClient::Json arguments,
               CallDone done);

  // Checks the pair (trimmed) with the exchange, then stores it; a rejected pair stores nothing.
  void connectBinance(const platform::SecretBytes& key, const platform::SecretBytes& secret, Done done);
  // Deletes the pair and forgets the account (an earlier error stays). When the keyring does not
  // delete it, the pair stays stored and the sentence comes back.
  std::optional<std::string> disconnectBinance();
  // Reads the account again with the stored pair; a failure lands in binanceError. Without a pair,
  // nothing happens (`done` still runs).
  void refreshBinance(std::function<void()> done = {});
  // The stored key pair, read from the keyring now; none when either half is missing.
  std::optional<std::pair<platform::SecretBytes, platform::SecretBytes>> binancePair();
  // The exchange's calls; none where no exchange client is built.
  const std::shared_ptr<ExchangeAccountReader>& exchange() const { return exchange_; }
  // The account sheet's reads, on the store's threads; `done` runs on the main thread (not after the
  // store is gone). Every pair's price, none when the list couldn't be read; the open orders of the
  // stored pair, none when there is no pair or they couldn't be read; a cancel with the stored pair,
  // whose failure is dropped.
  using Prices = std::map<std::string, double>;
  void binancePrices(std::function<void(std::optional<Prices>)> done);
  void binanceOrders(std::function<void(std::optional<std::vector<ExchangeOrder>>)> done);
  void cancelBinanceOrder(std::string symbol, std::int64_t orderId, std::function<void()> done);

  // The listing as it is kept: bounded in count and size.
  static std::vector<core::MCPTool> bounded(std::vector<core::MCPTool> tools);

  // Property adapters.
  QVariantList serverList() const;
  QString binanceErrorText() const {
    return binanceError_ ? QString::fromStdString(*binanceError_) : QString();
  }

 signals:
  void serversChanged();
  void toolsChanged();
  void binanceConnectedChanged();
  void binanceAccountChanged();
  void binanceErrorChanged();

 private:
  void post(std::function<void()> job);
  void save();
  void setServers(std::vector<core::MCPServer> servers);
  void setTools(const platform::Uuid& id, std::optional<std::vector<core::MCPTool>> tools);
  void setBinanceConnected(bool connected);
  void setBinanceAccount(std::optional<ExchangeAccount> account);
  void setBinanceError(std::optional<std::string> error);
  bool readBinanceConnected();

  platform::MainExecutor& main_;
  const LocalJSON& files_;
  std::shared_ptr<ConnectorSecrets> secrets_;
  std::shared_ptr<ExchangeAccountReader> exchange_;
  std::shared_ptr<platform::HttpSession> http_;
  core::MCPClient::Limits limits_;

  std::vector<core::MCPServer> servers_;
  std::map<platform::Uuid, std::vector<core::MCPTool>> tools_;
  bool binanceConnected_ = false;
  std::optional<ExchangeAccount> binanceAccount_;
  std::optional<std::string> binanceError_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  platform::TaskGroup tasks_;  // last: stopped and joined before the rest goes
};

}  // namespace brisel::app
