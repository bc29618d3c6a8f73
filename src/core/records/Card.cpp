/*
 * Builds cards and turns them into JSON and back. A builder with arguments moves them into its
 * kind struct, which the implicit template constructor in Card.h then places in a new shared box;
 * the builders without arguments hand out one ready-made box per kind instead. Comparison and
 * encoding read through that box and never change it. A card that has been moved from has no box
 * left, so it must be assigned again before it is inspected, compared or encoded.
 */
#include "core/records/Card.h"

namespace brisel::core {

namespace {
// The kinds without payload share one box each.
template <class Kind>
const std::shared_ptr<const Card::Payload>& emptyPayload() {
  // Each Kind gets its own static, created once on first use even when several threads arrive
  // together. Callers copy the pointer, so later cards of that kind cost no allocation.
  static const auto box = std::make_shared<const Card::Payload>(std::in_place_type<Kind>);
  return box;
}
}  // namespace

// Does not recurse: buildProgress() goes through the private box constructor, not through this
// one.
Card::Card() : Card(buildProgress()) {}

// Takes a variant whose kind is known only at run time, as after decoding. It allocates a box even
// for a kind without payload.
Card Card::fromPayload(Payload payload) { return Card(std::make_shared<const Payload>(std::move(payload))); }

Card Card::bars(std::string title, std::vector<BarRow> rows) {
  return Bars{std::move(title), std::move(rows)};
}
Card Card::receipt(std::string title, std::vector<std::vector<std::string>> rows) {
  return Receipt{std::move(title), std::move(rows)};
}
// Inside Card, plain `Receipt` means the nested kind, so the row record needs its `core::` prefix.
Card Card::result(core::Receipt value) { return Result{std::move(value)}; }
Card Card::token(TokenSpec value) { return Token{std::move(value)}; }
// The braces fill Price by position. Title and total share a type, as do days and seed, so
// reordering the struct's members would swap values without a compile error.
Card Card::price(std::string title, std::string total, std::int64_t days, std::int64_t seed) {
  return Price{std::move(title), std::move(total), days, seed};
}
Card Card::pnl(std::string title, std::string total, std::int64_t days, std::int64_t seed) {
  return Pnl{std::move(title), std::move(total), days, seed};
}
Card Card::holders(std::string verdict, std::vector<Cluster> clusters,
                   std::vector<std::vector<std::string>> legend) {
  return Holders{std::move(verdict), std::move(clusters), std::move(legend)};
}
Card Card::kols(std::int64_t onboarded, std::vector<Kol> rows) { return Kols{onboarded, std::move(rows)}; }
Card Card::perpTicket(Approval value) { return PerpTicket{std::move(value)}; }
Card Card::flow(std::string title, std::vector<FlowStep> steps) {
  return Flow{std::move(title), std::move(steps)};
}
Card Card::news(std::vector<NewsItem> value) { return News{std::move(value)}; }
Card Card::opportunities(std::string title, std::vector<Opportunity> items) {
  return Opportunities{std::move(title), std::move(items)};
}
Card Card::catalog(std::string group) { return Catalog{std::move(group)}; }
Card Card::agentPaid(std::string to, std::string amount, std::string what, std::string budget) {
  return AgentPaid{std::move(to), std::move(amount), std::move(what), std::move(budget)};
}
Card Card::code(std::string value) { return Code{std::move(value)}; }
Card Card::quests(std::vector<Quest> value) { return Quests{std::move(value)}; }
Card Card::inbox(std::vector<InboxItem> items, Approval approval) {
  return Inbox{std::move(items), std::move(approval)};
}
Card Card::injection(std::string source, std::string quote) {
  return Injection{std::move(source), std::move(quote)};
}
Card Card::apiBuy(Approval value) { return ApiBuy{std::move(value)}; }
Card Card::batchSend(std::string value) { return BatchSend{std::move(value)}; }
Card Card::memory(std::string value) { return Memory{std::move(value)}; }
Card Card::liveTrade(core::LiveTrade value) { return LiveTrade{std::move(value)}; }
Card Card::suggestions(std::vector<std::string> value) { return Suggestions{std::move(value)}; }

Card Card::buildProgress() { return Card(emptyPayload<BuildProgress>()); }
Card Card::apiCheckout() { return Card(emptyPayload<ApiCheckout>()); }
Card Card::flapLaunch() { return Card(emptyPayload<FlapLaunch>()); }

// Compares contents rather than box addresses, so cards built separately can still be equal.
bool operator==(const Card& a, const Card& b) { return equivalent(*a.payload_, *b.payload_); }

void to_json(Json& j, const Card& card) { j = encodeTagged(card.payload()); }

// The new card is complete before the assignment: if decoding throws, `card` keeps its old
// payload, and copies sharing the old box are unaffected either way.
void from_json(const Json& j, Card& card) { card = Card::fromPayload(decodeTagged<Card::Payload>(j)); }

}  // namespace brisel::core
