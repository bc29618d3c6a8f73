#pragma once

// The profile settings' name: whether a typed name can be saved, the form it is stored in, and the
// toast that confirms it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::app::profile_name {

// The stored name keeps at most this many user-perceived characters.
inline constexpr std::size_t maxCharacters = 40;

// Savable: not blank once trimmed, and different from the stored name (compared as stored).
bool dirty(std::string_view draft, std::string_view stored);
// What a save stores: the draft trimmed of white space and line breaks at both ends and cut to its
// first 40 characters; none when the draft is not savable.
std::optional<std::string> saved(std::string_view draft, std::string_view stored);
// "Brisel will call you Ada"
std::string savedToast(std::string_view name);

}  // namespace brisel::app::profile_name
