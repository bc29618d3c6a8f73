// Settling sends whose outcome was not known when they went out: one look-up per pending send on its
// chain, against a scripted node of each family, and what the books hold afterwards.

#include "RpcTestSupport.h"
#include "ServiceHarness.h"
#include "VeskFakeChain.h"
#include "support/TempHome.h"
#include "platform/Hex.h"
#include "support/wallet/MemoryStore.h"
#include "wallet/service/WalletService.h"
#include "wallet/vesk/VeskAccount.h"

#include <gtest/gtest.h>

namespace brisel::wallet {
namespace {

using test::FakeNode;
using test::ScriptedAnswer;

enum class Settled { landed, failed, pending };

struct Row {
  std::string name;
  ChainKind kind;
  std::function<ScriptedAnswer(const std::string& method)> node;
  Settled expect;
};

ScriptedAnswer evmReceipt(const char* status) {
  return FakeNode::result(
      {{"status", status}, {"blockNumber", "0x5"}, {"gasUsed", "0x5208"}, {"effectiveGasPrice", "0x1"}});
}

// A node that has no receipt and has mined `count` transactions of the sender.
std::function<ScriptedAnswer(const std::string&)> evmWithoutReceipt(const char* count) {
  return [count](const std::string& method) {
    return method == "eth_getTransactionCount" ? FakeNode::result(count) : FakeNode::result(nullptr);
  };
}

// A cluster at `height` whose status answer for the signature is `status` (null: not seen).
std::function<ScriptedAnswer(const std::string&)> solana(std::uint64_t height, JSON status) {
  return [height, status](const std::string& method) {
    return method == "getBlockHeight" ? FakeNode::result(height)
                                      : FakeNode::result({{"context", {{"slot", 1}}}, {"value", {status}}});
  };
}

std::function<ScriptedAnswer(const std::string&)> always(ScriptedAnswer answer) {
  return [answer](const std::string&) { return answer; };
}

class PendingSettlement : public ::testing::Test, protected test::ServiceHarness {
 protected:
  void SetUp() override {
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    book = std::make_shared<AddressBook>(defaults);
    log = std::make_shared<SendLog>(defaults);
    service = std::make_unique<WalletService>(
        executor, std::make_shared<KeyVault>(std::make_shared<support::MemoryStore>()), book,
        std::make_shared<SpendLimit>(defaults), log, defaults, test::testTransport(),
        [this] { return clock.value_or(platform::Date::now()); });
  }
  void settle(const Chain& chain) {
    bool settled = false;
    service->settlePendingSends(std::vector<Chain>{chain}, [&] { settled = true; });
    runUntil([&] { return settled; });
  }

  brisel::test::TempHome home;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<AddressBook> book;
  std::shared_ptr<SendLog> log;
  std::unique_ptr<WalletService> service;
  std::optional<platform::Date> clock;  // the service's clock when set
};

TEST_F(PendingSettlement, EachFamilyIsSettledByItsOwnLookUp) {
  const JSON confirmed = {{"slot", 9}, {"confirmationStatus", "confirmed"}, {"err", nullptr}};
  const JSON landedWithError = {
      {"slot", 9}, {"confirmationStatus", "confirmed"}, {"err", {{"InstructionError", {2, "Custom"}}}}};
  const std::vector<Row> rows = {
      {"EVM receipt, success", ChainKind::evm, always(evmReceipt("0x1")), Settled::landed},
      {"EVM receipt, reverted", ChainKind::evm, always(evmReceipt("0x0")), Settled::failed},
      {"EVM no receipt, nonce not yet used", ChainKind::evm, evmWithoutReceipt("0x3"), Settled::pending},
      {"EVM no receipt, nonce used by another", ChainKind::evm, evmWithoutReceipt("0x4"), Settled::failed},
      {"EVM node failing", ChainKind::evm, always({500, "down", {}}), Settled::pending},
      {"Solana confirmed", ChainKind::solana, solana(50, confirmed), Settled::landed},
      {"Solana landed with an error", ChainKind::solana, solana(50, landedWithError), Settled::failed},
      {"Solana not seen, blockhash still valid", ChainKind::solana, solana(100, nullptr), Settled::pending},
      {"Solana not seen, blockhash expired", ChainKind::solana, solana(101, nullptr), Settled::failed},
      {"VESK executed", ChainKind::vesk, always(FakeNode::result({{"status", {{"SuccessValue", ""}}}})),
       Settled::landed},
      {"VESK failed", ChainKind::vesk, always(FakeNode::result({{"status", {{"Failure", {{"x", 1}}}}}})),
       Settled::failed},
      {"VESK unknown to the chain", ChainKind::vesk, always(test::chainError("UNKNOWN_TRANSACTION", "no")),
       Settled::pending},
      {"VESK without a status yet", ChainKind::vesk,
       always(FakeNode::result({{"final_execution_status", "INCLUDED"}})), Settled::pending},
  };
  const platform::Uuid walletID = platform::Uuid::random();
  FakeNode node;
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    node.respondWith([&](const JSON& request) { return row.node(request["method"].get<std::string>()); });
    // Each row on a chain of its own, so that no look-up finds another row's send.
    const std::string id = "row-" + std::to_string(++n);
    Chain chain;
    PendingSends::Entry entry{"hash-" + id,          id,           walletID,     "recipient-" + id, "Rent",
                              platform::Date::now(), std::nullopt, std::nullopt, std::nullopt};
    switch (row.kind) {
      case ChainKind::evm:
        chain = Chain{id, "Local", ChainKind::evm, 1337, "ETH", 18, "", node.url(), "", true, std::nullopt};
        entry.signer = "0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266";
        entry.nonce = 3;
        break;
      case ChainKind::solana:
        chain = Chain::solanaDevnet();
        chain.id = id;
        chain.rpc = node.url();
        entry.lastValidBlockHeight = 100;
        break;
      case ChainKind::vesk:
        chain = Chain::vesk();
        service->setVeskClient(
            std::make_shared<VeskClient>(node.url(), test::testTransport(), [](double, std::stop_token) {}));
        entry.chainID = chain.id;
        entry.signer = std::string(64, 'a');
        break;
    }
    log->record(SendLog::Entry{entry.hash, entry.chainID, walletID, "1", "X", entry.recipient, entry.label,
                               entry.date});
    service->pendingSends()->add(entry);

    // Twice: a send settles once, whatever the number of looks.
    settle(chain);
    settle(chain);
    const bool pending = service->pendingSends()->contains(entry.hash);
    const auto entries = log->entries();
    const bool logged = std::any_of(entries.begin(), entries.end(),
                                    [&](const SendLog::Entry& e) { return e.hash == entry.hash; });
    const auto paid = book->entry(entry.recipient, chain.kind);
    EXPECT_EQ(pending, row.expect == Settled::pending);
    EXPECT_EQ(logged, row.expect != Settled::failed);
    EXPECT_EQ(paid.has_value(), row.expect == Settled::landed);
    if (paid) {
      EXPECT_EQ(paid->payments, 1);
      EXPECT_EQ(paid->label, "Rent");
    }
    // A send still pending is left for the next look, which may settle it.
    service->pendingSends()->remove(entry.hash);
  }
}

// A node keeps recent statuses only for a few minutes; a send looked up later, past its blockhash's
// last valid height, is found only in the history, and must not be taken for one that never landed.
TEST_F(PendingSettlement, ASolanaSendThatLandedLongAgoIsFoundInTheHistory) {
  const JSON finalized = {{"slot", 9}, {"confirmationStatus", "finalized"}, {"err", nullptr}};
  FakeNode node;
  node.respondWith([&](const JSON& request) {
    if (request["method"] == "getBlockHeight") return FakeNode::result(5000);
    const JSON& params = request["params"];
    const bool history = params.size() > 1 && params[1].value("searchTransactionHistory", false);
    return FakeNode::result(
        {{"context", {{"slot", 5000}}}, {"value", {history ? finalized : JSON(nullptr)}}});
  });
  Chain chain = Chain::solanaDevnet();
  chain.id = "old-send";
  chain.rpc = node.url();
  const platform::Uuid walletID = platform::Uuid::random();
  const PendingSends::Entry entry{"hash-old",      chain.id, walletID,
                                  "recipient-old", "Rent",   platform::Date::now(),
                                  std::nullopt,    100,      std::nullopt};
  log->record(SendLog::Entry{entry.hash, entry.chainID, walletID, "1", "SOL", entry.recipient, entry.label,
                             entry.date});
  service->pendingSends()->add(entry);

  settle(chain);

  EXPECT_FALSE(service->pendingSends()->contains(entry.hash));
  const auto entries = log->entries();
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                          [&](const SendLog::Entry& e) { return e.hash == entry.hash; }));
  EXPECT_TRUE(book->entry(entry.recipient, chain.kind).has_value());
}

// An EVM send on record that the node has never heard of, while its account still waits at the
// nonce it took (its process died before the broadcast reached the node): given up only once the
// node still doesn't know it ten minutes after it was put on record. What it paid is then due again,
// and nothing is sent again by the look-up itself.
TEST_F(PendingSettlement, AnEvmSendTheNodeNeverHeardOfIsGivenUpAfterItsTime) {
  struct Case {
    std::string name;
    double age;            // seconds between the record and the look-up
    const char* count;     // the account's mined transactions; the send took nonce 3
    JSON known;            // the node's answer for the transaction itself
    bool receiptAtSecond;  // a receipt appears at the look after the node's answers
    Settled expect;
  };
  const JSON inPool = {{"hash", "0xabc"}, {"nonce", "0x3"}, {"blockNumber", nullptr}};
  const std::vector<Case> cases = {
      {"unknown, nonce waiting, past its time", 601, "0x3", nullptr, false, Settled::failed},
      {"unknown, nonce waiting, within its time", 599, "0x3", nullptr, false, Settled::pending},
      {"in the node's pool, nonce waiting, long past", 86400, "0x3", inPool, false, Settled::pending},
      {"unknown, an earlier nonce still waiting", 86400, "0x2", nullptr, false, Settled::pending},
      {"unknown, mined between the reads", 601, "0x3", nullptr, true, Settled::landed},
      {"unknown, nonce used by another", 0, "0x4", nullptr, false, Settled::failed},
  };
  const platform::Uuid walletID = platform::Uuid::random();
  const platform::Date recorded = platform::Date::now();
  FakeNode node;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> methods;
    int receipts = 0;
    node.respondWith([&](const JSON& request) {
      const std::string method = request["method"];
      methods.push_back(method);
      if (method == "eth_getTransactionCount") return FakeNode::result(c.count);
      if (method == "eth_getTransactionByHash") return FakeNode::result(c.known);
      if (method == "eth_getTransactionReceipt" && c.receiptAtSecond && ++receipts == 2)
        return evmReceipt("0x1");
      return FakeNode::result(nullptr);
    });
    const std::string id = "dropped-" + std::to_string(++n);
    const Chain chain{id, "Local", ChainKind::evm, 1337, "ETH", 18, "", node.url(), "", true, std::nullopt};
    PendingSends::Entry entry{"hash-" + id, id,           walletID, "recipient-" + id, std::nullopt,
                              recorded,     std::nullopt, 3,        std::nullopt};
    entry.signer = "0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266";
    entry.pays = "payment:" + id + "@1767225600";
    log->record(SendLog::Entry{entry.hash, id, walletID, "1", "ETH", entry.recipient, std::nullopt, recorded,
                               std::nullopt, entry.pays});
    service->pendingSends()->add(entry);
    clock = recorded.adding(c.age);

    settle(chain);

    EXPECT_EQ(service->pendingSends()->contains(entry.hash), c.expect == Settled::pending);
    EXPECT_EQ(log->paying(*entry.pays).has_value(), c.expect != Settled::failed);
    EXPECT_EQ(service->pendingSends()->containsPays(*entry.pays), c.expect == Settled::pending);
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "eth_sendRawTransaction"), 0);
    service->pendingSends()->remove(entry.hash);
  }
}

// The same for a VESK send: on record, unknown to the node, while its key still waits at the nonce the
// send took; given up only once the node still doesn't know it ten minutes after it was put on record.
// A key that has used the nonce leaves it pending: a node keeps transactions for a few days only, so
// the send may have landed long before the look.
TEST_F(PendingSettlement, AVeskSendTheNodeNeverHeardOfIsGivenUpAfterItsTime) {
  struct Case {
    std::string name;
    double age;                 // seconds between the record and the look-up
    std::uint64_t keyNonce;     // the key's last used nonce; the send took nonce 3
    std::optional<JSON> known;  // the node's answer for the transaction (none: it doesn't know it)
    bool executedAtSecond;      // an outcome appears at the look after the key's nonce
    Settled expect;
  };
  const JSON included = {{"final_execution_status", "INCLUDED"}};
  const std::vector<Case> cases = {
      {"unknown, nonce waiting, past its time", 601, 2, std::nullopt, false, Settled::failed},
      {"unknown, nonce waiting, within its time", 599, 2, std::nullopt, false, Settled::pending},
      {"known without an outcome, nonce waiting, long past", 86400, 2, included, false, Settled::pending},
      {"unknown, executed between the reads", 601, 2, std::nullopt, true, Settled::landed},
      {"unknown, nonce used, long past", 86400, 3, std::nullopt, false, Settled::pending},
  };
  const platform::Uuid walletID = platform::Uuid::random();
  const platform::Date recorded = platform::Date::now();
  const std::string account(64, 'a');
  FakeNode node;
  service->setVeskClient(
      std::make_shared<VeskClient>(node.url(), test::testTransport(), [](double, std::stop_token) {}));
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> methods;
    std::vector<JSON> keysAsked;
    int looks = 0;
    node.respondWith([&](const JSON& request) {
      const std::string method = request["method"];
      methods.push_back(method);
      if (method == "query") {
        keysAsked.push_back(request["params"]);
        return FakeNode::result({{"nonce", c.keyNonce}, {"permission", "FullAccess"}});
      }
      if (method != "tx") return ScriptedAnswer{500, "unscripted " + method, {}};
      if (c.executedAtSecond && ++looks == 2) return FakeNode::result({{"status", {{"SuccessValue", ""}}}});
      return c.known ? FakeNode::result(*c.known) : test::chainError("UNKNOWN_TRANSACTION", "not seen");
    });
    const std::string hash = "vesk-dropped-" + std::to_string(++n);
    PendingSends::Entry entry{hash,     Chain::vesk().id, walletID, "recipient-" + hash, std::nullopt,
                              recorded, account,          3,        std::nullopt};
    entry.pays = "payment:" + hash + "@1767225600";
    log->record(SendLog::Entry{entry.hash, entry.chainID, walletID, "1", "VESK", entry.recipient,
                               std::nullopt, recorded, std::nullopt, entry.pays});
    service->pendingSends()->add(entry);
    clock = recorded.adding(c.age);

    settle(Chain::vesk());

    EXPECT_EQ(service->pendingSends()->contains(entry.hash), c.expect == Settled::pending);
    EXPECT_EQ(log->paying(*entry.pays).has_value(), c.expect != Settled::failed);
    EXPECT_EQ(service->pendingSends()->containsPays(*entry.pays), c.expect == Settled::pending);
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "send_tx"), 0);
    for (const auto& asked : keysAsked) {
      EXPECT_EQ(asked["request_type"], "view_access_key");
      EXPECT_EQ(asked["account_id"], account);
      EXPECT_EQ(asked["public_key"], VeskAccount::publicKeyString(*platform::hexDecode(account)));
    }
    service->pendingSends()->remove(entry.hash);
  }
}

}  // namespace
}  // namespace brisel::wallet
