/*
 * Holds the fixed token table and the set of symbols counted as dollars, and derives a token's
 * logo name. Both collections are built on the first call and live until the program ends, so the
 * returned references can be kept.
 */
#include "wallet/Token.h"

#include "platform/Text.h"

namespace brisel::wallet {

// The chain plays no part, so tokens with one symbol share a logo: USDC gives "usdc" on every
// chain.
std::string Token::logo() const { return platform::asciiLowercased(symbol); }

namespace TokenTable {

const std::vector<Token>& all() {
  // Each row is chain id, symbol, name, address, decimals. `Token::id` joins only the first two,
  // so a chain may list a symbol once. Decimals belong to the row, not the symbol: one USDC is
  // 10^6 base units on "ethereum" but 10^18 on "bnb", and a wrong count here scales every amount
  // computed from it.
  static const std::vector<Token> tokens = {
      {"ethereum", "USDC", "USD Coin", "0xA0b86991c6218b36c1d19D4a2e9Eb0cE3606eB48", 6},
      {"ethereum", "USDT", "Tether USD", "0xdAC17F958D2ee523a2206206994597C13D831ec7", 6},
      {"sepolia", "USDC", "USD Coin (testnet)", "0x1c7D4B196Cb0C7B01d743Fbc6116a902379C7238", 6},
      {"base", "USDC", "USD Coin", "0x833589fCD6eDb6E08f4c7C32D4f71b54bdA02913", 6},
      {"base-sepolia", "USDC", "USD Coin (testnet)", "0x036CbD53842c5426634e7929541eC2318f3dCF7e", 6},
      {"bnb", "USDC", "Binance-Peg USD Coin", "0x8AC76a51cc950d9822D68b83fE1Ad97B32Cd580d", 18},
      {"bnb", "USDT", "Binance-Peg Tether USD", "0x55d398326f99059fF775485246999027B3197955", 18},
      {"monad", "USDC", "USD Coin", "0x754704Bc059F8C67012fEd69BC8A327a5aafb603", 6},
      {"monad", "USDT0", "USDT0", "0xe7cd86e13AC4309349F30B3435a9d337750fC82D", 6},
      {"monad-testnet", "USDC", "USD Coin (testnet)", "0x534b2f3A21130d7a60830c2Df862319e593943A3", 6},
      {"arbitrum", "USDC", "USD Coin", "0xaf88d065e77c8cC2239327C5EDb3A432268e5831", 6},
      {"arbitrum", "USDT0", "USDT0", "0xFd086bC7CD5C481DCC9C85ebE478A1C0b69FCbb9", 6},
      {"arbitrum-sepolia", "USDC", "USD Coin (testnet)", "0x75faf114eafb1BDbe2F0316DF893fd58CE46AA4d", 6},
      {"polygon", "USDC", "USD Coin", "0x3c499c542cEF5E3811e1192ce70d8cC03d5c3359", 6},
      {"polygon", "USDC.e", "Bridged USDC (Polymarket)", "0x2791Bca1f2de4661ED88A30C99A7a9449Aa84174", 6},
      {"solana", "USDC", "USD Coin", "EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v", 6},
      {"solana", "USDT", "Tether USD", "Es9vMFrzaCERmJfrF4H2FYD4KCoNkY11McCe8BenwNYB", 6},
      {"solana-devnet", "USDC", "USD Coin (testnet)", "4zMMC9srt5Ri5X14GAgXhaHii3GnPAEERYPJgZJDncDU", 6},
      {"vesk", "USDC", "USD Coin", "17208628f84f5d6ad33f0da3bbbeb27ffcb398eac501a31bd6ad2011e36133a1", 6},
      {"vesk", "USDT", "Tether USD", "usdt.tether-token.vesk", 6},
      {"vesk", "wVESK", "Wrapped VESK", "wrap.vesk", 24},
  };
  return tokens;
}

const std::set<std::string>& stableSymbols() {
  // Lookup is by exact symbol, including case. A dollar token added to the table under a new
  // symbol needs an entry here as well.
  static const std::set<std::string> symbols = {"USDC", "USDT", "USDT0", "USDC.e"};
  return symbols;
}

}  // namespace TokenTable

}  // namespace brisel::wallet
