#pragma once

#include <string>
#include <string_view>

namespace brisel::app {

// Reply text as styled text for a Qt Quick Text in rich-text mode: inline Markdown only, read the
// CommonMark way (emphasis and strong emphasis by delimiter runs, across line breaks too; code
// spans; strike-through with one or two tildes, after approxTildes; inline links and autolinks;
// backslash escapes), every space and line break kept as typed. Block markers (headings, lists,
// quotes) stay as typed. The output is escaped HTML in which only <i>, <b>, <s>, <code>, <br/> and
// links appear, and only http, https and mailto links are links (any other shows its text alone),
// so a reply can never inject markup, an image or a link to anything else. Linear in the text.
std::string rich(std::string_view text);

// The styled body alone, without the block that keeps whitespace.
std::string richBody(std::string_view text);

// Whether `text` leaves nothing open that more text could still close or change (an opening emphasis
// or strike-through run, a bracket, a backtick run, a link's address, a trailing backslash), so that
// after a line break the rest is read on its own:
//   closesAll(a) implies richBody(a + "\n" + b) == richBody(a) + "<br/>" + richBody(b) for every b.
bool closesAll(std::string_view text);

// Keeps a lone tilde (one with no tilde on either side), as in "~5 minutes", from reading as
// strike-through: it becomes "\~", unless a backslash already escapes it. Runs of two or more
// tildes stay as written.
std::string approxTildes(std::string_view text);

// The same text escaped for a rich-text view without any styling.
std::string plainHtml(std::string_view text);

}  // namespace brisel::app
