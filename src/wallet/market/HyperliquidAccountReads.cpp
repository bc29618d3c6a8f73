/*
 * Questions about one account go out as small JSON bodies to a single info URL, and the answers
 * are checked step by step before a number is taken from them. margin() asks for the account's
 * mode first and reads the clearinghouse state only when that answer leaves it open;
 * fundingSinceOpen() goes straight to that state. Both fetch the state through info(), where a
 * failed request and an unreadable answer look the same.
 */
#include "wallet/market/HyperliquidAccountReads.h"

#include <exception>
#include <utility>
#include <vector>

namespace brisel::wallet {

HyperliquidAccountReads::HyperliquidAccountReads(std::shared_ptr<const MarketHTTP> http, std::string api)
    : http_(std::move(http)), url_(std::move(api) + "/info") {}

std::optional<JSON> HyperliquidAccountReads::info(const JSON& body, std::stop_token stop) const {
  try {
    return http_->decode(http_->data(url_, body.dump(), true, stop));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

HyperliquidAccountReads::DexMargin HyperliquidAccountReads::margin(const std::string& user,
                                                                   const std::optional<std::string>& dex,
                                                                   std::stop_token stop) const {
  // Fetching and decoding are caught apart because they end differently: a request that throws
  // leaves `answer` empty and the state is still read, while an answer that arrived but cannot be
  // decoded stops here as unavailable.
  std::optional<std::string> answer;
  try {
    answer = http_->data(url_, JSON{{"type", "userAbstraction"}, {"user", user}}.dump(), true, stop);
  } catch (const std::exception&) {}
  if (answer) {
    std::optional<JSON> mode;
    try {
      mode = http_->decode(*answer);
    } catch (const std::exception&) {}
    if (!mode || !mode->is_string()) return DexMargin::unavailable();
    const auto name = mode->get<std::string>();
    if (pooledMode(name)) return DexMargin::unified();
    if (!separateMode(name)) return DexMargin::unavailable();
  }
  JSON body{{"type", "clearinghouseState"}, {"user", user}};
  if (dex) body["dex"] = *dex;
  const auto state = info(body, stop);
  if (!state || !state->is_object()) return DexMargin::unavailable();
  const auto free = MarketHTTP::num(*state, "withdrawable");
  return free ? DexMargin::freeAmount(*free) : DexMargin::unavailable();
}

std::optional<double> HyperliquidAccountReads::fundingSinceOpen(const std::string& user,
                                                                const std::string& coin,
                                                                std::stop_token stop) const {
  // Splits on ':' and drops empty pieces: "xyz:TSLA" gives two, so the group is "xyz", while "BTC"
  // and ":TSLA" give one and no group is sent.
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    const auto colon = coin.find(':', start);
    const auto end = colon == std::string::npos ? coin.size() : colon;
    if (end > start) pieces.push_back(coin.substr(start, end - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  JSON body{{"type", "clearinghouseState"}, {"user", user}};
  if (pieces.size() >= 2) body["dex"] = pieces.front();
  const auto state = info(body, stop);
  if (!state || !state->is_object()) return std::nullopt;
  const auto list = state->find("assetPositions");
  if (list == state->end() || !list->is_array()) return std::nullopt;
  for (const auto& entry : *list) {
    if (!entry.is_object()) continue;
    const auto position = entry.find("position");
    if (position == entry.end() || !position->is_object()) continue;
    const auto name = position->find("coin");
    // The whole name is compared, prefix included, so "xyz:TSLA" does not match an entry called
    // "TSLA".
    if (name == position->end() || !name->is_string() || name->get<std::string>() != coin) continue;
    const auto funding = position->find("cumFunding");
    if (funding == position->end() || !funding->is_object()) return std::nullopt;
    return MarketHTTP::num(*funding, "sinceOpen");
  }
  return std::nullopt;
}

}  // namespace brisel::wallet
