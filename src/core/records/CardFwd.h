#pragma once

// The Card value type without the definitions of its kinds. Records that a card's payload may itself
// hold (an approval, whose receipt is again a card) include this header; everything that builds or
// inspects cards includes core/records/Card.h.

#include "core/json/JsonCoding.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace brisel::core {

struct BarRow;
struct Receipt;
struct TokenSpec;
struct Cluster;
struct Kol;
struct FlowStep;
struct NewsItem;
struct Opportunity;
struct Quest;
struct InboxItem;
struct LiveTrade;
struct Approval;

namespace detail {
template <class K, class V>
struct IsAlternative : std::false_type {};
template <class K, class... Ts>
struct IsAlternative<K, std::variant<Ts...>> : std::bool_constant<(std::is_same_v<K, Ts> || ...)> {};
}  // namespace detail

// The structured part of an assistant reply: one of 26 kinds, each with a payload of its own.
//
// A card is one reference wide: its payload lives in an immutable, shared box, so copying a card
// shares the payload and a card is never changed in place. That box is also what lets a card hold an
// approval whose receipt is again a card.
//
// JSON: an object with exactly one member named after the kind, whose value is the payload object
// (labelled fields by label, one unlabelled value as "_0", {} for a kind without payload). Reading
// counts only the 26 kind names; none or several give "Invalid number of keys found, expected one.".
class Card {
 public:
  // The kinds, in declaration order; each is defined in core/records/Card.h.
  struct Bars;
  struct Receipt;
  struct Result;
  struct Token;
  struct Price;
  struct Pnl;
  struct Holders;
  struct Kols;
  struct PerpTicket;
  struct Flow;
  struct News;
  struct Opportunities;
  struct Catalog;
  struct AgentPaid;
  struct Code;
  struct Quests;
  struct Inbox;
  struct Injection;
  struct ApiBuy;
  struct BuildProgress;
  struct ApiCheckout;
  struct BatchSend;
  struct FlapLaunch;
  struct Memory;
  struct LiveTrade;
  struct Suggestions;

  using Payload =
      std::variant<Bars, Receipt, Result, Token, Price, Pnl, Holders, Kols, PerpTicket, Flow, News,
                   Opportunities, Catalog, AgentPaid, Code, Quests, Inbox, Injection, ApiBuy, BuildProgress,
                   ApiCheckout, BatchSend, FlapLaunch, Memory, LiveTrade, Suggestions>;

  // A `buildProgress` card (a kind without payload). It exists so that records holding a card can be
  // made empty and then read from JSON in place.
  Card();

  // A card of the given kind; `Card(Card::Code{"let x = 1"})`.
  template <class Kind>
  requires detail::IsAlternative<std::decay_t<Kind>, Payload>::value Card(
      Kind kind);  // NOLINT(google-explicit-constructor): a kind is a card
  // A card of whichever kind `payload` holds.
  static Card fromPayload(Payload payload);

  // One builder per kind, taking the payload in the order of its fields.
  static Card bars(std::string title, std::vector<BarRow> rows);
  static Card receipt(std::string title, std::vector<std::vector<std::string>> rows);
  static Card result(core::Receipt value);
  static Card token(TokenSpec value);
  static Card price(std::string title, std::string total, std::int64_t days, std::int64_t seed);
  static Card pnl(std::string title, std::string total, std::int64_t days, std::int64_t seed);
  static Card holders(std::string verdict, std::vector<Cluster> clusters,
                      std::vector<std::vector<std::string>> legend);
  static Card kols(std::int64_t onboarded, std::vector<Kol> rows);
  static Card perpTicket(Approval value);
  static Card flow(std::string title, std::vector<FlowStep> steps);
  static Card news(std::vector<NewsItem> value);
  static Card opportunities(std::string title, std::vector<Opportunity> items);
  static Card catalog(std::string group);
  static Card agentPaid(std::string to, std::string amount, std::string what, std::string budget);
  static Card code(std::string value);
  static Card quests(std::vector<Quest> value);
  static Card inbox(std::vector<InboxItem> items, Approval approval);
  static Card injection(std::string source, std::string quote);
  static Card apiBuy(Approval value);
  static Card buildProgress();
  static Card apiCheckout();
  static Card batchSend(std::string value);
  static Card flapLaunch();
  static Card memory(std::string value);
  static Card liveTrade(core::LiveTrade value);
  static Card suggestions(std::vector<std::string> value);

  // Inspection: the payload, a typed look at one kind, or an exhaustive visit (see core/records/Card.h).
  const Payload& payload() const;
  template <class Kind>
  bool holds() const;
  template <class Kind>
  const Kind* getIf() const;
  template <class Visitor>
  decltype(auto) visit(Visitor&& visitor) const;

  // Same kind, then the payload fields in order (price and pnl are different kinds even when every
  // field matches).
  friend bool operator==(const Card& a, const Card& b);

 private:
  explicit Card(std::shared_ptr<const Payload> box) : payload_(std::move(box)) {}
  std::shared_ptr<const Payload> payload_;
};

void to_json(Json& j, const Card& card);
void from_json(const Json& j, Card& card);

}  // namespace brisel::core
