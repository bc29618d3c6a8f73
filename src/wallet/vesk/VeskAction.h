#pragma once

// One action of a VESK transaction: a native transfer or a contract function call. Token transfers
// and storage registration are function calls with JSON arguments.

#include "platform/crypto/Digest.h"
#include "wallet/Units.h"
#include "wallet/vesk/Borsh.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace brisel::wallet {

struct VeskAction {
  struct Transfer {
    UInt128 deposit = 0;  // yocto (10^-24 VESK)
    bool operator==(const Transfer&) const = default;
  };
  struct FunctionCall {
    std::string method;
    platform::Bytes args;  // JSON text in every call the wallet makes
    std::uint64_t gas = 0;
    UInt128 deposit = 0;  // yocto attached
    bool operator==(const FunctionCall&) const = default;
  };

  static constexpr std::uint64_t tgas = 1'000'000'000'000ULL;
  static constexpr UInt128 oneYocto = 1;
  // 0.00125 VESK: what a token contract asks to register an account.
  static constexpr UInt128 storageDepositAmount =
      static_cast<UInt128>(1'250'000'000ULL) * 1'000'000'000'000ULL;

  std::variant<Transfer, FunctionCall> kind;

  static VeskAction transfer(UInt128 deposit) { return {Transfer{deposit}}; }
  static VeskAction functionCall(std::string method, platform::Bytes args, std::uint64_t gas,
                                 UInt128 deposit) {
    return {FunctionCall{std::move(method), std::move(args), gas, deposit}};
  }
  // "ft_transfer" with {"receiver_id":…,"amount":"…"[,"memo":…]}, 30 Tgas and one yocto.
  static VeskAction ftTransfer(std::string_view receiver, UInt128 amount,
                               std::optional<std::string> memo = std::nullopt);
  // "storage_deposit" with {"account_id":…,"registration_only":true}, 30 Tgas and the registration deposit.
  static VeskAction storageDeposit(std::string_view account);

  // The action's Borsh form: 3 and the deposit for a transfer; 2, method, args, gas and deposit for a call.
  void encode(Borsh& out) const;
  // The deposit of either case.
  UInt128 attached() const;
  // A call's gas; 0 for a transfer.
  std::uint64_t gas() const;

  bool operator==(const VeskAction&) const = default;
};

}  // namespace brisel::wallet
