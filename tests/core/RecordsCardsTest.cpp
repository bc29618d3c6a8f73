/*
 * Pins the JSON form and the comparison rules of cards, and of the row types inside them. A card
 * is written as an object whose one member is named after its kind, and reading requires exactly
 * one kind name. Sample cards are written, read and written again, while tables fix the member
 * names and the edge cases of equality. The row checks cover what payloads rely on: optional
 * members, derived tones and nested approvals.
 */
#include "RecordsFixtures.h"

#include "core/records/Card.h"
#include "core/records/CardRows.h"
#include "core/records/Equivalence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brisel::core {
namespace {

using testing::everyKindOfCard;
using testing::sampleApproval;

// Sample i must hold the payload at variant index i, so the fixture list has to follow the
// declaration order. A new kind changes the count of 26 and needs its sample at the matching
// position, or this test fails.
TEST(RecordsCards, EveryKindWritesOneMemberNamedAfterItAndReadsBackEqual) {
  const auto samples = everyKindOfCard();
  ASSERT_EQ(samples.size(), 26u);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto& [name, card] = samples[i];
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(card.payload().index(), i) << "kinds keep their declaration order";

    const Json j = encode(card);
    // These checks stop the test on failure, since looking up the kind's member below makes sense
    // only once it is known to be there.
    ASSERT_TRUE(j.is_object());
    ASSERT_EQ(j.size(), 1u);
    ASSERT_TRUE(j.contains(std::string(name)));
    EXPECT_TRUE(j.at(std::string(name)).is_object());

    const Card back = decodeText<Card>(j.dump());
    EXPECT_TRUE(back == card);
    EXPECT_EQ(encode(back), j) << "a second write gives the same JSON";
  }
}

TEST(RecordsCards, PayloadMembersAreNamedByLabelOrUnderscoreZero) {
  struct Case {
    Card card;
    const char* json;
  };
  // A bar built with highlight true writes the tone accent though none was passed, and leaves out
  // sub. The colour 0x8E73CF is written as the plain number 9335759.
  const Case cases[] = {
      {Card::code("x"), R"({"code":{"_0":"x"}})"},
      {Card::memory("m"), R"({"memory":{"_0":"m"}})"},
      {Card::batchSend("b"), R"({"batchSend":{"_0":"b"}})"},
      {Card::suggestions({"a", "b"}), R"({"suggestions":{"_0":["a","b"]}})"},
      {Card::catalog("Data"), R"({"catalog":{"group":"Data"}})"},
      {Card::price("t", "$1", 30, 7), R"({"price":{"title":"t","total":"$1","days":30,"seed":7}})"},
      {Card::receipt("t", {{"a", "b"}}), R"({"receipt":{"title":"t","rows":[["a","b"]]}})"},
      {Card::buildProgress(), R"({"buildProgress":{}})"},
      {Card::apiCheckout(), R"({"apiCheckout":{}})"},
      {Card::flapLaunch(), R"({"flapLaunch":{}})"},
      {Card::bars("t", {BarRow("a", 1, "1", true)}),
       R"({"bars":{"title":"t","rows":[{"label":"a","value":1.0,"display":"1","highlight":true,"tone":"accent"}]}})"},
      {Card::holders("v", {Cluster{1, 2, 3, 4, 0x8E73CF}}, {}),
       R"({"holders":{"verdict":"v","clusters":[{"x":1.0,"y":2.0,"n":3,"size":4.0,"hex":9335759}],"legend":[]}})"},
      {Card::flow("f", {FlowStep{"t", "d", true}}),
       R"({"flow":{"title":"f","steps":[{"title":"t","detail":"d","isGuard":true}]}})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode(c.card), Json::parse(c.json)) << c.json;
    EXPECT_TRUE(decodeText<Card>(c.json) == c.card) << c.json;
  }
}

TEST(RecordsCards, ReadingCountsOnlyKindNames) {
  // Other members are ignored; a kind without payload does not look inside its object.
  EXPECT_TRUE(decodeText<Card>(R"({"code":{"_0":"x","extra":1},"note":"hi","Code":{}})") == Card::code("x"));
  EXPECT_TRUE(decodeText<Card>(R"({"flapLaunch":{"anything":[1,2],"_0":null}})") == Card::flapLaunch());

  // The first and third texts hold no kind name, the other two hold two. Names are case-sensitive,
  // so Code is an unknown member: ignored above beside a real kind, and not enough here on its
  // own.
  for (const char* text : {R"({})", R"({"code":{"_0":"a"},"memory":{"_0":"b"}})", R"({"Code":{"_0":"a"}})",
                           R"({"buildProgress":{},"apiCheckout":{}})"}) {
    // Caught by hand, not with EXPECT_THROW, so that the error's kind, description and path can be
    // checked too.
    try {
      decodeText<Card>(text);
      ADD_FAILURE() << "read " << text;
    } catch (const DecodingError& e) {
      EXPECT_EQ(e.kind(), DecodingError::Kind::typeMismatch) << text;
      EXPECT_EQ(e.description(), "Invalid number of keys found, expected one.") << text;
      EXPECT_EQ(e.pathString(), "") << "the error is the card's own";
    }
  }
}

TEST(RecordsCards, EqualityIsByKindThenFieldsInOrder) {
  struct Case {
    Card a, b;
    bool equal;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // price and pnl get the same values, so only the kind separates them. Text compares by canonical
  // equivalence but with case. Numbers compare as doubles do: 0.0 equals -0.0, and a NaN makes two
  // otherwise identical cards unequal.
  const Case cases[] = {
      {Card::price("t", "1", 1, 1), Card::pnl("t", "1", 1, 1), false},
      {Card::price("t", "1", 1, 1), Card::price("t", "1", 1, 2), false},
      {Card::code("caf\u00e9"), Card::code("cafe\u0301"), true},
      {Card::code("Cafe"), Card::code("cafe"), false},
      {Card::memory("x"), Card::code("x"), false},
      {Card::buildProgress(), Card::buildProgress(), true},
      {Card::buildProgress(), Card::flapLaunch(), false},
      {Card::holders("v", {Cluster{0.0, 1, 1, 1, 1}}, {}),
       Card::holders("v", {Cluster{-0.0, 1, 1, 1, 1}}, {}), true},
      {Card::bars("t", {BarRow("a", nan, "?", false)}), Card::bars("t", {BarRow("a", nan, "?", false)}),
       false},
      {Card::suggestions({"a", "b"}), Card::suggestions({"a"}), false},
      // Approvals inside compare by content, not identity.
      {Card::perpTicket(sampleApproval()), Card::perpTicket(sampleApproval()), true},
      {Card::perpTicket(sampleApproval("one")), Card::perpTicket(sampleApproval("two")), false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].a == cases[i].b, cases[i].equal) << "case " << i;
  }
  // The same object stands on both sides, so a shortcut on the payload's address would answer
  // true; the comparison has to reach the fields.
  const Card nanCard = Card::bars("t", {BarRow("a", nan, "?", false)});
  EXPECT_FALSE(nanCard == nanCard) << "NaN equals nothing, itself included";
}

// A copy refers to the same payload object instead of duplicating it. getIf gives null for a kind
// the card does not hold, so its result is checked before use. A card built without arguments is a
// buildProgress card, not an empty one.
TEST(RecordsCards, CopiesShareThePayload) {
  const Card a = Card::news({NewsItem{"BTC", "Up", "Wire", "1h", "low", 1, 2, "?"}});
  const Card b = a;  // NOLINT(performance-unnecessary-copy-initialization)
  EXPECT_EQ(&a.payload(), &b.payload());
  ASSERT_NE(b.getIf<Card::News>(), nullptr);
  EXPECT_EQ(b.getIf<Card::News>()->value.at(0).title, "Up");
  EXPECT_EQ(b.getIf<Card::Code>(), nullptr);
  EXPECT_TRUE(Card().holds<Card::BuildProgress>());
}

// JSON has no form for NaN or infinity, so writing throws instead of storing something that would
// read back differently. The cases put the number in a row, in an optional field and in a nested
// approval.
TEST(RecordsCards, NonFiniteNumbersCannotBeWritten) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_THROW(encode(Card::bars("t", {BarRow("a", std::nan(""), "?", false)})), EncodingError);
  EXPECT_THROW(encode(Card::liveTrade(LiveTrade{"s", "t", "long", 1, inf, std::nullopt, std::nullopt, 1})),
               EncodingError);
  Approval approval = sampleApproval();
  approval.live->size = inf;
  EXPECT_THROW(encode(Card::apiBuy(approval)), EncodingError) << "the nested approval's failure passes up";
}

// A tone that is passed wins over highlight: the third row is highlighted and still red.
TEST(RecordsRows, BarRowToneComesFromHighlightOnlyWhenBuilt) {
  EXPECT_EQ(BarRow("a", 1, "1", true).tone, Tone::accent);
  EXPECT_EQ(BarRow("a", 1, "1", false).tone, Tone::text);
  EXPECT_EQ(BarRow("a", 1, "1", true, std::nullopt, Tone::red).tone, Tone::red);
  EXPECT_EQ(BarRow("a", 1, "1", false).sub, std::nullopt);
  // Read from JSON the stored tone wins, even where building would have derived another.
  const auto read =
      decodeText<BarRow>(R"({"label":"a","value":3,"display":"3","highlight":true,"tone":"text"})");
  EXPECT_EQ(read.tone, Tone::text);
  EXPECT_EQ(read.value, 3.0);
}

// Absent and empty differ: a missing sub leaves no key, while an empty text is written and comes
// back as an empty text.
TEST(RecordsRows, OptionalMembersAreLeftOutAndNullReadsAsAbsent) {
  const Json noSub = encode(BarRow("a", 1, "1", false));
  EXPECT_FALSE(noSub.contains("sub"));
  const Json emptySub = encode(BarRow("a", 1, "1", false, ""));
  ASSERT_TRUE(emptySub.contains("sub"));
  EXPECT_EQ(decode<BarRow>(emptySub).sub, std::optional<std::string>(""));
  EXPECT_EQ(
      decodeText<BarRow>(R"({"label":"a","value":1,"display":"1","highlight":false,"sub":null,"tone":"red"})")
          .sub,
      std::nullopt);

  // The three empty optionals sit between entry and size; their keys are left out, and 2 must
  // still land in size.
  const LiveTrade trade{"BTC", "t", "long", 1, std::nullopt, std::nullopt, std::nullopt, 2};
  const Json j = encode(trade);
  EXPECT_EQ(j, Json::parse(R"({"sym":"BTC","title":"t","side":"long","entry":1.0,"size":2.0})"));
  EXPECT_TRUE(decode<LiveTrade>(j) == trade);
}

// Tone names match exactly, case included, and an unknown one gives no value, not a default.
// 4294967295 is the largest unsigned 32-bit number, so it would not survive a signed 32-bit step.
TEST(RecordsRows, TonesAndColourNumbers) {
  EXPECT_EQ(toneNamed("lilac"), Tone::lilac);
  EXPECT_EQ(toneNamed("Accent"), std::nullopt);
  EXPECT_EQ(toneName(Tone::amber), "amber");
  EXPECT_EQ(encode(Slice{"x", 1, 0x8E73CF}).at("hex"), Json(9335759));
  EXPECT_EQ(decodeText<Slice>(R"({"label":"x","value":1,"hex":4294967295})").hex, 4294967295u);
}

// Items that differ only in price share an id, so an id can find an item but cannot tell whether
// it has changed.
TEST(RecordsRows, IdentityIsOneTextFieldAndSaysNothingAboutEquality) {
  const NewsItem a{"BTC", "ETF inflows", "Wire", "2h", "high", 2.5, 97000, "?"};
  NewsItem b = a;
  b.price = 98000;
  EXPECT_EQ(a.id(), b.id());
  EXPECT_FALSE(a == b);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((InboxItem{"Landlord", "Rent", {}, {}, {}, false}.id()), "Landlord");
  EXPECT_EQ((Kol{"@a", "1", "n", "s", 0}.id()), "@a");
}

// Equality holds although the operation is gone, so equal tags are not interchangeable: the
// approval in the one read back cannot be performed.
TEST(RecordsRows, TagApprovalComesBackRestored) {
  const Tag tag{"Deposit", sampleApproval(), "Why?"};
  const Tag back = decode<Tag>(encode(tag));
  EXPECT_TRUE(back == tag);
  ASSERT_TRUE(back.approval);
  EXPECT_TRUE(back.approval->restored);
  EXPECT_EQ(back.approval->perform, nullptr);
}

}  // namespace
}  // namespace brisel::core
