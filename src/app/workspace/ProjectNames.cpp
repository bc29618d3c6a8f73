/*
 * Normalizes and compares names through core's text helpers, and rewrites or strips "#" headings
 * in instructions text; apart from one heading pattern kept between calls, it holds no state.
 */
#include "app/workspace/ProjectNames.h"

#include "core/records/Equivalence.h"
#include "core/text/TextPattern.h"
#include "platform/Utf8.h"

namespace brisel::app::projects {

std::string typedName(std::string_view typed) { return core::nfc(core::text::trimmedOfSpacesAndTabs(typed)); }

bool sameName(std::string_view a, std::string_view b) { return core::canonicallyEqual(a, b); }

bool holds(const std::optional<std::string>& held, std::string_view name) {
  return held && core::canonicallyEqual(*held, name);
}

std::string renamedHeadings(std::string_view text, std::string_view from, std::string_view to) {
  // Text and needle are both put in NFC so that a plain byte search finds a name typed in another
  // composition; all text copied from here therefore comes back in NFC.
  const std::string source = core::nfc(text);
  const std::string needle = "# " + core::nfc(from);
  std::string out;
  std::size_t at = 0;
  for (std::size_t hit = source.find(needle); hit != std::string::npos; hit = source.find(needle, at)) {
    const std::size_t end = hit + needle.size();
    bool ends = end == source.size();
    if (!ends) {
      std::size_t next = end;
      const char32_t c = platform::utf8::next(source, next);
      // With `from` "A", "# A-1" is renamed because "-" is no letter or number, while "# A2" is
      // copied unchanged.
      ends = c == U'\n' || c == U'\r' || !core::text::isLetterOrNumber(c);
    }
    out.append(source, at, hit - at);
    if (ends) {
      out += "# ";
      out += to;
    } else {
      out.append(source, hit, needle.size());
    }
    at = end;
  }
  out.append(source, at);
  return out;
}

std::string shownInstructions(std::string_view text) {
  static const core::TextPattern heading("(?m)^#+ .*\\n+");
  return core::text::trimmed(heading.replacingAll(text, ""));
}

}  // namespace brisel::app::projects
