// The add-funds sheet's waiting row claims to see a network live only while that network answers:
// the watch tells which networks did not answer after each cycle (when that changes), and the row's
// line names them. A new wallet offline but for Ethereum is not told "Checking Base, Arbitrum and
// every EVM network live" with a green dot.

#include "wallet/RpcTestSupport.h"

#include "app/ClockWakeups.h"
#include "app/funding/DepositWatcher.h"
#include "app/funding/FundingRules.h"
#include "platform/EndpointSetting.h"
#include "support/ManualExecutor.h"
#include "wallet/rpc/HttpRpcTransport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>

namespace brisel::app {
namespace {

using wallet::Chain;

// Three networks, each on a node of its own that answers while it is up.
class DepositWatchLive : public ::testing::Test {
 protected:
  // The handler reads the flag at each request, so a test can take a network down or bring it back
  // between cycles. The flag is atomic because requests may be answered on another thread than the
  // test's.
  struct Node {
    wallet::test::FakeNode node;
    std::atomic<bool> up{true};
    Node() {
      // The handler holds a pointer to this Node, so a Node has to stay at the address where it
      // was built.
      node.respondWith([this](const wallet::JSON&) {
        return up ? wallet::test::FakeNode::result("0x0") : wallet::test::ScriptedAnswer{503, "down", {}};
      });
    }
  };
  std::unique_ptr<DepositWatcher> watcher() {
    DepositWatcher::Reads reads;
    reads.endpoint = [this](const Chain& chain) { return nodes.at(chain.id).node.url(); };
    reads.client = [](const std::string& url) {
      return std::make_shared<const wallet::EVMClient>(url, wallet::test::testTransport());
    };
    // Base has a second endpoint. It leads to the same fake node, so taking that node down
    // silences Base on both.
    reads.basePreconf = nodes.at("base").node.url();
    reads.chains = [](FundFamily) {
      return std::vector<Chain>{Chain::ethereum(), Chain::base(), Chain::arbitrum()};
    };
    // With no tokens to look up, the single "0x0" answer is enough for what the watch reads.
    reads.tokens = [](const Chain&) { return std::vector<wallet::Token>{}; };
    return std::make_unique<DepositWatcher>(
        DepositWatcher::Services{.main = main, .wakeups = wakeups, .reads = reads, .pause = 1.0});
  }
  // Runs cycles until the watch has told `count` times (or gives up).
  void untilTold(std::size_t count) {
    // Gives up after 400 rounds. With waits of up to 50 ms each, that is about 20 seconds when no
    // job arrives.
    for (int i = 0; i < 400 && told.size() < count; ++i) {
      main.waitForJob(std::chrono::milliseconds(50));
      main.drain();
      // The next wakeup runs once the main executor has nothing left, so the answers at hand are
      // dealt with before a new cycle or a backoff is let through.
      if (told.size() < count && main.pending() == 0) wakeups.runNext();
    }
    ASSERT_GE(told.size(), count);
  }
  static std::vector<std::string> names(const std::vector<Chain>& chains) {
    std::vector<std::string> out;
    for (const auto& chain : chains) out.push_back(chain.name);
    return out;
  }

  // Indexing builds each Node in place, which is needed because the atomic flag makes it
  // impossible to copy or move. Returning the map keeps its elements where they are, so the
  // pointers held by the handlers stay valid.
  std::map<std::string, Node> nodes{[] {
    std::map<std::string, Node> out;
    for (const char* id : {"ethereum", "base", "arbitrum"}) out[id];
    return out;
  }()};
  support::ManualExecutor main;
  test::ClockWakeups wakeups;
  // One entry per report, not per cycle: a cycle that finds the same networks silent adds nothing.
  std::vector<std::vector<Chain>> told;
};

TEST_F(DepositWatchLive, TheWatchTellsWhichNetworksDoNotAnswer) {
  wallet::WalletRecord wallet;
  wallet.evmAddress = "0x9858EfFD232B4033E47d90003D41EC34EcaEda94";
  // Set before the watch begins, so the first report already finds two of the three networks
  // silent.
  nodes.at("base").up = false;
  nodes.at("arbitrum").up = false;
  auto watch = watcher();
  watch->watch(
      wallet, FundFamily::evm, {}, [](auto) {},
      [this](const std::vector<Chain>& unanswered) { told.push_back(unanswered); });
  EXPECT_EQ(watch->watched().size(), 3u);
  untilTold(1);
  // The names follow the order of the watched chains, whichever node fails first.
  EXPECT_EQ(names(told[0]), (std::vector<std::string>{"Base", "Arbitrum"}));
  // Base and Arbitrum come back: every network answers (once their backoff lets them be read).
  nodes.at("base").up = true;
  nodes.at("arbitrum").up = true;
  untilTold(2);
  // An empty list is a report of its own: it says that all the networks answer again.
  EXPECT_TRUE(told[1].empty());
  // All down.
  for (auto& [id, node] : nodes) node.up = false;
  untilTold(3);
  EXPECT_EQ(names(told[2]), (std::vector<std::string>{"Ethereum", "Base", "Arbitrum"}));
  watch->cancel();
  EXPECT_TRUE(watch->watched().empty());
}

// A network whose endpoint setting was refused is read nowhere: the watch tells it as not answering,
// and the line says which setting to correct rather than "Can't reach", as if it were offline.
TEST_F(DepositWatchLive, ARefusedEndpointIsNamedInTheLine) {
  wallet::WalletRecord wallet;
  wallet.evmAddress = "0x9858EfFD232B4033E47d90003D41EC34EcaEda94";
  DepositWatcher::Reads reads;
  reads.endpoint = [this](const Chain& chain) {
    // Arbitrum's fake node is up throughout. Its name in the report can therefore come from the
    // refused setting and not from a failed request.
    return chain.id == "arbitrum" ? platform::refusedEndpoint("brisel.rpc.arbitrum") : nodes.at(chain.id).node.url();
  };
  reads.client = [](const std::string& url) {
    return std::make_shared<const wallet::EVMClient>(url, wallet::test::testTransport());
  };
  reads.basePreconf = nodes.at("base").node.url();
  reads.chains = [](FundFamily) { return std::vector<Chain>{Chain::ethereum(), Chain::base(), Chain::arbitrum()}; };
  reads.tokens = [](const Chain&) { return std::vector<wallet::Token>{}; };
  // Built here and not through watcher(), whose endpoint lookup knows no refused setting.
  DepositWatcher watch(DepositWatcher::Services{.main = main, .wakeups = wakeups, .reads = reads, .pause = 1.0});
  watch.watch(
      wallet, FundFamily::evm, {}, [](auto) {},
      [this](const std::vector<Chain>& unanswered) { told.push_back(unanswered); });
  untilTold(1);
  EXPECT_EQ(names(told[0]), (std::vector<std::string>{"Arbitrum"}));
  EXPECT_EQ(watch.refusal(Chain::arbitrum()), platform::refusedSettingText("brisel.rpc.arbitrum"));
  EXPECT_EQ(watch.refusal(Chain::base()), std::nullopt);
  // The line asks the lookup about the silent networks. Base has no refusal, Arbitrum has one, and
  // so the text about the setting takes the place of "Can't reach Arbitrum".
  EXPECT_EQ(FundingRules::waitingLine(FundFamily::evm, told[0], 3,
                                      [&](const Chain& chain) { return watch.refusal(chain); }),
            "The setting brisel.rpc.arbitrum isn't an http or https address. Correct it in the settings file and "
            "start Brisel again.");
  watch.cancel();
}

TEST(DepositWaitingLine, NamesARefusedSettingOfANetworkThatDoesNotAnswer) {
  // Base is refused through its preconf setting and Polygon through its RPC setting, so the rows
  // can tell from the text which network was chosen.
  const auto refusal = [](const Chain& chain) -> std::optional<std::string> {
    if (chain.id == "base") return platform::refusedSettingText("brisel.deposit.basePreconf");
    if (chain.id == "polygon") return platform::refusedSettingText("brisel.rpc.polygon");
    return std::nullopt;
  };
  struct Case {
    const char* name;
    // No value and an empty list mean different things: no cycle has reported yet, or all that
    // were read have answered. The word "live" appears for the second alone.
    std::optional<std::vector<Chain>> unanswered;
    std::string line;
  };
  // A refusal counts only for a network in the unanswered list, so the empty list still reads as
  // live although Base and Polygon are refused. Within the list it outranks networks that are
  // merely down, even when Ethereum stands first.
  const Case cases[] = {
      {"no cycle told yet", std::nullopt,
       "Checking Base, Arbitrum and every EVM network. This screen updates the moment it lands."},
      {"the refused networks answer nothing, the others all answer", std::vector<Chain>{},
       "Checking Base, Arbitrum and every EVM network live. This screen updates the moment it lands."},
      {"only a network that is just down", std::vector<Chain>{Chain::ethereum()},
       "Can't reach Ethereum right now. Trying again."},
      {"a refused one among the down", std::vector<Chain>{Chain::ethereum(), Chain::polygon()},
       platform::refusedSettingText("brisel.rpc.polygon")},
      {"two refused: the first in the watch's order", std::vector<Chain>{Chain::base(), Chain::polygon()},
       platform::refusedSettingText("brisel.deposit.basePreconf")},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Eight watched networks keep the two unanswered ones well short of all, so the wording for a
    // total outage stays out of these rows.
    EXPECT_EQ(FundingRules::waitingLine(FundFamily::evm, row.unanswered, 8, refusal), row.line);
  }
}

TEST(DepositWaitingLine, SaysLiveOnlyWhileEveryNetworkAnswers) {
  struct Case {
    const char* name;
    std::optional<std::vector<Chain>> unanswered;
    std::string line;
  };
  // With three networks watched, three unanswered ones are the whole family, and the line uses the
  // family's wording instead of their names. Two or one are named one by one.
  const Case cases[] = {
      {"no cycle told yet", std::nullopt,
       "Checking Base, Arbitrum and every EVM network. This screen updates the moment it lands."},
      {"every network answers", std::vector<Chain>{},
       "Checking Base, Arbitrum and every EVM network live. This screen updates the moment it lands."},
      {"two of three down", std::vector<Chain>{Chain::base(), Chain::arbitrum()},
       "Can't reach Base and Arbitrum right now. Trying again."},
      {"one down", std::vector<Chain>{Chain::ethereum()}, "Can't reach Ethereum right now. Trying again."},
      {"all down", std::vector<Chain>{Chain::ethereum(), Chain::base(), Chain::arbitrum()},
       "Can't reach Base, Arbitrum and every EVM network right now. Trying again."},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // No refusal lookup is passed here, so each silent network is taken to be down.
    EXPECT_EQ(FundingRules::waitingLine(FundFamily::evm, row.unanswered, 3), row.line);
  }
  // One of one is the whole family as well, and for Solana both wordings read the same.
  EXPECT_EQ(FundingRules::waitingLine(FundFamily::solana, std::vector<Chain>{Chain::solana()}, 1),
            "Can't reach Solana right now. Trying again.");
  // Three silent networks out of eight are listed by name, with commas and a last "and". The same
  // number out of three gave the family's wording above, so the count passed in decides.
  EXPECT_EQ(FundingRules::waitingLine(FundFamily::evm,
                                      std::vector<Chain>{Chain::base(), Chain::bnb(), Chain::polygon()}, 8),
            "Can't reach Base, BNB Chain and Polygon right now. Trying again.");
}

}  // namespace
}  // namespace brisel::app
