#pragma once

#include <string>
#include <string_view>

namespace brisel::wallet {

// How reviews show a long address: whole when it has fewer than 15 user-perceived characters,
// otherwise its first 6, "…" and its last 4.
std::string shortAddress(std::string_view address);

}  // namespace brisel::wallet
