/*
 * Decides whether a typed name is worth saving and shapes it for storage. The save goes through
 * the same test first, so it never yields an empty name, and it cuts by graphemes.
 */
#include "app/settings/ProfileName.h"

#include "core/text/Graphemes.h"
#include "core/text/TextPattern.h"

namespace brisel::app::profile_name {

bool dirty(std::string_view draft, std::string_view stored) {
  const std::string trimmed = core::text::trimmed(draft);
  return !trimmed.empty() && trimmed != stored;
}

std::optional<std::string> saved(std::string_view draft, std::string_view stored) {
  if (!dirty(draft, stored)) return std::nullopt;
  return core::graphemePrefix(core::text::trimmed(draft), maxCharacters);
}

std::string savedToast(std::string_view name) { return "Brisel will call you " + std::string(name); }

}  // namespace brisel::app::profile_name
