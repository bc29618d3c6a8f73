// Quote requests as they are posted, and quote answers as they are read: required amounts, the
// fallbacks of every other member, and the loss figures.

#include "wallet/intents/Drovo.h"
#include "wallet/intents/IntentsQuote.h"
#include "support/ProcessLocale.h"

#include <gtest/gtest.h>

namespace brisel::wallet {
namespace {

// Every test starts from this request. The amount is past what 64 bits hold (about 1.8 × 10^19),
// so the product has to be formed in UInt128. The deadline carries an offset and half a second, so
// writing it has to convert both.
IntentsQuoteRequest request() {
  IntentsQuoteRequest r;
  r.dry = false;
  r.originAsset = "o";
  r.destinationAsset = "d";
  r.amount = UInt128(100000000000000000ull) * 1000;  // 10^20
  r.recipient = "0xr";
  r.refundTo = "0xf";
  r.deadline = *Drovo::date("2026-03-01T10:00:00.5+01:00");
  return r;
}

// The whole text is compared, so the order of the members is fixed too. The amount goes out as
// text with all its digits, and 10:00:00.5 at +01:00 becomes 09:00:00.500Z, always with three
// decimals.
TEST(IntentsQuoteRequest, TheBodyOnTheWire) {
  IntentsQuoteRequest r = request();
  EXPECT_EQ(
      writeJSON(r.body()),
      R"({"dry":false,"swapType":"EXACT_INPUT","slippageTolerance":100,"originAsset":"o",)"
      R"("depositType":"ORIGIN_CHAIN","destinationAsset":"d","amount":"100000000000000000000",)"
      R"("recipient":"0xr","recipientType":"DESTINATION_CHAIN","refundTo":"0xf","refundType":"ORIGIN_CHAIN",)"
      R"("deadline":"2026-03-01T09:00:00.500Z"})");
  // The body above has twelve members. Choosing basic adds the thirteenth, so the default is
  // expressed by leaving the member out.
  r.confidentiality = IntentsQuoteRequest::Confidentiality::basic;
  EXPECT_EQ(r.body().size(), 13u);
  EXPECT_EQ(r.body()["confidentiality"], "basic");
  EXPECT_EQ(IntentsQuoteRequest::swapTypeFromRawValue("FLEX_INPUT"),
            IntentsQuoteRequest::SwapType::flexInput);
  // Raw values match by exact case, and an unknown one gives nullopt instead of a default.
  EXPECT_EQ(IntentsQuoteRequest::swapTypeFromRawValue("exact_input"), std::nullopt);
  EXPECT_EQ(IntentsQuoteRequest::confidentialityFromRawValue("advanced"),
            IntentsQuoteRequest::Confidentiality::advanced);
  EXPECT_EQ(IntentsQuoteRequest::confidentialityFromRawValue("Public"), std::nullopt);
}

// The second argument lands after the closing brace of "quote", beside it in the answer, so it has
// to begin with its own comma.
IntentsQuote read(const std::string& quoteMembers, const std::string& rest = "") {
  return IntentsQuote(request(), JSON::parse("{\"quote\":{" + quoteMembers + "}" + rest + "}"), "ed25519:x");
}

// Neither amount has a fallback: a JSON number, empty text, a fraction, a missing member, a
// leading space or 2^128 itself, one past the largest value, ends the read. The status is 200
// because the HTTP exchange succeeded and only its content was unusable.
TEST(IntentsQuote, AmountsAreRequiredAsDecimalText) {
  const std::vector<std::string> unusable = {
      R"("amountIn":1000,"amountOut":"1")",
      R"("amountIn":"","amountOut":"1")",
      R"("amountIn":"12.5","amountOut":"1")",
      R"("amountIn":"1")",
      R"("amountIn":" 1","amountOut":"1")",
      R"("amountIn":"340282366920938463463374607431768211456","amountOut":"1")"};
  for (const auto& members : unusable) {
    SCOPED_TRACE(members);
    try {
      read(members);
      ADD_FAILURE() << "read";
    } catch (const DrovoError& e) {
      EXPECT_EQ(e.status(), 200);
      EXPECT_STREQ(e.what(), "Drovo quote had no amounts");
    }
  }
  EXPECT_THROW(IntentsQuote(request(), JSON(nullptr), "k"), DrovoError);
  EXPECT_THROW(IntentsQuote(request(), JSON::parse(R"({"quote":[]})"), "k"), DrovoError);
  // The largest accepted value is 2^128 - 1, and a leading plus sign is allowed.
  const auto q = read(R"("amountIn":"+340282366920938463463374607431768211455","amountOut":"7")");
  EXPECT_EQ(q.amountIn, ~UInt128(0));
}

// Run once in the C locale and once after the desktop's locale switched the process to a decimal comma.
class IntentsQuoteInLocale : public brisel::test::InLocale<::testing::Test> {};
INSTANTIATE_TEST_SUITE_P(Locales, IntentsQuoteInLocale, brisel::test::everyLocale(),
                         brisel::test::ProcessLocale::testName);

TEST_P(IntentsQuoteInLocale, EveryOtherMemberFallsBack) {
  const auto bare = read(R"("amountIn":"10","amountOut":"9")");
  // A missing minimum takes the value of its own amount, here 10 in and 9 out.
  EXPECT_EQ(bare.minAmountIn, 10u);
  EXPECT_EQ(bare.minAmountOut, 9u);
  EXPECT_EQ(bare.amountInFormatted, "");
  EXPECT_EQ(bare.seconds, 60);
  EXPECT_EQ(bare.appFeeBps, 0);
  EXPECT_FALSE(bare.depositAddress);
  EXPECT_FALSE(bare.deadline);
  EXPECT_FALSE(bare.correlationId);
  EXPECT_FALSE(bare.signatureValid);
  EXPECT_FALSE(bare.costUSD());
  EXPECT_FALSE(bare.lossFraction());
  EXPECT_FALSE(bare.lossWarning());

  // Unusable members fall back one by one and don't spoil the rest: "abc" gives way to amountOut,
  // and the fractional estimate of 12.5 to 60 seconds. Of the four fee entries only the whole
  // number 25 counts; a truncated 10.5 would make it 35.
  const auto full = read(
      R"("amountIn":"10","amountOut":"9","minAmountOut":"abc","minAmountIn":"8","amountInFormatted":"0.00001",)"
      R"("amountInUsd":"1.5","amountOutUsd":1.5,"depositAddress":"","depositMemo":"m","deadline":"2026-01-01T00:00:00Z",)"
      R"("timeEstimate":12.5)",
      R"(,"quoteRequest":{"appFees":[{"fee":25},{"fee":10.5},"x",{"recipient":"y"}]},"correlationId":"","timestamp":"t")");
  EXPECT_EQ(full.minAmountOut, 9u);
  EXPECT_EQ(full.minAmountIn, 8u);
  EXPECT_EQ(full.amountInFormatted, "0.00001");
  EXPECT_EQ(full.amountInUSD, 1.5);
  EXPECT_EQ(full.amountOutUSD, std::nullopt);  // a JSON number is not read
  // An empty deposit address counts as none, while an empty correlationId further down is kept as
  // it came.
  EXPECT_FALSE(full.depositAddress);
  EXPECT_EQ(full.depositMemo, "m");
  EXPECT_EQ(full.deadline, Drovo::date("2026-01-01T00:00:00Z"));
  EXPECT_EQ(full.seconds, 60);
  EXPECT_EQ(full.appFeeBps, 25);
  EXPECT_EQ(full.correlationId, "");
  EXPECT_EQ(full.timestamp, "t");
  EXPECT_EQ(read(R"("amountIn":"1","amountOut":"1","timeEstimate":30)").seconds, 30);
  // The text has to be a finite number from its first to its last character. "nan" and "inf" are
  // refused although common number parsers take them.
  for (const char* usd : {R"(" 1.5")", R"("1.5x")", "null", R"("nan")", R"("inf")"}) {
    EXPECT_FALSE(read(std::string(R"("amountIn":"1","amountOut":"1","amountInUsd":)") + usd).amountInUSD)
        << usd;
  }
}

TEST_P(IntentsQuoteInLocale, LossFigures) {
  struct Case {
    const char* in;
    const char* out;
    std::optional<double> cost;
    std::optional<double> fraction;
    std::optional<std::string> warning;
  };
  const std::vector<Case> cases = {
      {"100", "97", 3, 0.03, std::nullopt},
      {"100", "96.9", 3.1, 0.031, "You get about $96.90 for $100.00, a loss of 3.1%."},
      {"100", "95.5", 4.5, 0.045, "You get about $95.50 for $100.00, a loss of 4.5%."},
      {"100", "120", 0, 0, std::nullopt},
      {"0", "1", 0, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.in) + " " + c.out);
    const auto q = read(std::string(R"("amountIn":"1","amountOut":"1","amountInUsd":")") + c.in +
                        R"(","amountOutUsd":")" + c.out + "\"");
    // Presence is asserted before the value, because the comparison below dereferences the
    // optional.
    ASSERT_EQ(q.costUSD().has_value(), c.cost.has_value());
    if (c.cost) {
      EXPECT_NEAR(*q.costUSD(), *c.cost, 1e-9);
    }
    ASSERT_EQ(q.lossFraction().has_value(), c.fraction.has_value());
    if (c.fraction) {
      EXPECT_NEAR(*q.lossFraction(), *c.fraction, 1e-9);
    }
    EXPECT_EQ(q.lossWarning(), c.warning);
  }
}

}  // namespace
}  // namespace brisel::wallet
