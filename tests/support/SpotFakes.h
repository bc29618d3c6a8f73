#pragma once

// Local stand-ins of what the spot screens talk to, on one cpp-httplib server: Jupiter's token API
// (the verified list and the search), its price API and its quote, and a Solana JSON-RPC node's
// token-account read. The test writes the answers; any route can be held (its answers wait until
// released), made to fail, or made to answer 200 with a body that is not JSON, and every request is
// counted by route.

#include "support/LocalServer.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace brisel::test {

class SpotFake {
 public:
  struct Held {
    std::string mint;
    std::string amount;  // base-unit text as the node writes it
    int decimals = 6;
    bool frozen = false;
    bool token2022 = false;
  };

  SpotFake() {
    server_ = LocalServer::plain([this](httplib::Server& s) {
      s.Get("/tokens/v2/tag", [this](const httplib::Request&, httplib::Response& res) {
        answer("verified", res, [&] { return verified.dump(); });
      });
      s.Get("/tokens/v2/search", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string query = req.get_param_value("query");
        answer("search", res, failQueries.count(query) > 0, [&] {
          queries.push_back(query);
          const auto found = search.find(query);
          return (found == search.end() ? nlohmann::json::array() : found->second).dump();
        });
      });
      s.Get("/price/v3", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string ids = req.get_param_value("ids");
        answer("price", res, [&] {
          priceBatches.push_back(ids);
          nlohmann::json out = nlohmann::json::object();
          std::size_t at = 0;
          while (at <= ids.size()) {
            const auto comma = ids.find(',', at);
            const auto mint = ids.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            if (const auto p = prices.find(mint); p != prices.end()) out[mint] = {{"usdPrice", p->second}};
            if (comma == std::string::npos) break;
            at = comma + 1;
          }
          return out.dump();
        });
      });
      s.Get("/swap/v1/quote", [this](const httplib::Request& req, httplib::Response& res) {
        answer("quote", res, [&] {
          const std::string amount = req.get_param_value("amount");
          quoteAmounts.push_back(amount);
          quotePairs.push_back(req.get_param_value("inputMint") + ">" + req.get_param_value("outputMint"));
          nlohmann::json plan = nlohmann::json::array();
          for (const auto& label : route) plan.push_back({{"swapInfo", {{"label", label}}}});
          return nlohmann::json{{"inputMint", req.get_param_value("inputMint")},
                                {"outputMint", req.get_param_value("outputMint")},
                                {"inAmount", amount},
                                {"outAmount", std::to_string(std::stoull(amount) * outPerIn)},
                                {"swapMode", "ExactIn"},
                                {"slippageBps", std::stoi(req.get_param_value("slippageBps"))},
                                {"routePlan", plan},
                                {"priceImpactPct", impact}}
              .dump();
        });
      });
      s.Post("/", [this](const httplib::Request& req, httplib::Response& res) {
        const auto body = nlohmann::json::parse(req.body);
        answer("rpc", res, [&] {
          const std::string owner = body["params"][0].get<std::string>();
          const bool is2022 =
              body["params"][1].value("programId", "") == "TokenzQdBNbLqP5VEhdkAS6EPFLC1PHnBqCXEpPxuEb";
          nlohmann::json value = nlohmann::json::array();
          const std::string onlyMint = body["params"][1].value("mint", "");
          for (const auto& h : holdings[owner]) {
            if (h.token2022 != is2022 || (!onlyMint.empty() && h.mint != onlyMint)) continue;
            value.push_back(
                {{"pubkey", "acct"},
                 {"account",
                  {{"data",
                    {{"parsed",
                      {{"info",
                        {{"mint", h.mint},
                         {"isNative", false},
                         {"state", h.frozen ? "frozen" : "initialized"},
                         {"tokenAmount", {{"amount", h.amount}, {"decimals", h.decimals}}}}}}}}}}}});
          }
          return nlohmann::json{{"jsonrpc", "2.0"}, {"id", body["id"]}, {"result", {{"value", value}}}}
              .dump();
        });
      });
    });
  }
  ~SpotFake() {
    release();
    server_->stop();
  }

  std::string origin() const { return server_->origin(); }

  // Answers of `route` ("verified", "search", "price", "quote", "rpc") wait until released.
  void hold(const std::string& route) {
    std::lock_guard guard(lock);
    held_.insert(route);
  }
  void release() {
    {
      std::lock_guard guard(lock);
      held_.clear();
    }
    wake_.notify_all();
  }
  void fail(const std::string& route, bool failing = true) {
    std::lock_guard guard(lock);
    if (failing)
      failing_.insert(route);
    else
      failing_.erase(route);
  }
  // Answers of `route` are 200 with a proxy's error page in place of JSON.
  void garble(const std::string& route, bool garbled = true) {
    std::lock_guard guard(lock);
    if (garbled)
      garbled_.insert(route);
    else
      garbled_.erase(route);
  }
  static constexpr const char* garbage = "{\"status\": <html><body>502 Bad Gateway</body></html>";
  int count(const std::string& route) {
    std::lock_guard guard(lock);
    return counts_[route];
  }

  // The answers; change them under `lock` while requests may run.
  std::mutex lock;
  nlohmann::json verified = nlohmann::json::array();
  std::map<std::string, nlohmann::json> search;       // by query
  std::map<std::string, double> prices;               // by mint
  std::set<std::string> failQueries;                  // searches that fail
  std::map<std::string, std::vector<Held>> holdings;  // by owner
  std::vector<std::string> queries, priceBatches, quoteAmounts;
  std::vector<std::string> quotePairs;  // "inputMint>outputMint" of each quote
  // The quote's answer: its price impact (a fraction, as text), its venues and its rate.
  std::string impact = "0.001";
  std::vector<std::string> route;
  std::uint64_t outPerIn = 2;

 private:
  template <class Body>
  void answer(const std::string& route, httplib::Response& res, Body body) {
    answer(route, res, false, std::move(body));
  }
  template <class Body>
  void answer(const std::string& route, httplib::Response& res, bool fails, Body body) {
    std::unique_lock guard(lock);
    ++counts_[route];
    wake_.wait(guard, [&] { return !held_.count(route); });
    if (fails || failing_.count(route)) {
      res.status = 503;
      res.set_content("{}", "application/json");
      return;
    }
    if (garbled_.count(route)) {
      res.set_content(garbage, "application/json");
      return;
    }
    res.set_content(body(), "application/json");
  }

  std::condition_variable wake_;
  std::set<std::string> held_, failing_, garbled_;
  std::map<std::string, int> counts_;
  std::unique_ptr<LocalServer> server_;
};

// A token object of Jupiter's answers.
inline nlohmann::json spotToken(const std::string& id, const std::string& symbol, double price,
                                double liquidity, double volume = 0, std::vector<std::string> tags = {},
                                bool verified = true) {
  nlohmann::json token = {{"id", id},
                          {"symbol", symbol},
                          {"name", symbol + " token"},
                          {"decimals", 6},
                          {"usdPrice", price},
                          {"liquidity", liquidity},
                          {"stats24h", {{"priceChange", 1.5}, {"buyVolume", volume}, {"sellVolume", 0}}},
                          {"tags", tags}};
  if (verified) token["isVerified"] = true;
  return token;
}

}  // namespace brisel::test
