#pragma once

#include "core/json/JSONValue.h"
#include "core/tools/RecipientTable.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::core {

// Checks a model's tool call against what the user actually wrote, before the call runs. A refusal
// is a JSON text with an "error" key that the model reads as the tool's result; the tool is then not
// run.
struct ToolGuard {
  ToolGuard() = delete;

  // The most decimals any token has: a figure with more cannot be a token amount.
  static constexpr std::size_t maxAmountDecimals = 18;

  // The tools that prepare a money move ("open_add_funds" is not one).
  static const std::set<std::string>& moneyTools();

  // "prepare_send" to an address the user never typed is refused.
  static std::optional<std::string> refusal(std::string_view name, const JSONValue& arguments,
                                            std::string_view userText);
  // Whether `text` holds `address` as a whole token; "0x" addresses compare without case, except
  // where the typed form is in mixed case: that carries a checksum, and only its exact spelling
  // counts. A named account (one with a dot) counts only as a whole name, never as the end of a
  // longer one.
  static bool userTyped(std::string_view address, std::string_view text);

  // The arguments without a "chain" the user never named (money tools only); otherwise unchanged.
  static std::string adjusted(std::string_view name, std::string_view argumentsJSON,
                              std::string_view userText);
  // A batch send to an address missing from the user's text (with the payee rows of attached files)
  // is refused, quoting the first such address.
  static std::optional<std::string> multisendRefusal(const JSONValue& arguments,
                                                     std::string_view userTextWithFiles);

  // A money tool's arguments that do not have the tool's own shape (a key the tool does not take, a
  // value of another type, a batch whose payees are not a list of address and amount) are refused;
  // so is any address anywhere in them (keys and values, at any depth) that the user's text, with
  // the payee rows of attached files, does not hold. Other tools are never refused here.
  // Every figure (amounts, sizes, prices) must also be a plain decimal above zero with at most
  // maxAmountDecimals decimals: no sign, exponent, hexadecimal or grouped form.
  static std::optional<std::string> argumentRefusal(std::string_view name, const JSONValue& arguments,
                                                    std::string_view userTextWithFiles);
  // A money call's figures against the amounts `words` (the user's message without files) give, as
  // MoneyIntent::parts reads them. A typed figure that can't be read for certain refuses every money
  // tool. A trade for words that ask to reduce or close a position must be reduce-only. For a send,
  // deposit, withdrawal or batch: a dollar figure for a token that is no dollar is refused; an amount
  // (or share) must be one the user typed (a share of a named amount being that share, a pasted
  // list's own amounts counting), and with none typed only a payee's own amount in `fileRows`, the
  // rows of the file the message pays; a share of the holding must be given as that percent, and a
  // batch takes no share or "all". A withdrawal without an amount (or share) withdraws everything:
  // it is refused unless the words say "all" of the token moved ("withdraw all", "all my usdc") and
  // type no amount.
  static std::optional<std::string> amountRefusal(std::string_view name, const JSONValue& arguments,
                                                  std::string_view words,
                                                  const std::vector<RecipientTable::Row>& fileRows = {});
  // The arguments with only the members `name` takes (a money tool); none when they are no object.
  static std::optional<JSONValue> parametersOnly(std::string_view name, const JSONValue& arguments);
  // Every address-shaped word in the arguments' keys and string values, in order.
  static std::vector<std::string> addresses(const JSONValue& arguments);

  // Arguments that name one key twice in any object are refused: two readers of one text (a guard
  // and the tool) could otherwise act on different values.
  static std::optional<std::string> duplicateKeyRefusal(const JSONValue& arguments);
  static bool hasDuplicateKeys(const JSONValue& value);
};

}  // namespace brisel::core
