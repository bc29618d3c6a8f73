#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brisel::core {

// Three money requests recognised in the user's own words (a batch send to a pasted list, an Aave
// deposit, an Aave withdrawal), turned into tool arguments without the language model. Every
// operation takes the user's message as the tool loop holds it and first strips attached files:
// text inside a file never counts as the user's request.
struct MoneyIntent {
  MoneyIntent() = delete;

  struct Parts {
    std::optional<std::string> amount;  // plain decimal text, thousands commas removed
    std::optional<std::string> symbol;  // upper-cased; "USDC.e" keeps its lower-case e
    std::optional<std::string> chain;   // the first network named, in table order
    bool all = false;                   // "all", "everything", "max" or "whole"
    std::optional<std::string> percent;  // a share of the holding ("50%"), plain decimal text
    bool operator==(const Parts& o) const = default;
  };

  static bool asksToMultisend(std::string_view message);
  // Whether the message asks to pay the rows of the file `fileName`: a batch request that types no
  // payee of its own and, unless the file came with this very message (`attachedNow`), names the
  // file or speaks of it ("the file", "the list", "the csv").
  static bool asksToPayFile(std::string_view message, std::string_view fileName, bool attachedNow);
  static bool asksToDeposit(std::string_view message);
  static bool asksToWithdraw(std::string_view message);
  static Parts parts(std::string_view message);

  // Argument texts for "prepare_deposit", "prepare_withdraw" and "prepare_multisend"; none when the
  // message is not that request or a needed detail is missing or doubtful.
  static std::optional<std::string> depositArguments(std::string_view message);
  static std::optional<std::string> withdrawArguments(std::string_view message);
  static std::optional<std::string> multisendArguments(std::string_view message);
};

}  // namespace brisel::core
