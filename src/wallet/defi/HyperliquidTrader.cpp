/*
 * Turns an order or a cancellation into signed exchange posts and reads the answers back. Both
 * paths build a list of actions and hand it to send, which takes consecutive nonces, signs the
 * whole list inside one vault call and then posts it in order, stopping at the first answer that
 * isn't "ok". An "ok" envelope doesn't yet mean an accepted order: the callers go on to read the
 * statuses inside it, where an error can still stand. When a booked spend is given, place wraps
 * the same path and tells the booking when the order leaves and when it was refused.
 */
#include "wallet/defi/HyperliquidTrader.h"

#include "platform/Text.h"
#include "wallet/Chain.h"
#include "wallet/WalletError.h"
#include "wallet/defi/HyperliquidSigning.h"

#include <algorithm>
#include <cctype>

namespace brisel::wallet {

namespace {

constexpr const char* kOrderAnswer = "Hyperliquid order";
// Starting value of each protection's error, which stays unless a status clears or replaces it.
constexpr const char* kNotConfirmed = "Hyperliquid didn't confirm it";

const JSON* errorText(const JSON& status) {
  const JSON* error = member(status, "error");
  return error && error->is_string() ? error : nullptr;
}

// A missing or non-integer oid reads as 0. An unsigned value above INT64_MAX is capped there,
// because a plain cast would turn it negative.
std::int64_t oidOf(const JSON& object) {
  const JSON* oid = member(object, "oid");
  if (oid && oid->is_number_integer()) {
    if (oid->is_number_unsigned())
      return static_cast<std::int64_t>(std::min<std::uint64_t>(oid->get<std::uint64_t>(), INT64_MAX));
    return oid->get<std::int64_t>();
  }
  return 0;
}

}  // namespace

// The vault, the client and the nonce source are kept as pointers and must outlive the trader;
// only the wallet record is its own.
HyperliquidTrader::HyperliquidTrader(KeyVault& vault, WalletRecord wallet, const Hyperliquid::Client& client,
                                     Hyperliquid::NonceSource& nonces)
    : vault_(&vault), wallet_(std::move(wallet)), client_(&client), nonces_(&nonces) {}

// Matching ignores case and the first hit wins, so a text with both "insufficient margin" and
// "minimum value" gives the margin sentence. A text that matches nothing comes back unchanged, in
// its original case.
std::string HyperliquidTrader::plain(const std::string& text) {
  const std::string lower = platform::asciiLowercased(text);
  const auto has = [&](std::string_view part) { return lower.find(part) != std::string::npos; };
  if (has("does not exist")) return "This wallet has no Hyperliquid account yet. Deposit USDC first.";
  if (has("insufficient margin"))
    return "Not enough USDC on Hyperliquid for this order. Deposit more or lower the size.";
  if (has("minimum value")) return "Orders must be worth at least $10.";
  if (has("restricted") || has("jurisdiction")) return "Hyperliquid isn't available in your region.";
  return text;
}

std::vector<JSON> HyperliquidTrader::send(const std::vector<MsgPack>& actions, const std::string& reason,
                                          std::stop_token stop,
                                          const std::function<void()>& beforeLast) const {
  // Nothing to sign: no prompt, nothing posted.
  if (actions.empty()) return {};
  // One call takes a nonce for each action, and action i uses first + i. With first = 1000, a
  // leverage update signs 1000 and the order after it 1001.
  const std::uint64_t first = nonces_->next(actions.size());
  std::vector<platform::Digest32> digests;
  // Hashing is finished before the key is asked for, so only the signing itself runs inside
  // withKey.
  for (std::size_t i = 0; i < actions.size(); ++i) {
    digests.push_back(Hyperliquid::agentDigest(Hyperliquid::actionHash(actions[i], first + i), true));
  }
  const std::vector<Hyperliquid::Signature> signatures =
      vault_->withKey(wallet_.id, ChainKind::evm, reason, [&](std::span<const std::uint8_t> key) {
        std::vector<Hyperliquid::Signature> out;
        for (const auto& digest : digests) out.push_back(Hyperliquid::signature(digest, key));
        return out;
      });

  std::vector<JSON> responses;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    // The body has to repeat what was hashed: the same action, the same nonce, and a null vault
    // address to match the hash's "no vault" byte. A difference in one of them would make the
    // signature fail to fit the request.
    const JSON body{{"action", actions[i].json()},
                    {"nonce", first + i},
                    {"signature", signatures[i].json()},
                    {"vaultAddress", nullptr}};
    // Reached for the last action only after every earlier one was answered "ok", since a refusal
    // or a failed post leaves the loop by throwing.
    if (i + 1 == actions.size() && beforeLast) beforeLast();
    const JSON answer = client_->post("exchange", body, stop);
    if (!answer.is_object()) throw WalletError::badResponse("Hyperliquid");
    const JSON* status = member(answer, "status");
    const JSON* response = member(answer, "response");
    if (status && status->is_string() && status->get<std::string>() == "ok") {
      // An "ok" without a response object still adds an empty one, so responses has one entry for
      // each action and the callers can use front() and back().
      responses.push_back(response && response->is_object() ? *response : JSON::object());
      continue;
    }
    const std::string text =
        response && response->is_string() ? response->get<std::string>() : "Hyperliquid refused the order.";
    throw WalletError::blocked(plain(text));
  }
  return responses;
}

// Pairs by position: take profit comes first, then stop loss, and an absent one takes no slot.
// With only a stop loss set, statuses[0] belongs to it. A protection whose status is missing or
// unknown is reported as not confirmed rather than left out.
std::vector<Hyperliquid::Protection> HyperliquidTrader::protection(const Hyperliquid::Order& order,
                                                                   const JSON& statuses) {
  std::vector<std::string> kinds;
  if (order.takeProfit) kinds.emplace_back("Take profit");
  if (order.stopLoss) kinds.emplace_back("Stop loss");
  std::vector<Hyperliquid::Protection> out;
  for (std::size_t j = 0; j < kinds.size(); ++j) {
    Hyperliquid::Protection p{kinds[j], std::string(kNotConfirmed)};
    if (statuses.is_array() && j < statuses.size()) {
      const JSON& status = statuses[j];
      if (const JSON* error = errorText(status)) {
        p.error = plain(error->get<std::string>());
      } else if (status.is_object() && status.contains("resting")) {
        p.error.reset();
      } else if (status.is_string()) {
        const std::string lower = platform::asciiLowercased(status.get<std::string>());
        if (lower.find("waiting") != std::string::npos) p.error.reset();
      }
    }
    out.push_back(std::move(p));
  }
  return out;
}

Hyperliquid::OrderResult HyperliquidTrader::place(const Hyperliquid::Order& order,
                                                  std::optional<int> leverage, bool cross,
                                                  const std::optional<Hyperliquid::Position>& current,
                                                  std::stop_token stop) const {
  return placeOrder(order, leverage, cross, current, {}, stop);
}

Hyperliquid::OrderResult HyperliquidTrader::place(const Hyperliquid::Order& order,
                                                  std::optional<int> leverage, bool cross,
                                                  const std::optional<Hyperliquid::Position>& current,
                                                  const BookedSpend& spend, std::stop_token stop) const {
  try {
    return placeOrder(
        order, leverage, cross, current, [&spend] { spend.sending(); }, stop);
  } catch (const WalletError& e) {
    // Only the exchange's own answer refuses: the order's, once it went, or that of the leverage
    // update before it, when the order never left.
    if (e.kind() == WalletError::Kind::blocked) spend.unsent();
    // Other kinds, such as a badResponse for an unreadable answer, get here without unsent,
    // because the order may have been placed.
    spend.ended();
    throw;
  } catch (...) {
    spend.ended();
    throw;
  }
}

Hyperliquid::OrderResult HyperliquidTrader::placeOrder(const Hyperliquid::Order& order,
                                                       std::optional<int> leverage, bool cross,
                                                       const std::optional<Hyperliquid::Position>& current,
                                                       const std::function<void()>& ordering,
                                                       std::stop_token stop) const {
  // Settled before the comparison with the current position. Otherwise a cross request on an
  // isolated-only market would never equal the position's mode and would send a leverage update
  // every time.
  const bool effectiveCross = cross && !order.asset.onlyIsolated;
  const std::string side = order.reduceOnly ? "Close" : order.isBuy ? "Long" : "Short";
  std::string reason =
      side + " " + Hyperliquid::wire(order.size) + " " + order.asset.coin + " on Hyperliquid";
  std::vector<MsgPack> actions;
  // A 5x cross position and a request for 5x cross need no update; 10x, or no position at all,
  // puts one before the order. Without a leverage the market's setting isn't touched.
  if (leverage && (!current || current->leverage != *leverage || current->cross != effectiveCross)) {
    actions.push_back(Hyperliquid::leverageAction(order.asset, *leverage, effectiveCross));
    reason += " at " + std::to_string(*leverage) + "x";
  }
  // The order must stay last: send runs `ordering` before the last post, and responses.back() is
  // read as the order's answer.
  actions.push_back(Hyperliquid::orderAction(order));

  const std::vector<JSON> responses = send(actions, reason, stop, ordering);
  const JSON& last = responses.back();
  const JSON* data = member(last, "data");
  const JSON* statuses = data ? member(*data, "statuses") : nullptr;
  if (!statuses || !statuses->is_array() || statuses->empty()) throw WalletError::badResponse(kOrderAnswer);

  JSON rest = JSON::array();
  // The first status is the main order's; the remaining ones line up with the protections.
  for (std::size_t i = 1; i < statuses->size(); ++i) rest.push_back((*statuses)[i]);
  std::vector<Hyperliquid::Protection> protections = protection(order, rest);

  const JSON& head = (*statuses)[0];
  // The exchange can refuse the order inside an "ok" answer. Throwing blocked here lets place
  // report this refusal to the booking like any other.
  if (const JSON* error = errorText(head)) throw WalletError::blocked(plain(error->get<std::string>()));
  if (const JSON* filled = member(head, "filled"); filled && filled->is_object()) {
    return Hyperliquid::OrderResult::filled(oidOf(*filled), Hyperliquid::num(*filled, "totalSz"),
                                            Hyperliquid::num(*filled, "avgPx"), std::move(protections));
  }
  if (const JSON* resting = member(head, "resting"); resting && resting->is_object()) {
    return Hyperliquid::OrderResult::resting(oidOf(*resting), std::move(protections));
  }
  throw WalletError::badResponse(kOrderAnswer);
}

void HyperliquidTrader::cancel(std::int64_t assetID, const std::string& coin, std::int64_t oid,
                               std::stop_token stop) const {
  // One action is sent, so a normal return brings exactly one response and front() is valid.
  const std::vector<JSON> responses =
      send({Hyperliquid::cancelAction(assetID, oid)}, "Cancel " + coin + " order", stop);
  const JSON* data = member(responses.front(), "data");
  const JSON* statuses = data ? member(*data, "statuses") : nullptr;
  if (statuses && statuses->is_array() && !statuses->empty()) {
    if (const JSON* error = errorText((*statuses)[0]))
      throw WalletError::blocked(plain(error->get<std::string>()));
  }
}

}  // namespace brisel::wallet
