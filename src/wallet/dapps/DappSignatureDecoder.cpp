// Messages and typed data a page asks the wallet to sign, as the review shows them. Nothing here
// throws: what cannot be read gets a plainer form and a warning.

#include "core/text/Graphemes.h"
#include "core/text/TextPattern.h"
#include "platform/DecimalText.h"
#include "platform/Hex.h"
#include "wallet/Bytes.h"
#include "wallet/dapps/DappDecoder.h"

#include "wallet/dapps/DappCalls.h"
#include "wallet/dapps/DappLists.h"

#include <unicode/datefmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <cstdio>
#include <memory>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace brisel::wallet::DappDecoder {

namespace {

constexpr std::size_t kMessageCharacters = 420;
constexpr std::size_t kMessageHexBytes = 64;
constexpr std::string_view kEllipsis = "\u2026";
constexpr std::string_view kSignInSentence = " wants you to sign in with your Ethereum account:";

// The bytes as text when they are well-formed UTF-8, not empty, and hold no control or format
// character (general categories Cc and Cf) other than tab, line feed and carriage return: a
// zero-width character can hide what a text really says.
std::optional<std::string> readableText(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    return std::nullopt;
  }
  const auto* s = bytes.data();
  const auto length = static_cast<int32_t>(bytes.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c < 0) return std::nullopt;
    if (c == '\t' || c == '\n' || c == '\r') continue;
    const auto type = static_cast<UCharCategory>(u_charType(c));
    if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR) return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The domain a sign-in text names before its fixed sentence: without a scheme, in lower case,
// without a port.
std::string signInDomain(std::string_view before) {
  if (const auto scheme = before.rfind("://"); scheme != std::string_view::npos) {
    before = before.substr(scheme + 3);
  }
  const std::string lower = core::text::lowercased(before);
  std::size_t start = 0;
  while (start < lower.size() && lower[start] == ':') ++start;
  const std::size_t end = lower.find(':', start);
  return lower.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// ---- typed data ----

constexpr std::size_t kGenericFields = 6;
constexpr std::size_t kFieldCharacters = 40;
constexpr std::size_t kAppNameCharacters = 40;
constexpr UInt128 kPermit2Unlimited = UInt128(1) << 100;
constexpr UInt128 kNeverAfter = 4'000'000'000;
// The most Permit2 entries listed one by one; the rest are summed up in a last row.
constexpr std::size_t kPermit2Entries = calls::kListedEntries;
// The most distinct tokens of one list looked up.
constexpr std::size_t kTokenLookups = 48;

// A JSON number as whole-number text (a floating-point value rounded to whole; integers exactly).
std::string numberText(const JSON& value) {
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  return platform::fixedDecimal(value.get<double>(), 0);
}

// A string as it is, a number as its whole-number text; none for anything else.
std::optional<std::string> stringOf(const JSON* value) {
  if (!value) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number()) return numberText(*value);
  return std::nullopt;
}

std::optional<std::optional<UInt128>> readNumber(const JSON* value) {
  if (!value || !(value->is_string() || value->is_number())) return std::nullopt;
  const std::string text = value->is_string() ? value->get<std::string>() : numberText(*value);
  if (text.starts_with("0x")) return std::optional<UInt128>(uint128FromQuantity(text));
  if (text.empty()) return std::optional<std::optional<UInt128>>(std::in_place, std::nullopt);
  return std::optional<std::optional<UInt128>>(decimalUInt128(text));
}

std::optional<std::optional<UInt128>> num(const JSON* value) { return readNumber(value); }

// Both levels of none as one.
std::optional<UInt128> flat(const std::optional<std::optional<UInt128>>& value) {
  return value ? *value : std::nullopt;
}

// Whether a time is a whole number of 2^64 - 1 or more, of any width (2^256 - 1 is the usual way to
// say "forever"): past any date, where the readers above give up at 128 bits.
bool pastEveryDate(const JSON* value) {
  if (!value || !(value->is_string() || value->is_number())) return false;
  const std::string text = value->is_string() ? value->get<std::string>() : numberText(*value);
  std::string_view digits = text;
  const bool hex = digits.starts_with("0x");
  if (hex) {
    digits.remove_prefix(2);
  } else if (digits.starts_with("+")) {
    digits.remove_prefix(1);
  }
  if (digits.empty()) return false;
  const auto isDigit = [hex](char c) {
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
  };
  if (!std::all_of(digits.begin(), digits.end(), isDigit)) return false;
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (hex) {
    return digits.size() > 16 ||
           (digits.size() == 16 && std::all_of(digits.begin(), digits.end(), [](char c) { return c == 'f' || c == 'F'; }));
  }
  constexpr std::string_view kFrom = "18446744073709551615";
  return digits.size() > kFrom.size() || (digits.size() == kFrom.size() && digits >= kFrom);
}

std::optional<std::string> deadline(const JSON* value) {
  if (pastEveryDate(value)) return std::string("Never");
  const auto seconds = flat(num(value));
  if (!seconds) return std::nullopt;
  if (*seconds > kNeverAfter) return std::string("Never");
  return dateText(static_cast<std::int64_t>(*seconds));
}

// A Permit2 allowance's expiration: 0 makes the contract store the time of the block the permit lands
// in, so the allowance can be spent in that block only.
std::optional<std::string> expiration(const JSON* value) {
  const auto seconds = flat(num(value));
  if (seconds && *seconds == 0) return std::string("As soon as it is used");
  return deadline(value);
}

std::optional<EVMAddress> addressOf(const JSON* value) {
  const auto text = stringOf(value);
  return text ? EVMAddress::parse(*text) : std::nullopt;
}

// An entry that is an object, or the objects of a list in order; nothing for anything else.
std::vector<const JSON*> objectsOf(const JSON* value) {
  std::vector<const JSON*> out;
  if (!value) return out;
  if (value->is_object()) {
    out.push_back(value);
  } else if (value->is_array()) {
    for (const JSON& element : *value) {
      if (element.is_object()) out.push_back(&element);
    }
  }
  return out;
}

// A generic field's value as the review shows it.
std::string fieldText(const JSON& value, const std::string& type) {
  if (value.is_array() || value.is_object()) return type;
  std::string text;
  if (value.is_string()) {
    text = value.get<std::string>();
  } else if (value.is_number()) {
    text = numberText(value);
  } else if (value.is_boolean()) {
    text = value.get<bool>() ? "true" : "false";
  }
  if (type == "address") return shortText(text);
  return core::graphemePrefix(text, kFieldCharacters);
}
// One entry of a Permit2 list, and whether its amount counts as unlimited.
struct Detail {
  const JSON* object;
  bool unlimited;
};

// The entries in the order a list that fits the review shows them: the unlimited ones first, each
// group in the document's order.
std::vector<Detail> unlimitedFirst(const std::vector<const JSON*>& objects,
                                   const std::function<bool(const JSON&)>& unlimited) {
  std::vector<Detail> out;
  for (const JSON* object : objects) out.push_back({object, unlimited(*object)});
  std::stable_partition(out.begin(), out.end(), [](const Detail& d) { return d.unlimited; });
  return out;
}

}  // namespace

DappIntent message(std::span<const std::uint8_t> bytes, std::string_view host) {
  DappIntent intent;
  intent.title = "Sign a message";
  const auto text = readableText(bytes);
  if (!text) {
    const std::size_t shown = std::min(bytes.size(), kMessageHexBytes);
    std::string hex = platform::hexEncode0x(bytes.first(shown));
    if (bytes.size() > kMessageHexBytes) hex += kEllipsis;
    intent.lines = {{"Message", hex}, {"Length", std::to_string(bytes.size()) + " bytes"}};
    intent.warnings.push_back(bytes.size() == 32
                                  ? "The site asks you to sign a raw 32-byte hash. Brisel can't show what it "
                                    "stands for. Only sign it if you trust the site completely."
                                  : "This message isn't readable text. Only sign it if you trust the site.");
    return intent;
  }

  std::string shown = *text;
  if (core::graphemeCount(shown) > kMessageCharacters) {
    shown = core::graphemePrefix(shown, kMessageCharacters);
    shown += kEllipsis;
  }
  intent.lines = {{"Message", shown}};

  if (const auto at = text->find(kSignInSentence); at != std::string::npos) {
    const std::string domain = signInDomain(std::string_view(*text).substr(0, at));
    intent.title = "Sign in to " + domain;
    // Exact: a subdomain of the page's host is another site.
    if (domain != core::text::lowercased(host)) {
      intent.warnings.push_back("This sign-in message is for " + domain + ", but the page asking is " +
                                std::string(host) + ". Phishing sites do this to steal a login.");
    }
  }
  return intent;
}

std::optional<std::optional<UInt128>> typedNumber(const JSON* value) { return readNumber(value); }

std::string dateText(std::int64_t seconds, std::string_view locale, std::string_view zone) {
  const icu::Locale where =
      locale.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(locale).c_str());
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, where));
  if (!format) return std::to_string(seconds);
  if (!zone.empty()) {
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(std::string(zone))));
  }
  icu::UnicodeString text;
  format->format(static_cast<UDate>(seconds) * 1000.0, text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

TypedDataKind typedDataKind(const EIP712& data) {
  const std::string& primary = data.primaryType;
  if (primary == "Permit" && member(data.message, "spender") && member(data.message, "value")) {
    return TypedDataKind::permit;
  }
  if (primary == "PermitSingle" || primary == "PermitBatch") return TypedDataKind::permit2Allowance;
  if (primary == "PermitTransferFrom" || primary == "PermitWitnessTransferFrom" ||
      primary == "PermitBatchTransferFrom" || primary == "PermitBatchWitnessTransferFrom") {
    return TypedDataKind::permit2Transfer;
  }
  if (primary == "OrderComponents") return TypedDataKind::order;
  return TypedDataKind::other;
}

DappIntent typedData(const EIP712& data, const Chain& chain, const EVMClient& client, std::stop_token stop) {
  DappIntent intent;
  const JSON& message = data.message;
  const auto name = stringOf(member(data.domain, "name"));
  const auto contract = addressOf(member(data.domain, "verifyingContract"));
  const auto spender = addressOf(member(message, "spender"));
  const std::string spenderRow = spender ? shortAddress(*spender) : "Unknown";
  const std::string spenderName = spender ? shortAddress(*spender) : "the spender";
  // Each token is looked up once per document, however many entries name it.
  std::unordered_map<EVMAddress, std::optional<DappToken>> looked;
  const auto lookUp = [&](const std::optional<EVMAddress>& address) -> std::optional<DappToken> {
    if (!address) return std::nullopt;
    if (const auto found = looked.find(*address); found != looked.end()) return found->second;
    return looked.emplace(*address, token(*address, chain, client, stop)).first->second;
  };
  // The tokens of a list are looked up side by side, before its rows are written in their order; past
  // kTokenLookups of them a token reads as one that didn't answer.
  const auto lookUpAll = [&](const std::vector<Detail>& details) {
    std::vector<EVMAddress> addresses;
    for (const Detail& detail : details) {
      const auto address = addressOf(member(*detail.object, "token"));
      if (!address || std::find(addresses.begin(), addresses.end(), *address) != addresses.end()) continue;
      if (addresses.size() == kTokenLookups) {
        looked.emplace(*address, std::nullopt);
        continue;
      }
      addresses.push_back(*address);
    }
    const auto found = tokens(addresses, chain, client, stop);
    for (std::size_t i = 0; i < addresses.size(); ++i) looked.emplace(addresses[i], found[i]);
  };
  // A Permit2 list's entries, each a row labelled `label` with its amount (its tokens looked up
  // first): "Unlimited" and the token where `namesUnlimited`, else the allowance text.
  const auto listEntries = [&](const std::vector<Detail>& details, const std::string& label,
                               bool namesUnlimited) {
    lookUpAll(details);
    std::vector<lists::Entry> entries;
    for (const Detail& detail : details) {
      const auto address = addressOf(member(*detail.object, "token"));
      const auto found = lookUp(address);
      const auto amount = flat(num(member(*detail.object, "amount")));
      const std::string shown = found ? found->label() : address ? shortAddress(*address) : std::string();
      lists::Entry entry;
      entry.name = shown.empty() ? std::string("a token without an address") : shown;
      const std::string value =
          detail.unlimited && namesUnlimited ? "Unlimited " + shown : allowanceText(amount, found).first;
      entry.rows.push_back({label, value});
      if (detail.unlimited) {
        entry.size.kind = lists::Size::Kind::unlimited;
        entry.amount = "Unlimited " + entry.name;
      } else {
        entry.size = {lists::Size::Kind::amount, *amount, found, 0};
        entry.amount = value;
      }
      entries.push_back(std::move(entry));
    }
    return entries;
  };

  const TypedDataKind kind = typedDataKind(data);
  switch (kind) {
    case TypedDataKind::permit: {
      const auto amount = flat(num(member(message, "value")));
      const auto found = lookUp(contract);
      const auto [text, unlimited] = allowanceText(amount, found);
      intent.title = unlimited ? "Permit unlimited " + (found ? found->symbol : std::string("tokens"))
                               : "Permit " + text;
      intent.lines.push_back({"Token", found      ? found->label()
                                       : contract ? shortAddress(*contract)
                                                  : std::string("Unknown")});
      intent.lines.push_back({"Spender", spenderRow});
      intent.lines.push_back({"Allowance", text});
      if (const auto until = deadline(member(message, "deadline")))
        intent.lines.push_back({"Valid until", *until});
      intent.warnings.push_back(
          unlimited
              ? "This signature is an unlimited token approval: " + spenderName + " could move all of your " +
                    (found ? found->label() : std::string("token")) + " without another prompt."
              : "This signature lets " + spenderName + " move up to " + text + " without another prompt.");
      break;
    }
    case TypedDataKind::permit2Allowance: {
      // Every detail is listed, the unlimited ones first; a list longer than the review shows keeps
      // the details that grant the most among its rows and sums up the rest.
      const std::vector<Detail> details =
          unlimitedFirst(objectsOf(member(message, "details")), [](const JSON& detail) {
            const auto amount = flat(num(member(detail, "amount")));
            return !amount || *amount >= kPermit2Unlimited;
          });
      std::vector<lists::Entry> entries = listEntries(details, "Allowance", true);
      for (std::size_t i = 0; i < details.size(); ++i) {
        if (const auto expires = expiration(member(*details[i].object, "expiration")))
          entries[i].rows.push_back({"Expires", *expires});
      }
      intent.lines.push_back({"Spender", spenderRow});
      const auto arranged = lists::arrange(entries, "Allowance", chain, client, stop, kPermit2Entries);
      intent.lines.insert(intent.lines.end(), arranged.rows.begin(), arranged.rows.end());
      intent.title =
          entries.size() == 1 ? "Permit2: " + entries.front().rows.front()[1] : "Permit2 token approval";
      const bool anyUnlimited =
          std::any_of(details.begin(), details.end(), [](const Detail& detail) { return detail.unlimited; });
      intent.warnings.push_back(anyUnlimited
                                    ? "Unlimited Permit2 approval: " + spenderName +
                                          " could move these tokens without another prompt until it expires."
                                    : "This signature lets " + spenderName +
                                          " move the amounts above without another prompt.");
      break;
    }
    case TypedDataKind::permit2Transfer: {
      const std::vector<Detail> permitted =
          unlimitedFirst(objectsOf(member(message, "permitted")), [](const JSON& entry) {
            return allowanceText(flat(num(member(entry, "amount"))), std::nullopt).second;
          });
      const std::vector<lists::Entry> entries = listEntries(permitted, "Up to", false);
      intent.title = "Permit2 transfer";
      intent.lines.push_back({"Spender", spenderRow});
      const auto arranged = lists::arrange(entries, "Up to", chain, client, stop, kPermit2Entries);
      intent.lines.insert(intent.lines.end(), arranged.rows.begin(), arranged.rows.end());
      if (const auto until = deadline(member(message, "deadline")))
        intent.lines.push_back({"Valid until", *until});
      intent.warnings.push_back("This signature lets " + spenderName +
                                " take the tokens above from this wallet once.");
      break;
    }
    case TypedDataKind::order:
      intent.title = "Marketplace listing (Seaport)";
      intent.lines.push_back({"Marketplace", name ? *name : std::string("Seaport")});
      intent.warnings.push_back(
          "This signs a marketplace order. Check exactly what you're selling and for how much on the site: "
          "Brisel doesn't decode orders.");
      break;
    case TypedDataKind::other: {
      intent.title = name ? "Sign for " + *name : std::string("Sign typed data");
      intent.lines.push_back({"Type", data.primaryType});
      if (const auto fields = data.types.find(data.primaryType); fields != data.types.end()) {
        for (std::size_t i = 0; i < fields->second.size() && i < kGenericFields; ++i) {
          const EIP712::Field& field = fields->second[i];
          if (const JSON* value = member(message, field.name)) {
            intent.lines.push_back({field.name, fieldText(*value, field.type)});
          }
        }
      }
      break;
    }
  }

  if (name && kind != TypedDataKind::order) {
    intent.lines.push_back({"App", core::graphemePrefix(*name, kAppNameCharacters)});
  }
  if (contract) intent.lines.push_back({"Contract", shortAddress(*contract)});
  return intent;
}

}  // namespace brisel::wallet::DappDecoder
