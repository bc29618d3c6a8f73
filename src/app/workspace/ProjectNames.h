#pragma once

// How project names are read and matched. A project is known everywhere by its name: a typed name
// loses its spaces and tabs at both ends (line breaks stay) and is kept in NFC; names match by exact,
// case-sensitive text under canonical equivalence.

#include <optional>
#include <string>
#include <string_view>

namespace brisel::app::projects {

// The name to test and store for what the user typed.
std::string typedName(std::string_view typed);

bool sameName(std::string_view a, std::string_view b);
bool holds(const std::optional<std::string>& held, std::string_view name);

// The instructions text with every heading "# " + `from` turned into "# " + `to`: only where `from`
// ends the line or the text, or is followed by a character that is not a letter or digit, so that
// renaming "A" leaves "# Apples" alone. Matched in NFC.
std::string renamedHeadings(std::string_view text, std::string_view from, std::string_view to);

// The stored instructions as the read-only view shows them: every heading line (one or more "#", a
// space, the rest of the line and the line breaks after it) removed, then trimmed.
std::string shownInstructions(std::string_view text);

}  // namespace brisel::app::projects
