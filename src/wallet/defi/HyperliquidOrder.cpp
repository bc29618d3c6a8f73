#include "wallet/defi/HyperliquidOrder.h"

#include "wallet/WalletError.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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
  for (const TimeInForce tif : {TimeInForce::gtc, TimeInForce::ioc, TimeInForce::alo}) {
    if (wireText(tif) == text) return tif;
  }
  return std::nullopt;
}

std::string wire(double value) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.8f", value);
  std::string text(buffer);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text == "-0") return "0";
  return text;
}

double roundPrice(double price, int szDecimals) {
  if (!(price > 0)) return 0;
  if (price >= 100000) return std::round(price);
  double cut = price;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.5g", price);
  char* end = nullptr;
  const double read = std::strtod(buffer, &end);
  if (end != buffer && *end == '\0') cut = read;
  const double scale = std::pow(10.0, std::max(6 - szDecimals, 0));
  return std::round(cut * scale) / scale;
}

double roundSize(double size, int szDecimals) {
  if (!std::isfinite(size) || szDecimals < 0 || szDecimals > 30) {
    const double scale = std::pow(10.0, szDecimals);
    return std::floor(size * scale) / scale;
  }
  // Cut the size's decimal digits (the shortest text that reads back as the same double) rather than
  // the binary value times a power of ten: 0.29 is 0.28999999999999998 in binary, so 0.29 * 100
  // floors to 28.
  char buffer[512];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(size), std::chars_format::fixed);
  if (written.ec != std::errc()) return size;
  std::string digits(buffer, written.ptr);
  bool droppedNonZero = false;
  if (const auto point = digits.find('.'); point != std::string::npos) {
    const auto keep =
        szDecimals == 0 ? point : std::min(digits.size(), point + 1 + static_cast<std::size_t>(szDecimals));
    for (std::size_t i = keep; i < digits.size(); ++i) droppedNonZero = droppedNonZero || digits[i] != '0';
    digits.resize(keep);
  }
  // Down means toward minus infinity: a negative size that lost digits grows by one lot in magnitude.
  if (size < 0 && droppedNonZero) {
    if (digits.find('.') == std::string::npos && szDecimals > 0)
      digits += '.' + std::string(static_cast<std::size_t>(szDecimals), '0');
    std::size_t i = digits.size();
    for (; i-- > 0;) {
      if (digits[i] == '.') continue;
      if (digits[i] != '9') {
        ++digits[i];
        break;
      }
      digits[i] = '0';
    }
    if (i == std::string::npos) digits.insert(digits.begin(), '1');
  }
  double cut = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), cut);
  return size < 0 ? -cut : cut;
}

double marketPrice(double mid, bool isBuy, const Asset& asset, double slippage) {
  return roundPrice(isBuy ? mid * (1 + slippage) : mid * (1 - slippage), asset.szDecimals);
}

namespace {

MsgPack assetNumber(std::int64_t id) {
  if (id < 0) throw WalletError::blocked("This market can't be traded. Nothing was signed.");
  return MsgPack::integer(static_cast<std::uint64_t>(id));
}

MsgPack protectionWire(const Order& order, double trigger, const char* tpsl) {
  const double limit = roundPrice(order.isBuy ? trigger * 0.9 : trigger * 1.1, order.asset.szDecimals);
  return MsgPack::map({
      {"a", assetNumber(order.asset.id)},
      {"b", MsgPack::boolean(!order.isBuy)},
      {"p", MsgPack::string(wire(limit))},
      {"s", MsgPack::string(wire(order.size))},
      {"r", MsgPack::boolean(true)},
      {"t",
       MsgPack::map(
           {{"trigger", MsgPack::map({
                            {"isMarket", MsgPack::boolean(true)},
                            {"triggerPx", MsgPack::string(wire(roundPrice(trigger, order.asset.szDecimals)))},
                            {"tpsl", MsgPack::string(tpsl)},
                        })}})},
  });
}

}  // namespace

MsgPack orderWire(const Order& order) {
  return MsgPack::map({
      {"a", assetNumber(order.asset.id)},
      {"b", MsgPack::boolean(order.isBuy)},
      {"p", MsgPack::string(wire(order.price))},
      {"s", MsgPack::string(wire(order.size))},
      {"r", MsgPack::boolean(order.reduceOnly)},
      {"t",
       MsgPack::map({{"limit", MsgPack::map({{"tif", MsgPack::string(std::string(wireText(order.tif)))}})}})},
  });
}

MsgPack orderAction(const Order& order) {
  MsgPack::Array orders{orderWire(order)};
  if (order.takeProfit) orders.push_back(protectionWire(order, *order.takeProfit, "tp"));
  if (order.stopLoss) orders.push_back(protectionWire(order, *order.stopLoss, "sl"));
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
  const auto six = [](double value) { return std::round(value * 1e6) / 1e6; };
  std::vector<std::string> parts;
  if (kind == Kind::filled) {
    parts.push_back("Filled " + wire(six(size)) + " at $" + wire(six(avgPrice)));
  } else {
    parts.push_back("Order placed");
  }
  std::string set;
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
