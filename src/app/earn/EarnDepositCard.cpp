#include "app/earn/EarnDepositCard.h"

#include "platform/MainActor.h"
#include "platform/PlatformWords.h"
#include "wallet/Token.h"
#include "wallet/WalletError.h"
#include "wallet/defi/AaveV3.h"
#include "wallet/service/MoveWait.h"

#include <future>

namespace brisel::app::EarnDepositCard {

std::string amountText(const Input& input) {
  return wallet::Units::format(input.amount, input.token.decimals);
}

std::optional<wallet::Decimal> dollars(const Input& input) {
  const auto amount = wallet::Decimal::parse(amountText(input));
  if (!amount) return std::nullopt;
  if (wallet::TokenTable::stableSymbols().contains(input.token.symbol)) return amount;
  if (!input.unitUSD) return std::nullopt;
  try {
    return *amount * *input.unitUSD;
  } catch (const wallet::DecimalOverflow&) {
    return std::nullopt;
  }
}

std::string shortContract(const wallet::EVMAddress& address) {
  const std::string text = address.checksummed();
  if (text.size() <= 12) return text;
  return text.substr(0, 6) + "…" + text.substr(text.size() - 4);
}

core::Approval approval(const Input& input, std::shared_ptr<EarnWallet> wallet, platform::MainExecutor& main,
                        std::string_view locale) {
  auto calls =
      wallet::AaveV3::supplyCalls(input.token, input.amount, input.owner, input.aavePool, input.allowance);
  const std::string amount = amountText(input) + " " + input.token.symbol;
  std::vector<std::vector<std::string>> lines{
      {"Pool", "Aave v3, " + input.chain.name},
      {"Amount", amount},
      {"Rate now", (input.liveAPY ? EarnPoolRow::pct(*input.liveAPY * 100, locale) : std::string("—")) +
                       " APY, variable, from Aave"}};
  if (EarnRates::hasRewards(input.pool))
    lines.push_back(
        {"Rewards", EarnPoolRow::pct(input.pool.apyReward, locale) + " extra, not collected by Brisel"});
  lines.push_back({"Steps", calls.size() == 2 ? std::string(twoSteps) : std::string("Deposit")});
  lines.push_back({"Contract", shortContract(input.aavePool)});
  const std::vector<std::string> checks{
      "Each step is simulated before it's signed",
      "Signed on " + std::string(platform::PlatformWords::thisDevice) + " with your wallet's key"};

  // The review the deposit is approved on: its spend and its calls on the pending book carry it.
  const wallet::ReviewedSpend spend{platform::Uuid::random(), dollars(input)};
  const auto book = wallet ? wallet->pendingSends() : nullptr;
  core::Approval::Operation perform = [wallet, &main, id = input.walletID, chain = input.chain, calls, spend,
                                       book]() -> std::string {
    auto promise = std::make_shared<std::promise<std::vector<std::string>>>();
    auto answer = promise->get_future();
    // Only the job holds the promise: a main loop that has stopped drops it, which ends the wait. The
    // review hears of the deposit once its last call is on the network: an approval before it is
    // signed behind its own prompt on the sheet, and the deposit only after the approval's block.
    main.post([wallet, id, chain, calls, spend, promise = std::move(promise),
               handed = wallet::handedTo(core::handOverSink(), chain)] {
      wallet->executeCalls(
          id, chain, calls, spend,
          [promise](std::vector<std::string> hashes, std::exception_ptr error) {
            if (error) return promise->set_exception(error);
            promise->set_value(std::move(hashes));
          },
          handed);
    });
    const std::vector<std::string> hashes = wallet::awaitMove(answer, book.get(), spend.review);
    return hashes.empty() ? std::string() : hashes.back();
  };
  return core::Approval("Deposit on " + input.chain.name, "Deposit " + amount + " into Aave",
                        std::move(lines), checks, "Deposited " + amount, std::nullopt, std::nullopt, {},
                        std::move(perform));
}

}  // namespace brisel::app::EarnDepositCard
