#pragma once

// The readable meaning of a page's request, as the review shows it: a title, label and value rows,
// warnings and checks, who receives value, the dollars that leave the wallet, and whether the
// spending policy must judge it. Also the tokens met while reading a request, and the record of a
// transaction a site got sent.

#include "platform/Uuid.h"
#include "wallet/Chain.h"
#include "wallet/dapps/DappSentTransaction.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/service/Decimal.h"

#include <optional>
#include <string>
#include <vector>

namespace brisel::wallet {

struct DappIntent {
  std::string title = "Contract call";
  std::vector<std::vector<std::string>> lines;  // each row: label, value
  std::vector<std::string> warnings;
  std::optional<EVMAddress> payee;
  // A batch's further recipients after `payee`, in order and none twice: the spending policy judges
  // each of them as it judges the first.
  std::vector<EVMAddress> otherPayees;
  std::optional<Decimal> outflowUSD;  // none: not known
  bool movesFunds = false;
  bool decoded = true;  // false only for a call of no recognised form
  std::vector<std::string> checks;
  friend bool operator==(const DappIntent&, const DappIntent&) = default;
};

struct DappToken {
  EVMAddress address{EVMAddress::Bytes20{}};
  std::string symbol;
  int decimals = 0;
  bool known = false;  // listed in the chain's token table (else read from the contract)
  // The symbol, with " (unverified)" when the table does not list the contract.
  std::string label() const { return known ? symbol : symbol + " (unverified)"; }
  friend bool operator==(const DappToken&, const DappToken&) = default;
};

}  // namespace brisel::wallet
