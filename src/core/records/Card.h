/*
 * Defines the payload struct of each card kind and the Card templates that need those structs
 * complete. Every struct pairs a `kind` name with a fields() list that ties labels to members, and
 * the generic record code works from these. The names and labels form the stored JSON, so renaming
 * one changes which saved chats can be read. Code that builds a card from a kind struct or
 * inspects one as a kind must include this header, since the template bodies are here.
 */
#pragma once

// Cards: the structured part of an assistant reply. See core/records/CardFwd.h for the value type itself.
//
// Eight kinds are live content (bars, receipt, result, flow, code, batchSend, memory, suggestions); the
// other eighteen are only ever shown as samples, but saved chats hold them, so every kind keeps its
// full shape, JSON form and equality. No payload field is optional; lists and texts may be empty.

#include "core/records/Approval.h"
#include "core/records/CardFwd.h"
#include "core/records/CardRows.h"
#include "core/records/LiveTrade.h"
#include "core/records/RecordFields.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace brisel::core {

// A title and the labelled bars to draw.
struct Card::Bars {
  // The single member name of the stored object: a bars card is written as {"bars": {"title": ...,
  // "rows": [...]}}.
  static constexpr std::string_view kind = "bars";
  std::string title;
  std::vector<BarRow> rows;
  // A member missing from this list would be left out of whatever works from the list, so a new
  // member needs an entry here too. The order is the one in which fields are compared.
  static constexpr auto fields() {
    return std::tuple{field("title", &Bars::title), field("rows", &Bars::rows)};
  }
  BRISEL_LISTED_RECORD(Bars)
};

// The short form of `result`: a title and rows of cell texts.
struct Card::Receipt {
  static constexpr std::string_view kind = "receipt";
  std::string title;
  std::vector<std::vector<std::string>> rows;
  static constexpr auto fields() {
    return std::tuple{field("title", &Receipt::title), field("rows", &Receipt::rows)};
  }
  BRISEL_LISTED_RECORD(Receipt)
};

// A full receipt.
struct Card::Result {
  static constexpr std::string_view kind = "result";
  // The prefix matters: within Card, `Receipt` alone is the short two-field kind, which has no
  // stats, allocation or note.
  core::Receipt value;
  // "_0" is the label of a lone unlabelled value, so the record sits one level deeper: {"result":
  // {"_0": {"title": ...}}}.
  static constexpr auto fields() { return std::tuple{field("_0", &Result::value)}; }
  BRISEL_LISTED_RECORD(Result)
};

// Wraps a whole TokenSpec, so a field added there changes this card's stored form as well.
struct Card::Token {
  static constexpr std::string_view kind = "token";
  TokenSpec value;
  static constexpr auto fields() { return std::tuple{field("_0", &Token::value)}; }
  BRISEL_LISTED_RECORD(Token)
};

// `total` is ready-made text, and nothing here ties it to `days` or `seed`.
struct Card::Price {
  static constexpr std::string_view kind = "price";
  std::string title;
  std::string total;
  std::int64_t days = 0;
  std::int64_t seed = 0;
  static constexpr auto fields() {
    return std::tuple{field("title", &Price::title), field("total", &Price::total),
                      field("days", &Price::days), field("seed", &Price::seed)};
  }
  BRISEL_LISTED_RECORD(Price)
};

// Has the same labels and member types as Price. In storage only the kind name tells the two
// apart.
struct Card::Pnl {
  static constexpr std::string_view kind = "pnl";
  std::string title;
  std::string total;
  std::int64_t days = 0;
  std::int64_t seed = 0;
  static constexpr auto fields() {
    return std::tuple{field("title", &Pnl::title), field("total", &Pnl::total), field("days", &Pnl::days),
                      field("seed", &Pnl::seed)};
  }
  BRISEL_LISTED_RECORD(Pnl)
};

// Legend rows are lists of texts with no fixed length, so check a row's size before indexing its
// cells.
struct Card::Holders {
  static constexpr std::string_view kind = "holders";
  std::string verdict;
  std::vector<Cluster> clusters;
  std::vector<std::vector<std::string>> legend;
  static constexpr auto fields() {
    return std::tuple{field("verdict", &Holders::verdict), field("clusters", &Holders::clusters),
                      field("legend", &Holders::legend)};
  }
  BRISEL_LISTED_RECORD(Holders)
};

// `onboarded` is stored on its own and not derived from `rows`: a card with 12 onboarded and three
// rows is valid.
struct Card::Kols {
  static constexpr std::string_view kind = "kols";
  std::int64_t onboarded = 0;
  std::vector<Kol> rows;
  static constexpr auto fields() {
    return std::tuple{field("onboarded", &Kols::onboarded), field("rows", &Kols::rows)};
  }
  BRISEL_LISTED_RECORD(Kols)
};

// The approval's receipt may itself be a card. The nesting works because a Card holds only a
// pointer to its payload.
struct Card::PerpTicket {
  static constexpr std::string_view kind = "perpTicket";
  Approval value;
  static constexpr auto fields() { return std::tuple{field("_0", &PerpTicket::value)}; }
  BRISEL_LISTED_RECORD(PerpTicket)
};

// A title and the steps of a flow.
struct Card::Flow {
  static constexpr std::string_view kind = "flow";
  std::string title;
  std::vector<FlowStep> steps;
  static constexpr auto fields() {
    return std::tuple{field("title", &Flow::title), field("steps", &Flow::steps)};
  }
  BRISEL_LISTED_RECORD(Flow)
};

// An item's id is its title, so two items with the same title share an id.
struct Card::News {
  static constexpr std::string_view kind = "news";
  std::vector<NewsItem> value;
  static constexpr auto fields() { return std::tuple{field("_0", &News::value)}; }
  BRISEL_LISTED_RECORD(News)
};

// Tags inside the items may carry approvals, so approvals can also sit deep within this kind, not
// just at the top of a payload.
struct Card::Opportunities {
  static constexpr std::string_view kind = "opportunities";
  std::string title;
  std::vector<Opportunity> items;
  static constexpr auto fields() {
    return std::tuple{field("title", &Opportunities::title), field("items", &Opportunities::items)};
  }
  BRISEL_LISTED_RECORD(Opportunities)
};

// Holds the group text alone; no entries are stored with the card.
struct Card::Catalog {
  static constexpr std::string_view kind = "catalog";
  std::string group;
  static constexpr auto fields() { return std::tuple{field("group", &Catalog::group)}; }
  BRISEL_LISTED_RECORD(Catalog)
};

// Amount and budget are display texts, not numbers. All four members are strings, so arguments
// passed in the wrong order still compile.
struct Card::AgentPaid {
  static constexpr std::string_view kind = "agentPaid";
  std::string to;
  std::string amount;
  std::string what;
  std::string budget;
  static constexpr auto fields() {
    return std::tuple{field("to", &AgentPaid::to), field("amount", &AgentPaid::amount),
                      field("what", &AgentPaid::what), field("budget", &AgentPaid::budget)};
  }
  BRISEL_LISTED_RECORD(AgentPaid)
};

// One code text.
struct Card::Code {
  static constexpr std::string_view kind = "code";
  std::string value;
  static constexpr auto fields() { return std::tuple{field("_0", &Code::value)}; }
  BRISEL_LISTED_RECORD(Code)
};

// Points are text in each row, so they can't be summed without parsing.
struct Card::Quests {
  static constexpr std::string_view kind = "quests";
  std::vector<Quest> value;
  static constexpr auto fields() { return std::tuple{field("_0", &Quests::value)}; }
  BRISEL_LISTED_RECORD(Quests)
};

// One approval serves the whole list rather than one per item, and it is present even when `items`
// is empty.
struct Card::Inbox {
  static constexpr std::string_view kind = "inbox";
  std::vector<InboxItem> items;
  Approval approval;
  static constexpr auto fields() {
    return std::tuple{field("items", &Inbox::items), field("approval", &Inbox::approval)};
  }
  BRISEL_LISTED_RECORD(Inbox)
};

// Both texts are kept exactly as the builder receives them, without trimming or checks.
struct Card::Injection {
  static constexpr std::string_view kind = "injection";
  std::string source;
  std::string quote;
  static constexpr auto fields() {
    return std::tuple{field("source", &Injection::source), field("quote", &Injection::quote)};
  }
  BRISEL_LISTED_RECORD(Injection)
};

// Same shape as PerpTicket but a separate type, so getIf<Card::PerpTicket>() returns null for this
// card.
struct Card::ApiBuy {
  static constexpr std::string_view kind = "apiBuy";
  Approval value;
  static constexpr auto fields() { return std::tuple{field("_0", &ApiBuy::value)}; }
  BRISEL_LISTED_RECORD(ApiBuy)
};

// The empty field list gives {"buildProgress": {}}. This is also the kind of a default-constructed
// card.
struct Card::BuildProgress {
  static constexpr std::string_view kind = "buildProgress";
  static constexpr auto fields() { return std::tuple{}; }
  BRISEL_LISTED_RECORD(BuildProgress)
};

// Card::apiCheckout() reuses a shared box, while Card(Card::ApiCheckout{}) allocates a new one;
// the two compare equal.
struct Card::ApiCheckout {
  static constexpr std::string_view kind = "apiCheckout";
  static constexpr auto fields() { return std::tuple{}; }
  BRISEL_LISTED_RECORD(ApiCheckout)
};

// The id under which the batch store keeps the batch send that the card shows.
struct Card::BatchSend {
  static constexpr std::string_view kind = "batchSend";
  std::string value;
  static constexpr auto fields() { return std::tuple{field("_0", &BatchSend::value)}; }
  BRISEL_LISTED_RECORD(BatchSend)
};

// Must stay default-constructible, because its shared box is built without arguments.
struct Card::FlapLaunch {
  static constexpr std::string_view kind = "flapLaunch";
  static constexpr auto fields() { return std::tuple{}; }
  BRISEL_LISTED_RECORD(FlapLaunch)
};

// The text of one remembered note.
struct Card::Memory {
  static constexpr std::string_view kind = "memory";
  std::string value;
  static constexpr auto fields() { return std::tuple{field("_0", &Memory::value)}; }
  BRISEL_LISTED_RECORD(Memory)
};

struct Card::LiveTrade {
  static constexpr std::string_view kind = "liveTrade";
  // Without `core::` the name would mean this struct itself, which can't contain itself.
  core::LiveTrade value;
  static constexpr auto fields() { return std::tuple{field("_0", &LiveTrade::value)}; }
  BRISEL_LISTED_RECORD(LiveTrade)
};

// Prompt texts offered to the user.
struct Card::Suggestions {
  static constexpr std::string_view kind = "suggestions";
  std::vector<std::string> value;
  static constexpr auto fields() { return std::tuple{field("_0", &Suggestions::value)}; }
  BRISEL_LISTED_RECORD(Suggestions)
};

// The constraint limits the implicit conversion to the payload kinds, so a plain string never
// turns into a card by accident and a Card argument goes to the copy or move constructor. Naming
// the alternative with in_place_type leaves no choice to the variant's own conversion rules.
template <class Kind>
requires detail::IsAlternative<std::decay_t<Kind>, Card::Payload>::value Card::Card(Kind kind)
    : payload_(std::make_shared<const Payload>(std::in_place_type<std::decay_t<Kind>>, std::move(kind))) {}

// The reference lives only as long as some card shares the box, so don't keep one taken from a
// temporary card.
inline const Card::Payload& Card::payload() const { return *payload_; }

template <class Kind>
bool Card::holds() const {
  // Asking for a type that is not one of the alternatives fails to compile rather than returning
  // false.
  return std::holds_alternative<Kind>(*payload_);
}

template <class Kind>
const Kind* Card::getIf() const {
  // Passing a pointer makes a mismatch return null instead of throwing. The result points into the
  // shared box and must not outlive the last card that holds it.
  return std::get_if<Kind>(payload_.get());
}

// The visitor receives the payload as const and must accept all kinds with one common return type.
// Adding a kind therefore breaks the build of each visitor that lacks a case for it, unless that
// visitor has a generic fallback. decltype(auto) lets a visitor return a reference without a copy.
template <class Visitor>
decltype(auto) Card::visit(Visitor&& visitor) const {
  return std::visit(std::forward<Visitor>(visitor), *payload_);
}

}  // namespace brisel::core
