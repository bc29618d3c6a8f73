/*
 * Builds the MessagePack actions that place orders, change leverage and cancel, and words the
 * outcome of a placement. orderAction gathers the main order from orderWire and one protectionWire
 * entry for each trigger given. Both send their numbers through priceWire and sizeWire, which
 * throw when rounding leaves nothing, so a zero price or size stops the build before an action
 * exists. The functions share no state; they work only on what they are passed.
 */
#include "wallet/defi/HyperliquidOrder.h"

#include "platform/DecimalText.h"
#include "wallet/WalletError.h"

#include <charconv>
#include <cmath>
#include <string>

namespace brisel::wallet::Hyperliquid {

std::string_view wireText(TimeInForce tif) {
  switch (tif) {
    case TimeInForce::gtc:
      return "Gtc";
    case TimeInForce::ioc:
      return "Ioc";
    case TimeInForce::alo:
      return "Alo";
  }
  return "Gtc";
}

std::optional<TimeInForce> timeInForce(std::string_view text) {
  // Searching through wireText keeps a single spelling for both directions; "gtc" in lower case
  // finds nothing.
  for (const TimeInForce tif : {TimeInForce::gtc, TimeInForce::ioc, TimeInForce::alo}) {
    if (wireText(tif) == text) return tif;
  }
  return std::nullopt;
}

namespace {

// Unsigned decimal digits, with or without a point, one unit of their last place larger ("1.29" to
// "1.30", "99" to "100").
void addOneInTheLastPlace(std::string& digits) {
  std::size_t i = digits.size();
  // Carries from right to left, stepping over the point: "1.99" turns to "1.90", then "1.00", and
  // ends as "2.00".
  for (; i-- > 0;) {
    if (digits[i] == '.') continue;
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  // Reached when no digit could absorb the carry: "9.99" is "0.00" by now and becomes "10.00".
  digits.insert(digits.begin(), '1');
}

// Decimal digits rounded half up at `fraction` digits after the point, then without trailing zeros.
std::string roundText(std::string text, std::size_t fraction) {
  // The sign is set aside so that rounding works on the magnitude: -1.5 at no decimals becomes -2.
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.erase(text.begin());
  const auto point = text.find('.');
  if (point != std::string::npos && text.size() - point - 1 > fraction) {
    // The deciding digit has to be read before resize cuts it off. "1.23456" at three decimals
    // sees the second 5, shrinks to "1.234" and is raised to "1.235".
    const bool up = text[point + 1 + fraction] >= '5';
    text.resize(fraction == 0 ? point : point + 1 + fraction);
    if (up) addOneInTheLastPlace(text);
  }
  // Without this test a whole number such as "100" would lose its zeros and read as "1".
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text.empty() || text == "0") return "0";
  return negative ? "-" + text : text;
}

}  // namespace

std::string wire(double value) {
  if (!std::isfinite(value)) return "0";
  // The decimal the value was rounded to, not the binary fraction beneath it.
  return roundText(platform::shortestDecimal(value), 8);
}

std::string priceWire(double price, int szDecimals) {
  // NaN, infinite, zero and negative prices take the same path as one that rounds away, so each
  // ends in the exception below. Rounding here also covers the protection prices, which arrive
  // unrounded.
  const std::string text = std::isfinite(price) && price > 0 ? wire(roundPrice(price, szDecimals)) : "0";
  if (text == "0")
    throw WalletError::blocked("The price rounds to $0 at this market's tick size. Nothing was signed.");
  return text;
}

std::string sizeWire(double size, int szDecimals) {
  const std::string text = std::isfinite(size) && size > 0 ? wire(roundSize(size, szDecimals)) : "0";
  if (text == "0")
    throw WalletError::blocked("The size rounds to 0 at this market's lot size. Nothing was signed.");
  return text;
}

double roundPrice(double price, int szDecimals) {
  if (!(price > 0) || !std::isfinite(price)) return 0;
  // Whole prices keep more than five figures: 123456.7 becomes 123457, not 123460.
  if (price >= 100000) return std::round(price);
  // Five significant figures from the correctly rounded decimal digits, without the C locale's say in
  // the decimal point.
  double cut = price;
  // Scientific format with four digits after the point gives five significant figures: 1234.56 is
  // written as 1.2346e+03 and read back as 1234.6. If the conversion fails, cut keeps the full
  // price.
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, price, std::chars_format::scientific, 4);
  if (written.ec == std::errc()) cut = platform::readDouble({buffer, written.ptr}).value_or(price);
  // A second rounding follows the five-figure one: with szDecimals 2, 0.123456 is first 0.12346,
  // then 0.1235 at four decimals. The floor of 0 keeps a szDecimals above 6 from wrapping in the
  // cast to size_t.
  const int decimals = std::max(6 - szDecimals, 0);
  const std::string text = roundText(platform::shortestDecimal(cut), static_cast<std::size_t>(decimals));
  return platform::readDouble(text, std::chars_format::fixed).value_or(0);
}

double roundSize(double size, int szDecimals) {
  // NaN and infinity have no digits to cut, and a negative szDecimals would wrap in the cast
  // below. Here it counts places left of the point: 25 at -1 gives 20.
  if (!std::isfinite(size) || szDecimals < 0 || szDecimals > 30) {
    const double scale = std::pow(10.0, szDecimals);
    return std::floor(size * scale) / scale;
  }
  // Cut the size's decimal digits (the shortest text that reads back as the same double) rather than
  // the binary value times a power of ten: 0.29 is 0.28999999999999998 in binary, so 0.29 * 100
  // floors to 28.
  std::string digits = platform::shortestDecimal(std::fabs(size));
  bool droppedNonZero = false;
  if (const auto point = digits.find('.'); point != std::string::npos) {
    // At zero decimals the point goes too. The min leaves a size with fewer decimals than allowed
    // as it is.
    const auto keep =
        szDecimals == 0 ? point : std::min(digits.size(), point + 1 + static_cast<std::size_t>(szDecimals));
    for (std::size_t i = keep; i < digits.size(); ++i) droppedNonZero = droppedNonZero || digits[i] != '0';
    digits.resize(keep);
  }
  // Down means toward minus infinity: a negative size that lost digits grows by one lot in magnitude.
  if (size < 0 && droppedNonZero) {
    if (digits.find('.') == std::string::npos && szDecimals > 0)
      digits += '.' + std::string(static_cast<std::size_t>(szDecimals), '0');
    // At two decimals -1.234 was cut to "1.23"; it becomes "1.24" here and is returned as -1.24.
    addOneInTheLastPlace(digits);
  }
  const double cut = platform::readDouble(digits, std::chars_format::fixed).value_or(0);
  return size < 0 ? -cut : cut;
}

double marketPrice(double mid, bool isBuy, const Asset& asset, double slippage) {
  // A mid of 2000 with slippage 0.05 gives 2100 for a buy and 1900 for a sell. Slippage of 1 or
  // more on a sell leaves nothing above 0, so roundPrice returns 0.
  return roundPrice(isBuy ? mid * (1 + slippage) : mid * (1 - slippage), asset.szDecimals);
}

std::optional<FarLimit> farLimit(bool isBuy, double limit, double mark) {
  if (!(mark > 0) || !(limit > 0) || !std::isfinite(mark) || !std::isfinite(limit)) return std::nullopt;
  // The comparison is strict, so a limit of 110 against a mark of 100 is not reported.
  if (!(std::fabs(limit - mark) > farLimitShare * mark)) return std::nullopt;
  const bool above = limit > mark;
  // A buy at 130 with the mark at 100 yields a share of 0.3, above, filling at once; a sell at 130
  // would wait.
  return FarLimit{std::fabs(limit - mark) / mark, above, isBuy == above};
}

std::string farLimitSentence(const FarLimit& far, const std::string& percent, const std::string& mark) {
  return "The limit is " + percent + "% " + (far.above ? "above" : "below") + " the mark of $" + mark + ": " +
         (far.fillsAtOnce ? "it fills at once near the mark, not at the limit."
                          : "the order waits there and may never fill.");
}

namespace {

MsgPack assetNumber(std::int64_t id) {
  // Checked before the cast, which would turn -1 into a huge unsigned id.
  if (id < 0) throw WalletError::blocked("This market can't be traded. Nothing was signed.");
  return MsgPack::integer(static_cast<std::uint64_t>(id));
}

// A protection closes what the order opened, so its side is reversed, it is reduce-only and it has
// the same size. Its price lies 10% past the trigger on the worse side, leaving room to fill once
// triggered: a long's stop at 100 sells with a price of 90.
MsgPack protectionWire(const Order& order, double trigger, const char* tpsl) {
  const int decimals = order.asset.szDecimals;
  return MsgPack::map({
      {"a", assetNumber(order.asset.id)},
      {"b", MsgPack::boolean(!order.isBuy)},
      {"p", MsgPack::string(priceWire(order.isBuy ? trigger * 0.9 : trigger * 1.1, decimals))},
      {"s", MsgPack::string(sizeWire(order.size, decimals))},
      {"r", MsgPack::boolean(true)},
      {"t",
       MsgPack::map(
           {{"trigger", MsgPack::map({
                            {"isMarket", MsgPack::boolean(true)},
                            {"triggerPx", MsgPack::string(priceWire(trigger, decimals))},
                            {"tpsl", MsgPack::string(tpsl)},
                        })}})},
  });
}

}  // namespace

MsgPack orderWire(const Order& order) {
  return MsgPack::map({
      {"a", assetNumber(order.asset.id)},
      {"b", MsgPack::boolean(order.isBuy)},
      {"p", MsgPack::string(priceWire(order.price, order.asset.szDecimals))},
      {"s", MsgPack::string(sizeWire(order.size, order.asset.szDecimals))},
      {"r", MsgPack::boolean(order.reduceOnly)},
      {"t",
       MsgPack::map({{"limit", MsgPack::map({{"tif", MsgPack::string(std::string(wireText(order.tif)))}})}})},
  });
}

MsgPack orderAction(const Order& order) {
  MsgPack::Array orders{orderWire(order)};
  if (order.takeProfit) orders.push_back(protectionWire(order, *order.takeProfit, "tp"));
  if (order.stopLoss) orders.push_back(protectionWire(order, *order.stopLoss, "sl"));
  // Taken before `orders` is moved into the map below, after which its size can't be relied on. A
  // plain order has one entry and stays ungrouped.
  const bool grouped = orders.size() > 1;
  return MsgPack::map({
      {"type", MsgPack::string("order")},
      {"orders", MsgPack::array(std::move(orders))},
      {"grouping", MsgPack::string(grouped ? "normalTpsl" : "na")},
  });
}

MsgPack leverageAction(const Asset& asset, int leverage, bool cross) {
  if (leverage < 1) throw WalletError::blocked("Leverage must be at least 1x. Nothing was signed.");
  return MsgPack::map({
      {"type", MsgPack::string("updateLeverage")},
      {"asset", assetNumber(asset.id)},
      {"isCross", MsgPack::boolean(cross)},
      {"leverage", MsgPack::integer(static_cast<std::uint64_t>(leverage))},
  });
}

MsgPack cancelAction(std::int64_t assetID, std::int64_t oid) {
  if (oid < 0) throw WalletError::blocked("This order can't be cancelled. Nothing was signed.");
  return MsgPack::map({
      {"type", MsgPack::string("cancel")},
      {"cancels", MsgPack::array({MsgPack::map({{"a", assetNumber(assetID)},
                                                {"o", MsgPack::integer(static_cast<std::uint64_t>(oid))}})})},
  });
}

bool OrderResult::protectionFailed() const {
  for (const auto& p : protection) {
    if (p.error) return true;
  }
  return false;
}

std::string OrderResult::summary() const {
  // Display precision is coarser than wire's eight decimals: 0.12345678 shows as 0.123457, and
  // anything under half a millionth shows as 0.
  const auto six = [](double value) { return std::round(value * 1e6) / 1e6; };
  std::vector<std::string> parts;
  if (kind == Kind::filled) {
    parts.push_back("Filled " + wire(six(size)) + " at $" + wire(six(avgPrice)));
  } else {
    parts.push_back("Order placed");
  }
  std::string set;
  // Two passes put the protections that were set ahead of the failures, whatever their order in
  // the list: "Order placed. Take profit set. Stop loss not set: " and then the error.
  for (const auto& p : protection) {
    if (p.error) continue;
    set += (set.empty() ? "" : " and ") + p.kind;
  }
  if (!set.empty()) parts.push_back(set + " set");
  for (const auto& p : protection) {
    if (p.error) parts.push_back(p.kind + " not set: " + *p.error);
  }
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : ". ") + part;
  return out;
}

}  // namespace brisel::wallet::Hyperliquid
