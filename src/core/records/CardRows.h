#pragma once

// The small row records that cards carry their content in, and `Tone`, the colour role two of them
// carry. They are plain values: construction, fields, an `id` for the seven that have one, equality
// (texts by canonical equivalence, doubles numerically) and their JSON form, one object with one
// member per field.
//
// Colour numbers: every field named `hex` is an sRGB colour packed as 0xRRGGBB (red in bits 16-23);
// renderers read only those 24 bits.

#include "core/records/Approval.h"
#include "core/records/LiveTrade.h"
#include "core/records/RecordFields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brisel::core {

// A named colour role; its JSON form is its name, matched exactly and with case.
enum class Tone { text, accent, lilac, green, red, amber };

template <>
struct EnumNames<Tone> {
  static constexpr std::string_view typeName = "Tone";
  static constexpr std::array<std::pair<Tone, std::string_view>, 6> names{{{Tone::text, "text"},
                                                                           {Tone::accent, "accent"},
                                                                           {Tone::lilac, "lilac"},
                                                                           {Tone::green, "green"},
                                                                           {Tone::red, "red"},
                                                                           {Tone::amber, "amber"}}};
};

// The tone of the given name (exact, case-sensitive), or none.
inline std::optional<Tone> toneNamed(std::string_view name) { return enumFromName<Tone>(name); }
inline std::string_view toneName(Tone tone) { return enumName(tone); }

// One bar of a `bars` card.
struct BarRow {
  std::string label;
  double value = 0;
  std::string display;  // the value as text to show
  bool highlight = false;
  std::optional<std::string> sub;
  Tone tone = Tone::text;

  BarRow() = default;
  // Without a tone, a highlighted bar is `accent` and any other `text`. Reading JSON never derives the
  // tone: the stored one is required.
  BarRow(std::string label, double value, std::string display, bool highlight,
         std::optional<std::string> sub = std::nullopt, std::optional<Tone> tone = std::nullopt)
      : label(std::move(label)),
        value(value),
        display(std::move(display)),
        highlight(highlight),
        sub(std::move(sub)),
        tone(tone.value_or(highlight ? Tone::accent : Tone::text)) {}

  const std::string& id() const { return label; }
  static constexpr auto fields() {
    return std::tuple{field("label", &BarRow::label),     field("value", &BarRow::value),
                      field("display", &BarRow::display), field("highlight", &BarRow::highlight),
                      field("sub", &BarRow::sub),         field("tone", &BarRow::tone)};
  }
  BRISEL_LISTED_RECORD(BarRow)
};

// One part of a receipt's allocation.
struct Slice {
  std::string label;
  double value = 0;
  std::uint32_t hex = 0;  // 0xRRGGBB

  const std::string& id() const { return label; }
  static constexpr auto fields() {
    return std::tuple{field("label", &Slice::label), field("value", &Slice::value),
                      field("hex", &Slice::hex)};
  }
  BRISEL_LISTED_RECORD(Slice)
};

// The content of a `result` card.
struct Receipt {
  std::string title;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::vector<std::string>> stats;
  std::vector<Slice> alloc;
  std::optional<std::string> note;

  static constexpr auto fields() {
    return std::tuple{field("title", &Receipt::title), field("rows", &Receipt::rows),
                      field("stats", &Receipt::stats), field("alloc", &Receipt::alloc),
                      field("note", &Receipt::note)};
  }
  BRISEL_LISTED_RECORD(Receipt)
};

// One mark on a token card's chart (the number comes first).
struct ChartMark {
  double value = 0;
  std::string label;
  Tone tone = Tone::text;

  static constexpr auto fields() {
    return std::tuple{field("value", &ChartMark::value), field("label", &ChartMark::label),
                      field("tone", &ChartMark::tone)};
  }
  BRISEL_LISTED_RECORD(ChartMark)
};

// The content of a `token` card.
struct TokenSpec {
  std::string sym;
  std::string name;
  double price = 0;
  double change = 0;
  std::int64_t seed = 0;
  std::vector<std::vector<std::string>> stats;
  std::vector<ChartMark> marks;

  static constexpr auto fields() {
    return std::tuple{field("sym", &TokenSpec::sym),     field("name", &TokenSpec::name),
                      field("price", &TokenSpec::price), field("change", &TokenSpec::change),
                      field("seed", &TokenSpec::seed),   field("stats", &TokenSpec::stats),
                      field("marks", &TokenSpec::marks)};
  }
  BRISEL_LISTED_RECORD(TokenSpec)
};

// One bubble of a `holders` card.
struct Cluster {
  double x = 0;
  double y = 0;
  std::int64_t n = 0;
  double size = 0;
  std::uint32_t hex = 0;  // 0xRRGGBB

  static constexpr auto fields() {
    return std::tuple{field("x", &Cluster::x), field("y", &Cluster::y), field("n", &Cluster::n),
                      field("size", &Cluster::size), field("hex", &Cluster::hex)};
  }
  BRISEL_LISTED_RECORD(Cluster)
};

// One account row of a `kols` card.
struct Kol {
  std::string handle;
  std::string followers;  // follower count as text
  std::string note;
  std::string state;
  std::uint32_t hex = 0;  // 0xRRGGBB

  const std::string& id() const { return handle; }
  static constexpr auto fields() {
    return std::tuple{field("handle", &Kol::handle), field("followers", &Kol::followers),
                      field("note", &Kol::note), field("state", &Kol::state), field("hex", &Kol::hex)};
  }
  BRISEL_LISTED_RECORD(Kol)
};

// One step of a `flow` card. Built as FlowStep{title, detail, guard}.
struct FlowStep {
  std::string title;
  std::string detail;
  bool isGuard = false;

  static constexpr auto fields() {
    return std::tuple{field("title", &FlowStep::title), field("detail", &FlowStep::detail),
                      field("isGuard", &FlowStep::isGuard)};
  }
  BRISEL_LISTED_RECORD(FlowStep)
};

// One item of a `news` card.
struct NewsItem {
  std::string sym;
  std::string title;
  std::string source;
  std::string ago;     // age as text
  std::string impact;  // impact as text
  double move = 0;
  double price = 0;
  std::string ask;  // prompt text that goes with the item

  const std::string& id() const { return title; }
  static constexpr auto fields() {
    return std::tuple{field("sym", &NewsItem::sym),       field("title", &NewsItem::title),
                      field("source", &NewsItem::source), field("ago", &NewsItem::ago),
                      field("impact", &NewsItem::impact), field("move", &NewsItem::move),
                      field("price", &NewsItem::price),   field("ask", &NewsItem::ask)};
  }
  BRISEL_LISTED_RECORD(NewsItem)
};

// One chip of an opportunity.
struct Tag {
  std::string label;
  std::optional<Approval> approval;  // read back restored, like every stored approval
  std::optional<std::string> ask;

  static constexpr auto fields() {
    return std::tuple{field("label", &Tag::label), field("approval", &Tag::approval),
                      field("ask", &Tag::ask)};
  }
  BRISEL_LISTED_RECORD(Tag)
};

// One item of an `opportunities` card.
struct Opportunity {
  std::string logo;
  std::string name;
  std::string metric;  // headline figure as text
  std::string why;
  bool up = false;
  std::vector<Tag> tags;

  const std::string& id() const { return name; }
  static constexpr auto fields() {
    return std::tuple{field("logo", &Opportunity::logo),     field("name", &Opportunity::name),
                      field("metric", &Opportunity::metric), field("why", &Opportunity::why),
                      field("up", &Opportunity::up),         field("tags", &Opportunity::tags)};
  }
  BRISEL_LISTED_RECORD(Opportunity)
};

// One item of a `quests` card.
struct Quest {
  std::string title;
  std::optional<std::string> detail;
  std::string points;  // points as text
  bool done = false;

  const std::string& id() const { return title; }
  static constexpr auto fields() {
    return std::tuple{field("title", &Quest::title), field("detail", &Quest::detail),
                      field("points", &Quest::points), field("done", &Quest::done)};
  }
  BRISEL_LISTED_RECORD(Quest)
};

// One item of an `inbox` card.
struct InboxItem {
  std::string from;  // sender
  std::string subject;
  std::optional<std::string> logo;
  std::optional<std::int64_t> pay;  // amount to pay
  std::optional<std::string> when;  // time as text
  bool calendar = false;

  const std::string& id() const { return from; }
  static constexpr auto fields() {
    return std::tuple{field("from", &InboxItem::from), field("subject", &InboxItem::subject),
                      field("logo", &InboxItem::logo), field("pay", &InboxItem::pay),
                      field("when", &InboxItem::when), field("calendar", &InboxItem::calendar)};
  }
  BRISEL_LISTED_RECORD(InboxItem)
};

}  // namespace brisel::core
