/*
 * Keeps the list of MCP servers, their tools and the exchange connection in step with the servers
 * file and the secret store. Network requests follow one path: a task with a stop token talks to
 * the server or exchange and turns exceptions into text or an empty result, then `post` brings the
 * outcome to the main executor, where secrets are stored, members change and signals go out. Tasks
 * work on captured copies and shared pointers and leave the servers, tools and account members
 * alone. On success the members change after the file and the keyring have accepted the new state,
 * so views don't show what was not stored.
 */
#include "app/stores/ConnectorStore.h"

#include "app/kit/FailureText.h"
#include "core/tools/Secrets.h"
#include "platform/Log.h"
#include "platform/PlatformWords.h"
#include "platform/Text.h"
#include "platform/Url.h"

#include <QVariantMap>

#include <algorithm>

namespace brisel::app {

namespace {

using core::Secrets;
using platform::SecretBytes;

const platform::Log log("connectors");

// Nothing is added between the parts, so `head` must end and `tail` must begin with the space or
// punctuation the sentence needs.
std::string withKeyring(std::string_view head, std::string_view tail) {
  return std::string(head) + std::string(platform::PlatformWords::keyring) + std::string(tail);
}

// `bytes` without white space and line breaks at both ends, in a buffer of its own.
SecretBytes trimmed(const SecretBytes& bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const auto inner = platform::trimmingWhiteSpace(text);
  return SecretBytes(std::span(reinterpret_cast<const std::uint8_t*>(inner.data()), inner.size()));
}

// `text` cut to at most `limit` bytes, at a character boundary.
void cut(std::string& text, std::size_t limit) {
  if (text.size() <= limit) return;
  // UTF-8 continuation bytes have the form 10xxxxxx, so the loop steps back until the first byte
  // dropped starts a character. With limit 5 and "abcdé", where é fills bytes 4 and 5, byte 5 is a
  // continuation byte; `end` moves to 4 and "abcd" remains. Reading `text[end]` is in range
  // because the text is longer than the limit here.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

std::string connectorFailure(const std::exception& e) { return failureText(e, "connectors"); }

}  // namespace

const std::string& ConnectorStore::addressText() {
  static const std::string text = "Enter the server's https:// address.";
  return text;
}
// Built on the first call and kept for the rest of the run, so the returned reference stays good
// and can be handed to callbacks.
const std::string& ConnectorStore::tokenSaveText() {
  static const std::string text = withKeyring("Couldn't save the access token in the ", ". Try again.");
  return text;
}
const std::string& ConnectorStore::keySaveText() {
  static const std::string text = withKeyring("Couldn't save the key in the ", ". Try again.");
  return text;
}
const std::string& ConnectorStore::tokenRemoveText() {
  static const std::string text = withKeyring("Couldn't remove the access token from the ", ". Try again.");
  return text;
}
const std::string& ConnectorStore::keyRemoveText() {
  static const std::string text = withKeyring("Couldn't remove the key from the ", ". Try again.");
  return text;
}
const std::string& ConnectorStore::noExchangeText() {
  static const std::string text = "Connecting an exchange isn't available here.";
  return text;
}

// Reads the servers file and the keyring but asks no server or exchange; tools and account details
// stay unknown until a load or refresh. Without a session from the caller the store makes one,
// which all its MCP clients then share. A servers file that gives no value counts as an empty
// list.
ConnectorStore::ConnectorStore(Services services, QObject* parent)
    : QObject(parent),
      main_(services.main),
      files_(services.files),
      secrets_(std::move(services.secrets)),
      exchange_(std::move(services.exchange)),
      http_(services.http ? std::move(services.http) : std::make_shared<platform::HttpSession>()),
      limits_(services.limits) {
  servers_ = files_.load<std::vector<core::MCPServer>>(fileName).value_or(std::vector<core::MCPServer>{});
  binanceConnected_ = readBinanceConnected();
}

// Tasks capture `this`, so they must have ended before any member goes. Asking them to stop first
// shortens the wait for those in the middle of a request.
ConnectorStore::~ConnectorStore() {
  tasks_.requestStop();
  tasks_.wait();
}

// The job holds only a weak pointer to `life_`: one still queued when the store is gone does
// nothing, and its `done` callback is then not called. Jobs may therefore use `this` without a
// check of their own.
void ConnectorStore::post(std::function<void()> job) {
  main_.post([life = std::weak_ptr<int>(life_), job = std::move(job)] {
    if (!life.expired()) job();
  });
}

// Half a pair counts as not connected, since signed requests need both the key and the secret.
bool ConnectorStore::readBinanceConnected() {
  return secrets_->get(Secrets::binanceKey).has_value() && secrets_->get(Secrets::binanceSecret).has_value();
}

// Null means no list has been loaded for this server, while an empty list means it was asked and
// offers no tools. The pointer leads into the store's own map, so use it before the next
// `setTools`.
const std::vector<core::MCPTool>* ConnectorStore::toolsOf(const platform::Uuid& id) const {
  const auto it = tools_.find(id);
  return it == tools_.end() ? nullptr : &it->second;
}

void ConnectorStore::save() { files_.save(servers_, fileName); }

// Like the other setters here, this one returns early on an equal value, so a reload that brings
// nothing new doesn't make the views rebuild. It doesn't write the file; callers save first.
void ConnectorStore::setServers(std::vector<core::MCPServer> servers) {
  if (servers == servers_) return;
  servers_ = std::move(servers);
  emit serversChanged();
}

// No value forgets the server's list and an empty list is kept as a list. Forgetting one that
// isn't there sends no signal.
void ConnectorStore::setTools(const platform::Uuid& id, std::optional<std::vector<core::MCPTool>> tools) {
  const auto it = tools_.find(id);
  if (!tools) {
    if (it == tools_.end()) return;
    tools_.erase(it);
  } else {
    if (it != tools_.end() && it->second == *tools) return;
    tools_[id] = std::move(*tools);
  }
  emit toolsChanged();
}

void ConnectorStore::setBinanceConnected(bool connected) {
  if (connected == binanceConnected_) return;
  binanceConnected_ = connected;
  emit binanceConnectedChanged();
}

void ConnectorStore::setBinanceAccount(std::optional<ExchangeAccount> account) {
  if (account == binanceAccount_) return;
  binanceAccount_ = std::move(account);
  emit binanceAccountChanged();
}

void ConnectorStore::setBinanceError(std::optional<std::string> error) {
  if (error == binanceError_) return;
  binanceError_ = std::move(error);
  emit binanceErrorChanged();
}

// Limits what a server can make the store hold: extra tools and parameters are dropped from the
// end, and long descriptions are cut by bytes, not characters. Both paths that list tools pass
// through here before the result reaches `tools_`.
std::vector<core::MCPTool> ConnectorStore::bounded(std::vector<core::MCPTool> tools) {
  if (tools.size() > maxTools) tools.resize(maxTools);
  for (auto& tool : tools) {
    if (tool.description) cut(*tool.description, maxDescriptionBytes);
    if (tool.params.size() > maxParams) tool.params.resize(maxParams);
    for (auto& param : tool.params) {
      if (param.description) cut(*param.description, maxDescriptionBytes);
    }
  }
  return tools;
}

// Adds a server only after it has answered both the connection and the tool listing. `done` gets
// either the entry or an error text, and nothing is stored on an error. Adding an address that is
// already listed replaces its entry.
void ConnectorStore::addServer(
    const std::string& url, SecretBytes token,
    std::function<void(std::optional<core::MCPServer>, std::optional<std::string>)> done) {
  const auto parsed = platform::Url::tryParse(platform::trimmingWhiteSpace(url));
  if (!parsed || parsed->scheme() != "https") {
    post([done, text = addressText()] { done(std::nullopt, text); });
    return;
  }
  // The parsed form is what gets stored and compared below, so white space around the typed
  // address doesn't lead to a second entry.
  const std::string address = parsed->string();
  auto secret = std::make_shared<SecretBytes>(std::move(token));
  // The client gets a copy of the token because the original is still needed for the keyring once
  // the server has answered.
  auto client = std::make_shared<core::MCPClient>(address, secret->duplicate(), http_, limits_);
  tasks_.spawn([this, client, secret, address, done](std::stop_token stop) {
    std::optional<core::MCPClient::Info> info;
    std::vector<core::MCPTool> list;
    std::string error;
    try {
      info = client->connect(stop);
      list = bounded(client->tools(stop));
    } catch (const std::exception& e) {
      error = connectorFailure(e);
    }
    post([this, info, list = std::move(list), error, secret, address, done]() mutable {
      // A listing that broke off is the server's error, not a server without tools.
      if (!info || !error.empty()) return done(std::nullopt, error);
      platform::Uuid id = platform::Uuid::random();
      // The search runs here and not before the request, because the list may have changed while
      // the server was being asked. Keeping the known id means the new token overwrites the old
      // one under the same keyring name, instead of leaving the old one behind under an id no
      // entry has.
      const auto known = std::find_if(servers_.begin(), servers_.end(),
                                      [&](const core::MCPServer& s) { return s.url == address; });
      if (known != servers_.end()) id = known->id;
      const core::MCPServer entry{id, info->name, address, !secret->empty()};
      // Changes are made to a copy. `servers_` keeps the old list until both writes have
      // succeeded, which is what lets `save()` below put the file back. A replaced entry moves to
      // the end: adding A again to A, B gives B, A.
      auto servers = servers_;
      std::erase_if(servers, [&](const core::MCPServer& s) { return s.url == address; });
      servers.push_back(entry);
      // The list is written first and the token last, so that a token in the keyring always has its
      // server in the list, where Remove can reach it.
      if (!files_.save(servers, fileName)) return done(std::nullopt, std::string(LocalJSON::saveFailedText));
      // An empty token deletes the one stored for this id before.
      if (!secrets_->set(entry.hasToken ? secret.get() : nullptr, Secrets::mcpToken(id.uuidString()))) {
        log.error("The keyring did not store a server's access token");
        save();  // the list as it was
        return done(std::nullopt, tokenSaveText());
      }
      setServers(std::move(servers));
      setTools(id, std::move(list));
      done(entry, std::nullopt);
    });
  });
}

// Runs entirely within the call and returns the error text, or none on success. The entry is
// matched by id, so a caller's older copy with another name still removes the right server.
std::optional<std::string> ConnectorStore::removeServer(const core::MCPServer& server) {
  auto servers = servers_;
  std::erase_if(servers, [&](const core::MCPServer& s) { return s.id == server.id; });
  // The list goes first: a server whose removal cannot be written stays, token and all.
  if (!files_.save(servers, fileName)) return std::string(LocalJSON::saveFailedText);
  // A token the keyring keeps must not be left without its server, so the server stays too.
  if (!secrets_->set(nullptr, Secrets::mcpToken(server.id.uuidString()))) {
    log.error("The keyring did not delete a server's access token");
    save();  // the list as it was
    return tokenRemoveText();
  }
  setServers(std::move(servers));
  setTools(server.id, std::nullopt);
  return std::nullopt;
}

// Checks the address again because entries also come from the servers file, not only from
// `addServer`; a token must not go out over anything but https. Returns null for other addresses.
// When the keyring has no token for the entry, the client is made without one.
std::unique_ptr<core::MCPClient> ConnectorStore::client(const core::MCPServer& server) {
  const auto parsed = platform::Url::tryParse(server.url);
  if (!parsed || parsed->scheme() != "https") return nullptr;
  std::optional<SecretBytes> token;
  if (server.hasToken) token = secrets_->get(Secrets::mcpToken(server.id.uuidString()));
  return std::make_unique<core::MCPClient>(server.url, std::move(token), http_, limits_);
}

// False means no call was started and `done` will not run, so the caller has to handle that case
// itself. After true, `done` gets either a result or an error text on the main executor.
bool ConnectorStore::runTool(const core::MCPServer& server, const std::string& tool,
                             core::MCPClient::Json arguments, CallDone done) {
  std::shared_ptr<core::MCPClient> mcp = client(server);
  if (!mcp) return false;
  auto args = std::make_shared<core::MCPClient::Json>(std::move(arguments));
  tasks_.spawn([this, mcp, tool, args, done](std::stop_token stop) {
    std::optional<core::MCPClient::CallResult> result;
    std::string error;
    try {
      result = mcp->call(tool, *args, stop);
    } catch (const std::exception& e) {
      error = connectorFailure(e);
    }
    post([result = std::move(result), error, done]() mutable {
      if (!result) return done(std::nullopt, error);
      done(std::move(result), std::nullopt);
    });
  });
  return true;
}

// Replaces the kept list only when the listing succeeds; after an error the earlier tools stay and
// `done` gets the text. An address that `client` turns down ends without an error and without a
// change.
void ConnectorStore::loadTools(const core::MCPServer& server, Done done) {
  std::shared_ptr<core::MCPClient> mcp = client(server);
  if (!mcp) {
    post([done] { done(std::nullopt); });
    return;
  }
  tasks_.spawn([this, mcp, id = server.id, done](std::stop_token stop) {
    std::optional<std::vector<core::MCPTool>> list;
    std::string error;
    try {
      list = bounded(mcp->tools(stop));
    } catch (const std::exception& e) {
      error = connectorFailure(e);
    }
    post([this, id, list = std::move(list), error, done]() mutable {
      if (!list) return done(error);
      // A server removed while its tools were listed gets no list back.
      if (std::any_of(servers_.begin(), servers_.end(), [&](const core::MCPServer& s) { return s.id == id; }))
        setTools(id, std::move(list));
      done(std::nullopt);
    });
  });
}

// The exchange must accept the pair before the keyring is touched, so a mistyped key leaves an
// earlier connection as it was. The trimmed copies are shared by the task and the main-thread job,
// which stores exactly the values that were checked.
void ConnectorStore::connectBinance(const SecretBytes& key, const SecretBytes& secret, Done done) {
  if (!exchange_) {
    post([done] { done(noExchangeText()); });
    return;
  }
  auto pair = std::make_shared<std::pair<SecretBytes, SecretBytes>>(trimmed(key), trimmed(secret));
  tasks_.spawn([this, exchange = exchange_, pair, done](std::stop_token stop) {
    std::optional<ExchangeAccount> account;
    std::string error;
    try {
      account = exchange->account(pair->first, pair->second, stop);
    } catch (const std::exception& e) {
      error = connectorFailure(e);
    }
    post([this, account = std::move(account), error, pair, done]() mutable {
      if (!account) return done(error);
      // Read before the overwrite below, as this is the only chance to get the earlier key back if
      // storing the secret fails.
      const auto previousKey = secrets_->get(Secrets::binanceKey);
      if (!secrets_->set(&pair->first, Secrets::binanceKey)) {
        log.error("The keyring did not store the exchange key");
        return done(keySaveText());
      }
      if (!secrets_->set(&pair->second, Secrets::binanceSecret)) {
        log.error("The keyring did not store the exchange secret");
        // The key just written goes again (or back to the one before), so no half pair stays; when
        // the earlier key cannot come back, its secret goes too.
        if (!secrets_->set(previousKey ? &*previousKey : nullptr, Secrets::binanceKey)) {
          log.error("The keyring did not take back the exchange key");
          secrets_->set(nullptr, Secrets::binanceKey);
          secrets_->set(nullptr, Secrets::binanceSecret);
        }
        // Asks the keyring what is really there instead of assuming an outcome. If K1 and S1 were
        // stored and saving S2 failed, K1 is written back beside S1 and the state stays connected;
        // without an earlier pair the new key is deleted and the state is not connected.
        setBinanceConnected(readBinanceConnected());
        return done(keySaveText());
      }
      setBinanceAccount(std::move(account));
      setBinanceConnected(true);
      setBinanceError(std::nullopt);
      done(std::nullopt);
    });
  });
}

// Keeps a copy of the secret before deleting it, so that a refusal to delete the key can be
// undone. If the secret itself can't be deleted, nothing has changed yet and no state needs
// updating.
std::optional<std::string> ConnectorStore::disconnectBinance() {
  const auto savedSecret = secrets_->get(Secrets::binanceSecret);
  if (!secrets_->set(nullptr, Secrets::binanceSecret)) {
    log.error("The keyring did not delete the exchange secret");
    return keyRemoveText();
  }
  if (!secrets_->set(nullptr, Secrets::binanceKey)) {
    // The secret goes back beside its key: the pair stays whole and stored.
    if (savedSecret && !secrets_->set(&*savedSecret, Secrets::binanceSecret))
      log.error("The keyring did not take back the exchange secret");
    log.error("The keyring did not delete the exchange key");
    // Depends on whether the secret went back: with both halves stored this stays connected, with
    // the key alone it becomes not connected.
    setBinanceConnected(readBinanceConnected());
    return keyRemoveText();
  }
  setBinanceConnected(false);
  setBinanceAccount(std::nullopt);
  return std::nullopt;
}

// Reads the keyring on each call, so no copy of the pair is held in the store between requests.
std::optional<std::pair<SecretBytes, SecretBytes>> ConnectorStore::binancePair() {
  auto key = secrets_->get(Secrets::binanceKey);
  auto secret = secrets_->get(Secrets::binanceSecret);
  if (!key || !secret) return std::nullopt;
  return std::pair(std::move(*key), std::move(*secret));
}

// Needs no key pair, so prices are available without a connected account. Failures give no value
// and no text, and `binanceError_` is left alone.
void ConnectorStore::binancePrices(std::function<void(std::optional<Prices>)> done) {
  if (!exchange_) {
    post([done] { done(std::nullopt); });
    return;
  }
  tasks_.spawn([this, exchange = exchange_, done](std::stop_token stop) {
    std::optional<Prices> prices;
    try {
      prices = exchange->prices(stop);
      if (prices->empty()) prices.reset();  // an answer without a single price is no price list
    } catch (const std::exception&) {}
    post([prices = std::move(prices), done]() mutable { done(std::move(prices)); });
  });
}

// No value means the orders are unknown (no pair, no exchange or a failed request); an empty list
// means the exchange answered that none are open. Callers should keep the two apart.
void ConnectorStore::binanceOrders(std::function<void(std::optional<std::vector<ExchangeOrder>>)> done) {
  auto pair = binancePair();
  if (!pair || !exchange_) {
    post([done] { done(std::nullopt); });
    return;
  }
  auto held = std::make_shared<std::pair<SecretBytes, SecretBytes>>(std::move(*pair));
  tasks_.spawn([this, exchange = exchange_, held, done](std::stop_token stop) {
    std::optional<std::vector<ExchangeOrder>> orders;
    try {
      orders = exchange->openOrders(held->first, held->second, stop);
    } catch (const std::exception&) {}
    post([orders = std::move(orders), done]() mutable { done(std::move(orders)); });
  });
}

// `done` may be empty and says only that the attempt has ended, not that the order was cancelled.
// It also runs when there is no pair or no exchange to ask.
void ConnectorStore::cancelBinanceOrder(std::string symbol, std::int64_t orderId,
                                        std::function<void()> done) {
  auto pair = binancePair();
  if (!pair || !exchange_) {
    if (done) post(done);
    return;
  }
  auto held = std::make_shared<std::pair<SecretBytes, SecretBytes>>(std::move(*pair));
  tasks_.spawn(
      [this, exchange = exchange_, held, symbol = std::move(symbol), orderId, done](std::stop_token stop) {
        try {
          exchange->cancel(held->first, held->second, symbol, orderId, stop);
        } catch (const std::exception&) {
          // Dropped: the reload that follows shows whether the order is still open.
        }
        if (done) post(done);
      });
}

// Without a stored pair or an exchange nothing changes, but `done` still runs, so a waiting caller
// isn't left hanging.
void ConnectorStore::refreshBinance(std::function<void()> done) {
  auto key = secrets_->get(Secrets::binanceKey);
  auto secret = secrets_->get(Secrets::binanceSecret);
  if (!key || !secret || !exchange_) {
    if (done) post(done);
    return;
  }
  auto pair = std::make_shared<std::pair<SecretBytes, SecretBytes>>(std::move(*key), std::move(*secret));
  tasks_.spawn([this, exchange = exchange_, pair, done](std::stop_token stop) {
    std::optional<ExchangeAccount> account;
    std::string error;
    try {
      account = exchange->account(pair->first, pair->second, stop);
    } catch (const std::exception& e) {
      error = connectorFailure(e);
    }
    post([this, account = std::move(account), error, done]() mutable {
      if (account) {
        setBinanceAccount(std::move(account));
        setBinanceError(std::nullopt);
      } else {
        // The last known account stays beside the error, and the connection flag is left alone: a
        // failed request doesn't mean the keys are gone.
        setBinanceError(error);
      }
      if (done) done();
    });
  });
}

// The views learn only whether a server has a token; the token itself is not put in the map.
QVariantList ConnectorStore::serverList() const {
  QVariantList out;
  for (const auto& s : servers_) {
    out.push_back(QVariantMap{{"id", QString::fromStdString(s.id.uuidString())},
                              {"name", QString::fromStdString(s.name)},
                              {"url", QString::fromStdString(s.url)},
                              {"hasToken", s.hasToken}});
  }
  return out;
}

}  // namespace brisel::app
