/*
 * Defines a small family of records, an enum and a variant, and drives the coding helpers with
 * them both ways: values to JSON, JSON back to values, and malformed text to a DecodingError with
 * a kind and a path. Objects are written through ObjectWriter and read through ObjectReader. The
 * variant is told apart by the `kind` string of its alternatives, which becomes the key of the
 * outer object. The last tests check the comparison of texts and numbers that the records'
 * equality relies on.
 */
#include "core/records/Equivalence.h"
#include "core/json/JsonCoding.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace brisel::core {
namespace {

// A small record family that exercises every rule of the coding helpers.
enum class Shade { light, dark };

struct Inner {
  std::string name;
  std::optional<double> weight;
  bool operator==(const Inner& o) const {
    return equivalentFields(std::tie(name, weight), std::tie(o.name, o.weight));
  }
};

void to_json(Json& j, const Inner& v) {
  j = ObjectWriter().put("name", v.name).put("weight", v.weight).take();
}
// A missing or null "weight" leaves the optional empty, but one of the wrong type, such as "1",
// still fails with a type mismatch.
void from_json(const Json& j, Inner& v) {
  ObjectReader r(j);
  v.name = r.required<std::string>("name");
  v.weight = r.optional<double>("weight");
}

struct Plain {
  static constexpr std::string_view kind = "plain";
  bool operator==(const Plain&) const = default;
};
void to_json(Json& j, const Plain&) { j = Json::object(); }
// Building the reader is the whole check. There are no members to read, yet {"plain":[]} has to
// fail with a type mismatch at "plain".
void from_json(const Json& j, Plain&) { ObjectReader{j}; }

struct Labelled {
  static constexpr std::string_view kind = "labelled";
  std::int64_t count = 0;
  std::vector<Inner> items;
  bool operator==(const Labelled& o) const {
    return equivalentFields(std::tie(count, items), std::tie(o.count, o.items));
  }
};
void to_json(Json& j, const Labelled& v) {
  j = ObjectWriter().put("count", v.count).put("items", v.items).take();
}
void from_json(const Json& j, Labelled& v) {
  ObjectReader r(j);
  v.count = r.required<std::int64_t>("count");
  v.items = r.required<std::vector<Inner>>("items");
}

struct Single {
  static constexpr std::string_view kind = "single";
  Inner value;
  bool operator==(const Single&) const = default;
};
// The payload has no name of its own, so it sits under the key "_0": Inner{"c", 0.0} becomes
// {"single":{"_0":{"name":"c","weight":0.0}}}.
void to_json(Json& j, const Single& v) { j = encodeUnlabelled(v.value); }
void from_json(const Json& j, Single& v) { v.value = decodeUnlabelled<Inner>(j); }

using Thing = std::variant<Plain, Labelled, Single>;

}  // namespace

// The unnamed namespace is closed before this and reopened after it, because a template
// specialization must be declared in a namespace that encloses the primary template.
template <>
struct EnumNames<Shade> {
  static constexpr std::string_view typeName = "Shade";
  static constexpr std::array<std::pair<Shade, std::string_view>, 2> names{
      {{Shade::light, "light"}, {Shade::dark, "dark"}}};
};

namespace {

TEST(JsonCoding, TaggedVariantRoundTrips) {
  const Thing things[] = {Plain{}, Labelled{7, {Inner{"a", 1.5}, Inner{"b", std::nullopt}}},
                          Single{Inner{"c", 0.0}}};
  const char* texts[] = {R"({"plain":{}})",
                         R"({"labelled":{"count":7,"items":[{"name":"a","weight":1.5},{"name":"b"}]}})",
                         R"({"single":{"_0":{"name":"c","weight":0.0}}})"};
  for (std::size_t i = 0; i < std::size(things); ++i) {
    EXPECT_EQ(encode(things[i]), Json::parse(texts[i]));
    EXPECT_TRUE(equivalent(decodeText<Thing>(texts[i]), things[i])) << texts[i];
  }
}

// The path starts at the variant's key, joins members with dots and puts array positions in
// brackets, as in labelled.items[1].name. It stays empty when the failure lies in choosing the
// alternative. A number that does not fit the integer, 1.5 or 2^64 - 1, counts as corrupted data,
// while a string in its place is a type mismatch.
TEST(JsonCoding, MalformedInputsFailWithWhereAndWhat) {
  struct Case {
    const char* text;
    DecodingError::Kind kind;
    const char* path;
  };
  const Case cases[] = {
      {R"({"plain":{},"single":{"_0":{"name":"x"}}})", DecodingError::Kind::typeMismatch, ""},
      {R"({"other":{}})", DecodingError::Kind::typeMismatch, ""},
      {R"({})", DecodingError::Kind::typeMismatch, ""},
      {R"([])", DecodingError::Kind::typeMismatch, ""},
      {R"({"plain":[]})", DecodingError::Kind::typeMismatch, "plain"},
      {R"({"single":{}})", DecodingError::Kind::keyNotFound, "single"},
      {R"({"labelled":{"count":1.5,"items":[]}})", DecodingError::Kind::dataCorrupted, "labelled.count"},
      {R"({"labelled":{"count":"1","items":[]}})", DecodingError::Kind::typeMismatch, "labelled.count"},
      {R"({"labelled":{"count":1,"items":null}})", DecodingError::Kind::valueNotFound, "labelled.items"},
      {R"({"labelled":{"count":1,"items":[{"name":"a"},{"name":3}]}})", DecodingError::Kind::typeMismatch,
       "labelled.items[1].name"},
      {R"({"labelled":{"count":1,"items":[{"name":"a","weight":"1"}]}})", DecodingError::Kind::typeMismatch,
       "labelled.items[0].weight"},
      {R"({"labelled":{"count":18446744073709551615,"items":[]}})", DecodingError::Kind::dataCorrupted,
       "labelled.count"},
  };
  for (const auto& c : cases) {
    try {
      decodeText<Thing>(c.text);
      // Reached only when decoding succeeded. The failure is recorded without leaving the test, so
      // the remaining cases still run.
      ADD_FAILURE() << "decoded " << c.text;
    } catch (const DecodingError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.text << ": " << e.what();
      EXPECT_EQ(e.pathString(), c.path) << c.text;
    }
  }
}

// Just the keys that name an alternative are counted. "plain" beside "labelled" makes two and
// fails, while "plain" beside "note" makes one and decodes.
TEST(JsonCoding, TwoCaseKeysGiveTheFixedSentenceAndOtherMembersAreIgnored) {
  try {
    decodeText<Thing>(R"({"plain":{},"labelled":{"count":1,"items":[]}})");
    FAIL();
  } catch (const DecodingError& e) {
    EXPECT_EQ(e.description(), "Invalid number of keys found, expected one.");
  }
  EXPECT_TRUE(equivalent(decodeText<Thing>(R"({"plain":{},"note":5})"), Thing{Plain{}}));
}

// An integer may be written as 3.0 because its value is whole, and 4294967295 is the largest value
// 32 bits hold, so one more is refused. Nothing is converted between kinds: 1 is no bool and "1"
// is no number. NaN and infinity must throw on encoding, since nlohmann's dump would otherwise
// print them as null.
TEST(JsonCoding, NumbersAndIntegersAreStrict) {
  EXPECT_EQ(decode<double>(Json(3)), 3.0);
  EXPECT_EQ(decode<std::int64_t>(Json::parse("3.0")), 3);
  EXPECT_EQ(decode<std::uint32_t>(Json(4294967295u)), 4294967295u);
  EXPECT_THROW(decode<std::uint32_t>(Json(4294967296ull)), DecodingError);
  EXPECT_THROW(decode<std::uint32_t>(Json(-1)), DecodingError);
  EXPECT_THROW(decode<bool>(Json(1)), DecodingError);
  EXPECT_THROW(decode<std::string>(Json(1)), DecodingError);
  EXPECT_THROW(decode<double>(Json("1")), DecodingError);
  EXPECT_THROW(encode(std::numeric_limits<double>::quiet_NaN()), EncodingError);
  EXPECT_THROW(encode(std::vector<double>{1.0, INFINITY}), EncodingError);
}

// Enum names match with their exact case. UUIDs are read in lower case too but written in upper
// case, so a round trip can change the text while the value stays equal. A date is a bare number,
// and an integer such as -3 is accepted for it.
TEST(JsonCoding, EnumsUuidsAndDates) {
  EXPECT_EQ(encode(Shade::dark), Json("dark"));
  EXPECT_EQ(decode<Shade>(Json("light")), Shade::light);
  EXPECT_THROW(decode<Shade>(Json("Light")), DecodingError);
  EXPECT_EQ(enumFromName<Shade>("dark"), Shade::dark);
  EXPECT_FALSE(enumFromName<Shade>("DARK"));

  const auto id = platform::Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f").value();
  EXPECT_EQ(encode(id), Json("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
  EXPECT_EQ(decode<platform::Uuid>(Json("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")), id);
  EXPECT_THROW(decode<platform::Uuid>(Json("nope")), DecodingError);

  EXPECT_EQ(encode(platform::Date{12.25}), Json(12.25));
  EXPECT_EQ(decode<platform::Date>(Json(-3)), platform::Date{-3});
}

TEST(JsonCoding, OptionalMembersAreNeverWrittenAsNull) {
  const Json j = encode(Inner{"x", std::nullopt});
  EXPECT_FALSE(j.contains("weight"));
  EXPECT_EQ(decode<Inner>(Json::parse(R"({"name":"x","weight":null})")).weight, std::nullopt);
}

TEST(Equivalence, TextsNumbersAndContainers) {
  EXPECT_TRUE(canonicallyEqual("caf\u00e9", "cafe\u0301"));
  EXPECT_FALSE(canonicallyEqual("Cafe", "cafe"));
  // Both members differ in their bits yet count as equal: the ring accent is composed on one side
  // and a separate mark on the other, and 0.0 equals -0.0. NaN keeps its usual rule in the next
  // line and equals nothing, itself included.
  EXPECT_TRUE(equivalent(Inner{"\u00c5", 0.0}, Inner{"A\u030a", -0.0}));
  EXPECT_FALSE(equivalent(Inner{"a", NAN}, Inner{"a", NAN}));
  EXPECT_FALSE(equivalent(Inner{"a", 1.0}, Inner{"a", std::nullopt}));
  EXPECT_TRUE(equivalent(std::optional<std::vector<std::string>>{{"e\u0301"}},
                         std::optional<std::vector<std::string>>{{"\u00e9"}}));
  EXPECT_EQ(nfc("e\u0301"), "\u00e9");
}

// Texts that share a beginning and differ later, the way a streaming reply grows.
TEST(Equivalence, TextsThatDifferAfterASharedBeginning) {
  const std::string shared = "The month closed with 1,240 USDC. ";
  // The first differing byte can lie inside a character or after its base letter. U+0307 and
  // U+0323 both begin with the byte CC, so the two q texts part in the middle of their first mark,
  // and a comparison has to go back to the q before it can put the marks in order.
  const std::tuple<std::string, std::string, bool> cases[] = {
      {shared + "caf\u00e9", shared + "cafe\u0301", true},
      {shared + "e\u0301", shared + "\u00e9", true},
      {shared + "q\u0307\u0323", shared + "q\u0323\u0307", true},  // marks in canonical order
      {shared + "e\u0301\u0301", shared + "\u00e9\u0301", true},
      {shared + "a", shared + "b", false},
      {shared, shared + " and more", false},
      {shared + "\u00e9x", shared + "\u00e9y", false},
      {shared + "\u00e9", shared + "\u00e8", false},
      {"\u00c5 " + shared + "\u00e9", "A\u030a " + shared + "e\u0301", true},
      {"\xc3" "A", "\xc3" "B", false},
  };
  for (const auto& [a, b, equal] : cases) {
    // Both orders are checked, because a comparison that works from the first difference could
    // treat its two sides differently.
    EXPECT_EQ(canonicallyEqual(a, b), equal) << a << " / " << b;
    EXPECT_EQ(canonicallyEqual(b, a), equal) << b << " / " << a;
  }
}

}  // namespace
}  // namespace brisel::core
