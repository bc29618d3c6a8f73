#pragma once

// Which art the logo beside a market shows, and where its network pictures are asked for: pure text
// rules over a market's name (a ticker such as 'kPEPE', a dex market such as 'xyz:GOLD', a company
// name such as 'Apple Inc') and over a picture address a token list gave. The view draws, in this
// order of preference: a brand mark named by its caller, the app's own "mk-" picture of the symbol,
// a built-in tile (commodities, indices, currencies), a picture from the candidate addresses, and
// the name's first letter on a grey disc.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::platform {
class UserDefaults;
}

namespace brisel::app {

// The web origins (scheme and host, no path) of the logo services, each a setting. An empty origin
// turns its service off: its addresses are left out of every candidate list.
struct LogoOrigins {
  std::string coinIcons{};     // PNG icons of coins by lower-case ticker: "/assets/icons/<ticker>@2x.png"
  std::string stockLogos{};    // PNG logos of listed companies by upper-case ticker: "/image-stock/<T>.png"
  std::string ipfsGateway{};   // IPFS content by path: "/ipfs/<content path>"
  std::string ipfsGateway2{};  // the same from another operator
  // Fetches any picture address and answers a 96 × 96 PNG. It learns every address it is handed
  // (the token lists' logo addresses) and the asker's network address; empty keeps it out.
  std::string imageProxy{};

  static constexpr std::string_view coinIconsKey = "brisel.logos.coinIcons";
  static constexpr std::string_view stockLogosKey = "brisel.logos.stockLogos";
  static constexpr std::string_view ipfsGatewayKey = "brisel.logos.ipfsGateway";
  static constexpr std::string_view ipfsGateway2Key = "brisel.logos.ipfsGateway2";
  static constexpr std::string_view imageProxyKey = "brisel.logos.imageProxy";

  // The shipped values.
  static LogoOrigins defaults();
  // Each key's text from the settings (a trailing "/" dropped), its shipped value when absent or not
  // text; an empty text stays empty.
  static LogoOrigins fromSettings(const platform::UserDefaults& settings);
  bool operator==(const LogoOrigins&) const = default;
};

class MarketLogo {
 public:
  // A built-in tile: a flag drawn as text, or a symbol of the symbol table, on a disc of its tint.
  struct Asset {
    std::optional<std::string> flag;   // an emoji (a country flag or a banknote); none for symbol rows
    std::string symbol;                // a platform symbol name; "" for flag rows
    std::array<std::uint8_t, 3> tint;  // sRGB
    bool operator==(const Asset&) const = default;
  };
  // One key of the tile table with its row, in table order.
  struct AssetRow {
    std::string_view key;
    Asset asset;
  };

  // The market symbol, case kept: the first space-separated word of `name`, after its last ":", its
  // letters and numbers only, less a leading thousand-unit "k" ('kPEPE' is 'PEPE', 'k100' is '100';
  // 'ke' and 'keth' stay).
  static std::string symbol(std::string_view name);
  // The coin-icon address of `name`: the first word's letters and numbers less a leading "k" before
  // upper-case letters only ('k100' keeps it), 2 to 10 characters, lower-cased. None otherwise, or
  // when the address does not parse.
  static std::optional<std::string> coinIcon(std::string_view name, const LogoOrigins& origins);
  // The coin icon, then the stock logo of the first word's letters and numbers upper-cased. Empty
  // without a coin icon: the stock logo is not tried either.
  static std::vector<std::string> iconCandidates(std::string_view name, const LogoOrigins& origins);
  // The candidates for a picture address a caller knows: for an IPFS address (its decoded path holds
  // "/ipfs/") the first gateway's, the second gateway's and the address itself, else the address
  // alone; each preceded by its image-proxy twin (left out without a proxy). Empty only when
  // `address` is not an absolute http(s) address.
  static std::vector<std::string> withFallbacks(std::string_view address, const LogoOrigins& origins);
  // The built-in tile of `name`'s upper-cased symbol, or none.
  static std::optional<Asset> asset(std::string_view name);
  // The tile table, every key in order.
  static const std::vector<AssetRow>& assetTable();

  // The proxied form of `address`: every byte but ASCII letters and digits written %XX.
  static std::string proxyEncoded(std::string_view address);
  // The letter tile's text: the first letter of `name`, upper-cased; empty without letters.
  static std::string letter(std::string_view name);
};

}  // namespace brisel::app
