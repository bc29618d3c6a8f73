#pragma once

// The browser page's plain rules: its compact layout, the address as the toolbar shows it (the host
// as the address holds it, the path decoded, never the query), the chains of the Network submenu and
// the short address of the connection section's header.

#include "wallet/Chain.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app::browser {

// Below this width the page is compact (at exactly it, wide).
inline constexpr double pageCompactBelow = 560;
inline bool pageCompact(double width) { return width < pageCompactBelow; }

// The host of an address in the form it holds it (percent-encoded, not decoded); "" for none.
std::string shownHost(std::string_view url);
// The path with its percent-escapes decoded; "" for no address or a path of exactly "/". The query
// and the fragment never show.
std::string pathText(std::string_view url);

// The EVM chains in table order, testnets only while the wallet shows them.
std::vector<wallet::Chain> networkChains(bool showTestnets);

// The connection section's address: the EVM address (first 6, "…", last 4 from 15 characters on),
// else the Solana key (first 4, "…", last 4 from 13 characters on); shorter texts as they are.
std::string headerAddress(std::string_view evm, const std::optional<std::string>& solana);

// The progress bar's width: the page's width times the progress, 24 points at least.
double progressWidth(double width, double progress);

}  // namespace brisel::app::browser
