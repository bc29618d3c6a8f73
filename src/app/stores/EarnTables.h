#pragma once

// The fixed tables that turn the yields service's slugs and symbols into what the Earn pages show:
// each project's display name and logo, the usual spelling of token symbols, each project's web
// app, the yield chains' display names, and the Earn catalogue of strategy kinds. Built once on
// first use; safe from any thread.

#include "wallet/market/EarnData.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::app::EarnData {

using Pool = wallet::EarnData::Pool;

struct Project {
  std::string name;
  std::optional<std::string> logo;
  bool operator==(const Project&) const = default;
};

// One card of the Earn page's catalogue: the fields of a trade explore item (no metric, the logo
// known to have artwork), which the Earn family turns into its items.
struct CatalogItem {
  std::string name;
  std::string sub;
  std::string logo;
  std::string tag;
  bool operator==(const CatalogItem&) const = default;
};

// Project slug -> display name and logo, in table order.
const std::vector<std::pair<std::string, Project>>& projectRows();
const std::map<std::string, Project, std::less<>>& projects();
// Upper-case symbol -> its usual spelling.
const std::map<std::string, std::string, std::less<>>& symbolCase();
// Project slug -> its web app without the scheme.
const std::map<std::string, std::string, std::less<>>& projectSites();
// The catalogue: the "Yield", "Trading", "Arbitrage" and "Airdrops" groups in order.
const std::vector<CatalogItem>& catalog();

// The yields chain's display name ("BSC" is "BNB Chain"); other names as they are.
std::string chainName(std::string_view chain);
// "https://" + the project's web app, or none.
std::optional<std::string> site(std::string_view project);

// The project's display name: its row's, else the slug's pieces between "-" capitalised.
std::string name(const Pool& pool);
// The name, followed by the symbol's spelling unless the name already holds the symbol.
std::string title(const Pool& pool);
// The project's logo, or none.
std::optional<std::string> logo(const Pool& pool);

}  // namespace brisel::app::EarnData
