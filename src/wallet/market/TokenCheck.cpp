/*
 * Turns a token object into a TokenCheck, words that record as a refusal, warnings and tags, and
 * stores it as JSON. Reading is lenient: a field that is missing or of the wrong type leaves the
 * cautious default, so the token counts as unverified and its authorities as live. The judgements
 * use the stored fields, the two liquidity limits and, for age, the time passed in, so a record
 * restored by from_json can be judged like a fresh one. The creation time behind the age comes
 * from rfc3339Date.
 */
#include "wallet/market/TokenCheck.h"

#include <cmath>
#include <ctime>

namespace brisel::wallet {

namespace {

const JSON* objectAt(const JSON& value, std::string_view key) {
  const auto* found = member(value, key);
  return found && found->is_object() ? found : nullptr;
}
// Only the JSON boolean true counts; a null pointer, the text "true" and the number 1 all give
// false.
bool isTrue(const JSON* value) { return value && value->is_boolean() && value->get<bool>(); }

// Halves away from zero: 50.5 gives 51.
std::string whole(double percent) { return std::to_string(static_cast<long long>(std::round(percent))); }

}  // namespace

TokenCheck TokenCheck::read(const JSON& token, double liquidity) {
  TokenCheck check;
  check.liquidity = liquidity;
  check.verified = isTrue(member(token, "isVerified"));
  if (!check.verified) {
    // A second way to be verified, looked at only when isVerified is not true.
    if (const auto* tags = member(token, "tags"); tags && tags->is_array()) {
      for (const auto& tag : *tags) {
        if (tag.is_string() && tag.get_ref<const std::string&>() == "verified") check.verified = true;
      }
    }
  }
  const auto* audit = objectAt(token, "audit");
  // No proof counts as a live authority: without an audit, or with any value but true, the flag
  // stays true.
  check.mintAuthority = !(audit && isTrue(member(*audit, "mintAuthorityDisabled")));
  check.freezeAuthority = !(audit && isTrue(member(*audit, "freezeAuthorityDisabled")));
  if (const auto* top = audit ? member(*audit, "topHoldersPercentage") : nullptr; top && top->is_number()) {
    check.topHolders = top->get<double>();
  }
  // Points into token, so no text is copied. The first pool's date wins over the token's own.
  const JSON* stamp = nullptr;
  if (const auto* pool = objectAt(token, "firstPool")) {
    if (const auto* at = member(*pool, "createdAt"); at && at->is_string()) stamp = at;
  }
  if (!stamp) {
    if (const auto* at = member(token, "createdAt"); at && at->is_string()) stamp = at;
  }
  // Read with its offset and fraction: dropping them puts a token's age off by up to 14 hours.
  if (stamp) check.created = rfc3339Date(stamp->get_ref<const std::string&>());
  return check;
}

// Liquidity is tested first and binds verified tokens too: 4999 is refused, 5000 passes. A live
// freeze authority stops only unverified tokens. Mint authority, top holders and age never refuse;
// they appear only in warnings and tags.
std::optional<std::string> TokenCheck::refusal(const CompactUSD& usd) const {
  if (liquidity < minLiquidity) {
    return "Only " + usd(liquidity) + " of liquidity, under Brisel's $5K minimum, so Brisel won't buy it.";
  }
  if (verified) return std::nullopt;
  if (freezeAuthority)
    return "Its creator can freeze holders' tokens so they can't be sold, so Brisel won't buy it.";
  return std::nullopt;
}

std::vector<std::string> TokenCheck::warnings(const CompactUSD& usd, platform::Date now) const {
  std::vector<std::string> out;
  if (!verified) out.emplace_back("Not on Jupiter's verified list. Anyone can make a token with any name.");
  if (freezeAuthority) out.emplace_back("Its creator can freeze holders' tokens.");
  if (mintAuthority) out.emplace_back("Its creator can still mint more of it.");
  if (liquidity < thinLiquidity)
    out.push_back("Only " + usd(liquidity) + " of liquidity: trades move its price a lot.");
  // Tested before rounding, so 49.6 gives no warning although it would round to 50.
  if (topHolders && *topHolders >= 50)
    out.push_back("The top holders own " + whole(*topHolders) + "% of it.");
  if (created) {
    const double days = now.secondsSince(*created) / 86400;
    // A creation time later than now gives negative days and lands here too.
    if (days < 1) {
      out.emplace_back("Less than a day old.");
    } else if (days < 7) {
      out.push_back("Only " + std::to_string(static_cast<int>(days)) + " days old.");
    }
  }
  return out;
}

std::vector<TokenCheck::Tag> TokenCheck::tags(platform::Date now) const {
  std::vector<Tag> out;
  if (!verified) out.push_back({"Unverified", true});
  // Red only where refusal would act on it; a verified token that can be frozen stays amber.
  if (freezeAuthority) out.push_back({"Freeze on", !verified});
  if (mintAuthority) out.push_back({"Mint on", false});
  // Red under 5000, amber from there to just under 50000.
  if (liquidity < thinLiquidity) out.push_back({"Low liquidity", liquidity < minLiquidity});
  if (topHolders && *topHolders >= 50) out.push_back({"Top holders " + whole(*topHolders) + "%", false});
  if (created && now.secondsSince(*created) / 86400 < 7) out.push_back({"New", false});
  return out;
}

std::optional<platform::Date> rfc3339Date(std::string_view s) {
  // Gives none when the range runs past the end or holds a non-digit, so short text needs no
  // length check of its own.
  const auto digits = [&](std::size_t at, std::size_t count) -> std::optional<int> {
    if (at + count > s.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (s[i] < '0' || s[i] > '9') return std::nullopt;
      value = value * 10 + (s[i] - '0');
    }
    return value;
  };
  const auto is = [&](std::size_t at, char c) { return at < s.size() && s[at] == c; };
  const auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2), hour = digits(11, 2),
             minute = digits(14, 2), second = digits(17, 2);
  if (!year || !month || !day || !hour || !minute || !second || !is(4, '-') || !is(7, '-') ||
      !(is(10, 'T') || is(10, 't')) || !is(13, ':') || !is(16, ':')) {
    return std::nullopt;
  }
  // Second 60 is let through for leap seconds; timegm carries it into the next minute.
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60) {
    return std::nullopt;
  }
  std::size_t at = 19;
  double fraction = 0;
  if (is(at, '.')) {
    ++at;
    double scale = 0.1;
    const std::size_t first = at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
      // Nine digits count; further ones add nothing but are still stepped over, so that the zone
      // is found behind them.
      if (at - first < 9) fraction += (s[at] - '0') * scale;
      scale /= 10;
      ++at;
    }
    if (at == first) return std::nullopt;
  }
  int offset = 0;
  if (is(at, 'Z') || is(at, 'z')) {
    ++at;
  } else if (is(at, '+') || is(at, '-')) {
    const auto oh = digits(at + 1, 2), om = digits(at + 4, 2);
    if (!oh || !om || !is(at + 3, ':') || *oh > 23 || *om > 59) return std::nullopt;
    // "+02:00" gives 7200, which is subtracted below: 12:34:56+02:00 is 10:34:56 UTC.
    offset = (is(at, '-') ? -1 : 1) * (*oh * 3600 + *om * 60);
    at += 6;
  } else {
    return std::nullopt;
  }
  if (at != s.size()) return std::nullopt;
  std::tm parts{};
  parts.tm_year = *year - 1900;
  parts.tm_mon = *month - 1;
  parts.tm_mday = *day;
  parts.tm_hour = *hour;
  parts.tm_min = *minute;
  parts.tm_sec = *second;
  // Reads the fields as UTC; mktime would apply the machine's own time zone.
  const std::time_t utc = timegm(&parts);
  return platform::Date::fromUnix(static_cast<double>(utc) - offset + fraction);
}

void to_json(nlohmann::json& j, const TokenCheck& c) {
  j = nlohmann::json{
      {"verified", c.verified}, {"mintAuthority", c.mintAuthority}, {"freezeAuthority", c.freezeAuthority}};
  // An empty optional is left out instead of written as null, which is what from_json tests for.
  if (c.topHolders) j["topHolders"] = *c.topHolders;
  if (c.created) j["created"] = c.created->secondsSinceReferenceDate;
  j["liquidity"] = c.liquidity;
}

void from_json(const nlohmann::json& j, TokenCheck& c) {
  c.verified = j.at("verified").get<bool>();
  c.mintAuthority = j.at("mintAuthority").get<bool>();
  c.freezeAuthority = j.at("freezeAuthority").get<bool>();
  // Assigned in both cases, so a value already in c does not survive when the key is absent. The
  // keys read with at alone are required and throw when missing.
  c.topHolders =
      j.contains("topHolders") ? std::optional<double>(j.at("topHolders").get<double>()) : std::nullopt;
  c.created = j.contains("created")
                  ? std::optional<platform::Date>(platform::Date{j.at("created").get<double>()})
                  : std::nullopt;
  c.liquidity = j.at("liquidity").get<double>();
}

}  // namespace brisel::wallet
