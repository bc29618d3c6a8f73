// First: the router's header cannot follow Qt's (a member of it is named as Qt's emit keyword).
#include "wallet/dapps/DappProvider.h"

#include "app/browser/BrowserPageRules.h"

#include "core/text/Graphemes.h"
#include "platform/Url.h"

#include <algorithm>

namespace brisel::app::browser {

namespace {

// Counts user-perceived characters, not bytes, so a cut never splits one. `from` must stay above
// head + tail, or the two parts could overlap. With 15, 6 and 4, a 42-character address becomes 11
// characters and a 14-character one stays whole.
std::string shortened(std::string_view text, std::size_t from, std::size_t head, std::size_t tail) {
  if (core::graphemeCount(text) < from) return std::string(text);
  return core::graphemePrefix(text, head) + "\u2026" + core::graphemeSuffix(text, tail);
}

}  // namespace

std::string shownHost(std::string_view url) {
  const auto parsed = platform::Url::tryParse(url);
  return parsed ? parsed->host() : std::string();
}

std::string pathText(std::string_view url) {
  const auto parsed = platform::Url::tryParse(url);
  if (!parsed) return {};
  const std::string path = parsed->path();
  if (path == "/" || path.empty()) return {};
  return platform::percentDecoded(path);
}

std::vector<wallet::Chain> networkChains(bool showTestnets) {
  std::vector<wallet::Chain> out;
  for (const auto& chain : wallet::DappProvider::evmChains()) {
    if (!chain.isTestnet || showTestnets) out.push_back(chain);
  }
  return out;
}

// The EVM address wins when both exist. With neither, the empty text is below the limit of 13 and
// comes back empty.
std::string headerAddress(std::string_view evm, const std::optional<std::string>& solana) {
  if (!evm.empty()) return shortened(evm, 15, 6, 4);
  return shortened(solana.value_or(""), 13, 4, 4);
}

// At width 1000, progress 0.01 gives 10, raised to 24; progress 0.5 gives 500.
double progressWidth(double width, double progress) { return std::max(width * progress, 24.0); }

}  // namespace brisel::app::browser
