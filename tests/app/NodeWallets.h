#pragma once

// What the app's tests that send on the local EVM node (ganache, started by scripts/with-services)
// share: the node held for the test, a key vault whose first wallet sets the wallet password, the
// wallet service over the node with a quick receipt wait, and the app's wallet list over it.

#include "wallet/LocalEvmNode.h"

#include "app/wallets/WalletServiceSource.h"
#include "app/wallets/WalletsViewModel.h"
#include "platform/Random.h"
#include "support/ManualExecutor.h"
#include "support/ScriptedAuthenticator.h"
#include "wallet/evm/EVMClient.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/HttpRpcTransport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app::test {

struct NodeWallets {
  static constexpr const char* password = "correct horse";
  static constexpr wallet::UInt128 ether = 1'000'000'000'000'000'000ULL;

  // Holds the node and builds the rest on `main` and `defaults`: one wallet per name, in order, on
  // `chain` (the node as a local test chain without one). `wrap` may put a source of the test's
  // own around the service's. Asserts: call it from SetUp and return when it failed.
  void open(platform::MainExecutor& main, const std::shared_ptr<platform::UserDefaults>& defaults,
            const std::vector<std::string>& names, std::optional<wallet::Chain> on = std::nullopt,
            const std::function<
                std::shared_ptr<WalletsViewModel::Source>(std::shared_ptr<WalletServiceSource>)>& wrap = {}) {
    ASSERT_FALSE(wallet::test::nodeURL().empty())
        << "BRISEL_TEST_EVM_RPC is not set: run the tests under scripts/with-services";
    lock.emplace(wallet::test::nodeURL());
    ASSERT_TRUE(lock->held());
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    auto rpc = std::make_shared<wallet::HttpRpcTransport>(std::make_shared<platform::HttpSession>());
    node.emplace(wallet::test::nodeURL(), rpc);
    chain = on ? *on : wallet::test::localChain(wallet::test::nodeURL());
    auto store = std::make_shared<wallet::SecureEnclaveFileStore>(
        wallet::SecureEnclaveFileStore::defaultDirectory(), auth);
    vault = std::make_shared<wallet::KeyVault>(store);
    auth->willAnswer(password);  // the first wallet chooses the wallet password
    for (const auto& name : names) records.push_back(vault->create(name, 12));
    limit = std::make_shared<wallet::SpendLimit>(defaults);
    service = std::make_unique<wallet::WalletService>(
        main, vault, std::make_shared<wallet::AddressBook>(defaults), limit,
        std::make_shared<wallet::SendLog>(defaults), defaults, rpc);
    service->setReceiptWait({std::chrono::seconds(30), std::chrono::milliseconds(50)});
    auto inner = std::make_shared<WalletServiceSource>(
        main, [this]() -> wallet::WalletService& { return *service; }, nullptr);
    inner->setAaveChains({});
    source = wrap ? wrap(inner) : inner;
    vm = std::make_unique<WalletsViewModel>(
        WalletsViewModel::Services{.source = source, .defaults = defaults, .chains = {chain}});
  }

  // Sends `wei` from the node's funded account to `address`.
  std::string fund(const std::string& address, wallet::UInt128 wei) const {
    return wallet::test::sendFromNodeAccount(
        *node, {{"from", wallet::test::kFunder}, {"to", address}, {"value", wallet::quantityText(wei)}});
  }

  static wallet::EVMAddress freshAddress() {
    wallet::Bytes bytes(20);
    platform::secureRandomBytes(bytes);
    return wallet::EVMAddress(bytes);
  }

  std::optional<wallet::test::NodeLock> lock;
  std::optional<wallet::EVMClient> node;
  wallet::Chain chain;
  std::shared_ptr<support::ScriptedAuthenticator> auth = std::make_shared<support::ScriptedAuthenticator>();
  std::shared_ptr<wallet::KeyVault> vault;
  std::vector<wallet::WalletRecord> records;
  std::shared_ptr<wallet::SpendLimit> limit;
  std::unique_ptr<wallet::WalletService> service;
  std::shared_ptr<WalletsViewModel::Source> source;
  std::unique_ptr<WalletsViewModel> vm;
};

// Runs the loops (the wallet service's and the app's on `main`, and Qt's) until `finished`.
inline void runLoopsUntil(support::ManualExecutor& main, const std::function<bool()>& finished) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!finished()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "nothing came back";
    main.waitForJob(std::chrono::milliseconds(10));
    main.drain();
    QCoreApplication::processEvents();
  }
}

}  // namespace brisel::app::test
