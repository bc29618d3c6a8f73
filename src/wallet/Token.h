#pragma once

// A token the wallet knows on one chain, and the fixed table of them.

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace brisel::wallet {

struct Token {
  std::string chainID;  // a Chain id
  std::string symbol;
  std::string name;
  std::string address;  // contract address, mint, or the VESK token account
  int decimals = 0;

  // Its identity in lists: chain id and symbol.
  std::string id() const { return chainID + ":" + symbol; }
  // The name of its logo image.
  std::string logo() const;

  bool operator==(const Token&) const = default;
};

namespace TokenTable {

// The known tokens, in table order.
const std::vector<Token>& all();
// Symbols whose amount counts as the same number of US dollars.
const std::set<std::string>& stableSymbols();

}  // namespace TokenTable

}  // namespace brisel::wallet

template <>
struct std::hash<brisel::wallet::Token> {
  std::size_t operator()(const brisel::wallet::Token& t) const noexcept {
    std::size_t h = std::hash<int>{}(t.decimals);
    for (const std::string* s : {&t.chainID, &t.symbol, &t.name, &t.address}) {
      h = h * 1000003u ^ std::hash<std::string>{}(*s);
    }
    return h;
  }
};
