#pragma once

// A transaction a site had the wallet send: what the browser turns into an activity entry.

#include "platform/Uuid.h"
#include "wallet/Chain.h"

#include <string>

namespace brisel::wallet {

struct DappSentTransaction {
  Chain chain;
  std::string hash;   // the transaction's hash (EVM) or signature (Solana)
  std::string title;  // the review's title
  std::string host;   // the site's host
  platform::Uuid walletID;
  friend bool operator==(const DappSentTransaction&, const DappSentTransaction&) = default;
};

}  // namespace brisel::wallet
