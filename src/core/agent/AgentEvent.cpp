/*
 * Derives tool lines from status texts and compares text-bearing events by canonical equivalence.
 */
#include "core/agent/AgentEvent.h"

#include "core/records/Equivalence.h"

namespace brisel::core {

std::optional<std::string> AgentEvent::Status::toolLine() const {
  if (text.starts_with("Thinking") || text.starts_with("Waking up")) return std::nullopt;
  constexpr std::string_view ellipsis = "\u2026";
  // Sizes count bytes, three for this character in UTF-8, so "Reading……" becomes "Reading…" with
  // no partial character left.
  if (text.ends_with(ellipsis)) return text.substr(0, text.size() - ellipsis.size());
  return text;
}

bool AgentEvent::Status::operator==(const Status& o) const { return canonicallyEqual(text, o.text); }
bool AgentEvent::Text::operator==(const Text& o) const { return canonicallyEqual(text, o.text); }

}  // namespace brisel::core
