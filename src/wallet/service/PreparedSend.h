#pragma once

// A send that has been built and checked and waits for the user's approval. Its payload is exactly
// what will be signed; the review texts (lines, feeText, blockingReason) are what the approval card
// and the send screens show.

#include "platform/Uuid.h"
#include "wallet/Chain.h"
#include "wallet/Token.h"
#include "wallet/Units.h"
#include "wallet/evm/EIP1559Transaction.h"
#include "wallet/service/Decimal.h"
#include "wallet/service/DollarValue.h"
#include "wallet/service/HazardCheck.h"
#include "wallet/service/PolicyVerdict.h"
#include "wallet/solana/SolanaInstruction.h"
#include "wallet/vesk/VeskAction.h"

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace brisel::wallet {

struct PreparedSend {
  // An EVM send: one unsigned type-2 transaction.
  struct Evm {
    EIP1559Transaction transaction;
  };
  // A Solana send: its instructions, compiled into a legacy message when it is signed.
  struct Solana {
    std::vector<SolanaInstruction> instructions;
  };
  // A VESK send: one transaction from the wallet's account to `receiver` (the recipient, or the
  // token contract) carrying `actions`.
  struct Vesk {
    std::string receiver;
    std::vector<VeskAction> actions;
  };
  // What will be signed.
  using Payload = std::variant<Evm, Solana, Vesk>;

  platform::Uuid id = platform::Uuid::random();  // every preparation gets a new one
  platform::Uuid walletID;
  Chain chain;
  std::optional<Token> token;  // none: the native coin
  UInt128 amount = 0;          // base units
  std::string recipientInput;  // as the user or the assistant gave it (an address, or a name)
  std::string recipient;       // the resolved address the payload pays
  UInt128 networkFee = 0;      // the most the fee can cost, in the native coin's base units
  std::vector<HazardCheck> checks;
  Payload payload;
  std::optional<Decimal> usdEstimate;  // the USD value of `amount`, when a price was known
  // The price of one whole unit that `usdEstimate` was counted at, when it is the last one Brisel saw
  // (there was none right now); none for a price of now.
  std::optional<DollarValue> olderPrice;
  // Who asked for it. A send the assistant prepared is held to the assistant's per-move cap again
  // when it is approved, as the cap may have been lowered since.
  ActionOrigin origin = ActionOrigin::user;
  // What the send pays, as the payer names it (one due date of a scheduled payment): at most one
  // send may go out for it, also across restarts, and its books carry it so that the payer can tell
  // it was paid after a restart.
  std::optional<std::string> pays;

  std::string symbol() const { return token ? token->symbol : chain.nativeSymbol; }
  // Every fraction digit ("0.000000000000000001").
  std::string amountText() const;
  // At most eight fraction digits, then the native symbol ("0.00063 ETH").
  std::string feeText() const;
  // No check fails (an empty list included).
  bool canSend() const;
  // The detail of the first failing check.
  std::optional<std::string> blockingReason() const;
  // Amount, To, Network and Network fee, each (label, value).
  std::vector<std::array<std::string, 2>> lines() const;
  // The value counted against the daily limit: the estimate, else a stablecoin amount at one dollar
  // a unit, else none.
  std::optional<Decimal> usdValue() const;
};

}  // namespace brisel::wallet
