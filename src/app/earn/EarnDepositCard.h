#pragma once

// The review card of an Aave deposit and the operation behind it: an approval of exactly the amount
// when the allowance falls short, then the supply, sent from the chosen wallet once the user approves.
// The deposit's dollars go under the daily limit's rule: checked against what is left and booked before
// the first call is signed, and kept once a call may have gone out.

#include "app/earn/EarnRules.h"
#include "app/earn/EarnWallet.h"
#include "core/records/Approval.h"
#include "platform/MainExecutor.h"
#include "platform/Uuid.h"
#include "wallet/Units.h"
#include "wallet/evm/EVMAddress.h"

#include <memory>
#include <optional>
#include <string>

namespace brisel::app::EarnDepositCard {

struct Input {
  EarnPool pool;
  wallet::Chain chain;
  wallet::Token token;
  wallet::UInt128 amount = 0;  // base units of the token
  wallet::EVMAddress owner{wallet::EVMAddress::Bytes20{}};
  wallet::EVMAddress aavePool{wallet::EVMAddress::Bytes20{}};
  wallet::UInt128 allowance = 0;
  platform::Uuid walletID;
  std::optional<double> liveAPY;  // a fraction
  std::optional<wallet::Decimal> unitUSD = std::nullopt;  // one whole token in dollars, as the review saw it
};

// The amount as the card writes it: from the parsed base units, so what the card says is what is sent.
std::string amountText(const Input& input);
// The dollars the deposit books: its amount for a stablecoin, else its amount at `unitUSD`; none
// without a price.
std::optional<wallet::Decimal> dollars(const Input& input);
// The contract shown: checksummed, "0x794a…14aD" when longer than 12 characters.
std::string shortContract(const wallet::EVMAddress& address);

// The card. Its operation runs on a worker: it hands the calls to `wallet` on `main` and waits for
// them. A wait called off (the app quits) once a call is on the pending book ends as pending under its
// hash: the deposit may be on the network.
core::Approval approval(const Input& input, std::shared_ptr<EarnWallet> wallet, platform::MainExecutor& main,
                        std::string_view locale);

inline constexpr std::string_view twoSteps = "Allow, then deposit (two wallet password prompts)";

}  // namespace brisel::app::EarnDepositCard
