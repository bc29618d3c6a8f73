#pragma once

// The Aave withdrawal review: the one the assistant's withdraw tool raises and the one behind the
// Withdraw buttons of the Earn page's deposits. Lives on the main thread.

#include "core/records/Approval.h"
#include "platform/MainExecutor.h"
#include "platform/Uuid.h"
#include "wallet/defi/AavePosition.h"
#include "wallet/defi/ContractCall.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/service/TxReceipt.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app {

class WalletsViewModel;

class AaveWithdrawal {
 public:
  // The hashes of the calls sent, or the error that stopped them; on the main thread.
  using Sent = std::function<void(std::vector<std::string> hashes, std::exception_ptr error)>;
  // Sends contract calls from a wallet on a network (the password is asked there), booked under the
  // review `review` (a withdrawal counts nothing toward the daily limit); `handed` hears the last
  // call's hash once it is on the network. Called on the main thread.
  using Send = std::function<void(const platform::Uuid& walletID, const wallet::Chain& chain,
                                  std::vector<wallet::ContractCall> calls, const platform::Uuid& review,
                                  Sent done, wallet::HandedOver handed)>;
  // The Aave pool contract of a network; none where the app does not use Aave.
  using PoolOf = std::function<std::optional<wallet::EVMAddress>(const wallet::Chain& chain)>;

  AaveWithdrawal(WalletsViewModel& wallets, platform::MainExecutor& main, Send send, PoolOf pool);

  // The review of `amount` (none: everything) of `position`, whose "Asked for by" line is `label`
  // when given. Throws "That wallet is gone." for a wallet no longer listed (or without an EVM
  // address) and "Brisel doesn't use Aave on <network>." where there is no pool; nothing is built
  // then. Approving sends the withdrawal and then refreshes the wallets without waiting for them.
  core::Approval approval(const wallet::AavePosition& position, std::optional<wallet::UInt128> amount,
                          const std::optional<std::string>& label) const;

 private:
  WalletsViewModel& wallets_;
  platform::MainExecutor& main_;
  Send send_;
  PoolOf pool_;
};

}  // namespace brisel::app
