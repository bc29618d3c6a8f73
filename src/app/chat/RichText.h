#pragma once

#include <string>
#include <string_view>

namespace brisel::app {

// Reply text as styled text for a Qt Quick Text in rich-text mode: inline Markdown only (strong,
// emphasis, strike-through with two tildes, code spans, backslash escapes and web links), every
// space and line break kept as typed. A lone tilde stays a tilde. Everything else is shown
// literally: the output is escaped HTML, and only http, https and mailto links become links, so a
// reply can never inject markup or a link to anything else.
std::string rich(std::string_view text);

// The same text escaped for a rich-text view without any styling.
std::string plainHtml(std::string_view text);

}  // namespace brisel::app
