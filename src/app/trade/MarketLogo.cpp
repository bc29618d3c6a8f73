/*
 * Turns a market name or a known picture address into ordered picture addresses, a built-in tile
 * or a letter. The name rules decode UTF-8 to code points, filter them by Unicode category, may
 * strip a leading "k" and encode the rest back. The address rules append paths to the configured
 * origins and pass the result through the URL parser, so text that does not parse is left out.
 * Apart from the constant tile table nothing is kept between calls, so their order does not
 * matter.
 */
#include "app/trade/MarketLogo.h"

#include "platform/Url.h"
#include "platform/UserDefaults.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace brisel::app {

namespace {

using Points = std::u32string;

// One element per character, even for those that take two UTF-16 units, so the length limits
// further down count characters rather than bytes. ICU turns malformed UTF-8 into U+FFFD, which is
// neither a letter nor a number.
Points points(std::string_view text) {
  const icu::UnicodeString u =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  Points out;
  for (int32_t i = 0; i < u.length();) {
    const UChar32 c = u.char32At(i);
    out.push_back(static_cast<char32_t>(c));
    // Two units for a surrogate pair, otherwise one. A fixed step of one would land on the pair's
    // second half, where char32At gives the same character again.
    i += U16_LENGTH(c);
  }
  return out;
}

std::string utf8(const Points& text) {
  icu::UnicodeString u;
  for (char32_t c : text) u.append(static_cast<UChar32>(c));
  std::string out;
  u.toUTF8String(out);
  return out;
}

bool isLetterOrNumber(char32_t c) {
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}
bool isLetter(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_L_MASK) != 0; }
// The Uppercase property also covers some non-letters, such as the Roman numeral U+2167, so the
// letter test has to narrow it.
bool isUpperLetter(char32_t c) { return isLetter(c) && u_isUUppercase(static_cast<UChar32>(c)); }
bool isNumber(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0; }

// The first piece of `name` split at spaces, empty pieces dropped.
std::string_view firstWord(std::string_view name) {
  // Only the ASCII space separates; a tab stays inside the word. For "  Apple Inc" start is 2 and
  // end is 7, which gives "Apple". The result points into the caller's text and owns nothing.
  const std::size_t start = name.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  const std::size_t end = name.find(' ', start);
  return name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

Points lettersAndNumbers(std::string_view text) {
  Points out;
  for (char32_t c : points(text))
    if (isLetterOrNumber(c)) out.push_back(c);
  return out;
}

// Drops the thousand-unit "k" of a perp ticker: at least 3 characters, a lower-case "k" first, and
// every following character one that `follows` accepts.
template <class Follows>
Points withoutThousandPrefix(Points text, Follows follows) {
  // The size test comes first, so front() is never reached on an empty text. 'kX' has two
  // characters and keeps its "k".
  if (text.size() >= 3 && text.front() == U'k' && std::all_of(text.begin() + 1, text.end(), follows))
    text.erase(text.begin());
  return text;
}

std::string lower(const std::string& text) {
  std::string out;
  // The root locale makes the mapping independent of the user's language; Turkish rules would turn
  // "I" into a dotless i and change the ticker in the address.
  icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}
std::string upper(const std::string& text) {
  std::string out;
  icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

// `text` when it parses as an absolute http(s) address.
std::optional<std::string> parsed(const std::string& text) {
  const auto url = platform::Url::tryParse(text);
  if (!url || !url->isHttp()) return std::nullopt;
  return url->string();
}

// A decoded content path written back into a path: the bytes a path may hold stay, every other
// (a "?" or "#" that would start another part, "%", spaces, bytes past ASCII) is written %XX, so the
// gateway is asked for the same content and nothing of it moves into a query.
std::string pathEncoded(std::string_view text) {
  // "/" is kept so the content path keeps its segments. "%" is missing on purpose: the text is
  // already decoded, so a literal percent has to become %25.
  static constexpr std::string_view kept = "-._~!$&'()*+,;=:@/";
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        kept.find(static_cast<char>(c)) != std::string_view::npos) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      // High four bits, then low four: a space is 0x20 and becomes %20. Because c is unsigned,
      // bytes past ASCII also give an index from 0 to 15.
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    }
  }
  return out;
}

// Paths are joined with a leading "/" of their own, so every trailing one is cut here. A text of
// slashes alone becomes empty and so turns its service off.
std::string origin(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

constexpr std::array<std::uint8_t, 3> gold{184, 144, 47};
constexpr std::array<std::uint8_t, 3> grey{138, 143, 152};
constexpr std::array<std::uint8_t, 3> copper{184, 107, 60};
constexpr std::array<std::uint8_t, 3> oil{43, 43, 43};
constexpr std::array<std::uint8_t, 3> blue{47, 111, 219};
constexpr std::array<std::uint8_t, 3> green{78, 138, 46};
constexpr std::array<std::uint8_t, 3> uranium{60, 141, 90};
constexpr std::array<std::uint8_t, 3> red{197, 48, 48};  // the theme's red

MarketLogo::Asset symbolRow(const char* symbol, std::array<std::uint8_t, 3> tint) {
  return {std::nullopt, symbol, tint};
}
MarketLogo::Asset flagRow(const char* flag, std::array<std::uint8_t, 3> tint) { return {flag, "", tint}; }

}  // namespace

LogoOrigins LogoOrigins::defaults() {
  // These values do not pass through origin(), so they have to be written without a trailing "/".
  return {.coinIcons = "https://assets.coincap.io",
          .stockLogos = "https://financialmodelingprep.com",
          .ipfsGateway = "https://ipfs.io",
          .ipfsGateway2 = "https://dweb.link",
          .imageProxy = "https://wsrv.nl"};
}

LogoOrigins LogoOrigins::fromSettings(const platform::UserDefaults& settings) {
  LogoOrigins out = defaults();
  const auto read = [&settings](std::string_view key, std::string& value) {
    // Writes only when the key holds text, which is why the result starts out as the defaults.
    if (const auto text = settings.string(key)) value = origin(*text);
  };
  read(coinIconsKey, out.coinIcons);
  read(stockLogosKey, out.stockLogos);
  read(ipfsGatewayKey, out.ipfsGateway);
  read(ipfsGateway2Key, out.ipfsGateway2);
  read(imageProxyKey, out.imageProxy);
  return out;
}

std::string MarketLogo::symbol(std::string_view name) {
  std::string_view word = firstWord(name);
  // The search stays within the first word, so a colon later in the name has no effect. A word
  // that ends in ":" leaves an empty view and so an empty symbol.
  if (const std::size_t colon = word.rfind(':'); colon != std::string_view::npos)
    word = word.substr(colon + 1);
  // Punctuation goes before the prefix is tested, so 'k-PEPE' also ends up as 'PEPE'.
  return utf8(withoutThousandPrefix(lettersAndNumbers(word),
                                    [](char32_t c) { return isUpperLetter(c) || isNumber(c); }));
}

std::optional<std::string> MarketLogo::coinIcon(std::string_view name, const LogoOrigins& origins) {
  // Nothing is cut at ":" here, unlike in symbol(): 'xyz:GOLD' loses just the colon and is looked
  // up as "xyzgold".
  const Points ticker = withoutThousandPrefix(lettersAndNumbers(firstWord(name)), isUpperLetter);
  // Counted after the "k" is gone: 'kAB' has 2 characters left and passes, while 'A' gives none.
  if (ticker.size() < 2 || ticker.size() > 10 || origins.coinIcons.empty()) return std::nullopt;
  return parsed(origins.coinIcons + "/assets/icons/" + lower(utf8(ticker)) + "@2x.png");
}

std::vector<std::string> MarketLogo::iconCandidates(std::string_view name, const LogoOrigins& origins) {
  const auto coin = coinIcon(name, origins);
  if (!coin) return {};
  std::vector<std::string> out{*coin};
  // Built from the name again and not from the coin ticker, so a leading "k" stays: 'kPEPE' asks
  // for the coin "pepe" but for the stock "KPEPE".
  const std::string ticker = upper(utf8(lettersAndNumbers(firstWord(name))));
  if (!origins.stockLogos.empty())
    if (auto stock = parsed(origins.stockLogos + "/image-stock/" + ticker + ".png"))
      out.push_back(std::move(*stock));
  return out;
}

// Stricter than pathEncoded because the result is one value inside the proxy's query: an "&" or
// "#" left as it is would end that value early. "a/b" becomes "a%2Fb".
std::string MarketLogo::proxyEncoded(std::string_view address) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  // A starting size, not a limit: an escaped byte takes three, and the string grows when needed.
  out.reserve(address.size() * 2);
  for (unsigned char c : address) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    }
  }
  return out;
}

std::vector<std::string> MarketLogo::withFallbacks(std::string_view address, const LogoOrigins& origins) {
  const auto url = platform::Url::tryParse(address);
  if (!url || !url->isHttp()) return {};
  std::vector<std::string> base;
  // Decoded before the search so that an escaped spelling of the marker is found too; pathEncoded
  // then escapes the content again.
  const std::string path = platform::percentDecoded(url->path());
  if (const std::size_t at = path.find("/ipfs/"); at != std::string::npos) {
    // 6 is the length of "/ipfs/": the path "/ipfs/abc/1.png" leaves "abc/1.png".
    const std::string content = pathEncoded(std::string_view(path).substr(at + 6));
    for (const std::string* gateway : {&origins.ipfsGateway, &origins.ipfsGateway2}) {
      if (gateway->empty()) continue;
      if (auto direct = parsed(*gateway + "/ipfs/" + content)) base.push_back(std::move(*direct));
    }
  }
  // Added whatever the origins are, so a parsed address gives at least one candidate. Coming last,
  // it is the fallback behind the gateways.
  base.push_back(url->string());
  std::vector<std::string> out;
  for (const std::string& each : base) {
    // The proxied twin goes directly before its own address. With both gateways and the proxy set,
    // an IPFS address gives 3 base entries and up to 6 candidates; a plain one gives up to 2.
    if (!origins.imageProxy.empty()) {
      if (auto proxied =
              parsed(origins.imageProxy + "/?url=" + proxyEncoded(each) + "&w=96&h=96&fit=cover&output=png"))
        out.push_back(std::move(*proxied));
    }
    out.push_back(each);
  }
  return out;
}

// Built on the first call, once even with concurrent callers, and the reference stays valid
// afterwards. Keys have to be upper case, because asset() upper-cases the symbol and compares
// exactly.
const std::vector<MarketLogo::AssetRow>& MarketLogo::assetTable() {
  static const std::vector<AssetRow> rows{
      {"GOLD", symbolRow("circle.hexagongrid.fill", gold)},
      {"SILVER", symbolRow("circle.hexagongrid.fill", grey)},
      {"PLATINUM", symbolRow("circle.hexagongrid.fill", grey)},
      {"PALLADIUM", symbolRow("circle.hexagongrid.fill", grey)},
      {"ALUMINIUM", symbolRow("circle.hexagongrid.fill", grey)},
      {"COPPER", symbolRow("circle.hexagongrid.fill", copper)},
      {"CL", symbolRow("drop.fill", oil)},
      {"BRENTOIL", symbolRow("drop.fill", oil)},
      {"HO", symbolRow("drop.fill", oil)},
      {"NATGAS", symbolRow("flame.fill", blue)},
      {"TTF", symbolRow("flame.fill", blue)},
      {"CORN", symbolRow("leaf.fill", green)},
      {"WHEAT", symbolRow("leaf.fill", green)},
      {"URANIUM", symbolRow("atom", uranium)},
      {"VIX", symbolRow("waveform.path.ecg", red)},
      {"VOL", symbolRow("waveform.path.ecg", red)},
      {"DXY", flagRow("\U0001F4B5", green)},
      {"SP500", flagRow("\U0001F1FA\U0001F1F8", blue)},
      {"XYZ100", flagRow("\U0001F1FA\U0001F1F8", blue)},
      {"JPY", flagRow("\U0001F1EF\U0001F1F5", red)},
      {"JP225", flagRow("\U0001F1EF\U0001F1F5", red)},
      {"EUR", flagRow("\U0001F1EA\U0001F1FA", blue)},
      {"GBP", flagRow("\U0001F1EC\U0001F1E7", blue)},
      {"KRW", flagRow("\U0001F1F0\U0001F1F7", blue)},
      {"KR200", flagRow("\U0001F1F0\U0001F1F7", blue)},
      {"NIFTY", flagRow("\U0001F1EE\U0001F1F3", gold)},
      {"IBOV", flagRow("\U0001F1E7\U0001F1F7", green)},
  };
  return rows;
}

std::optional<MarketLogo::Asset> MarketLogo::asset(std::string_view name) {
  // 'xyz:gold' becomes "gold" and then the key "GOLD". The first matching row wins, and an empty
  // symbol matches none.
  const std::string key = upper(symbol(name));
  for (const AssetRow& row : assetTable())
    if (row.key == key) return row.asset;
  return std::nullopt;
}

std::string MarketLogo::letter(std::string_view name) {
  // Searches the whole name and skips digits and signs: '1INCH' gives "I". Upper-casing can
  // lengthen the text, as "ß" becomes "SS".
  for (char32_t c : points(name))
    if (isLetter(c)) return upper(utf8(Points(1, c)));
  return {};
}

}  // namespace brisel::app
