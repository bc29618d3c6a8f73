/*
 * Checks how inline markdown becomes HTML, using tables of texts. The first table goes to a Node
 * process that runs two other markdown readers; normalised() turns their HTML into the tags
 * richBody() writes, so the three results can be compared as plain strings. Texts those readers
 * treat differently have their expected HTML written out in a second table, which also checks the
 * block that rich() puts around the body. The last table covers approxTildes(), which works on the
 * markdown text before it becomes HTML.
 */
#include "app/chat/RichText.h"
#include "support/NodePeer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using brisel::app::approxTildes;
using brisel::app::rich;
using brisel::app::richBody;

namespace {

// A peer's HTML in our tags: <i>, <b>, <s>, <code>, links without titles, and <br/> for a line break.
std::string normalised(std::string html) {
  if (html.starts_with("<p>")) html = html.substr(3);
  while (!html.empty() && html.back() == '\n') html.pop_back();
  // Works only once the trailing newlines are gone: "<p>x</p>\n" doesn't end with the tag until
  // then. The 4 is the length of "</p>".
  if (html.ends_with("</p>")) html.resize(html.size() - 4);
  // Order matters for the last two pairs. "a<br />\nb" must become "a<br/>b"; replacing the bare
  // newline first would leave "a<br /><br/>b", two breaks for one. The left strings are used as
  // regular expressions, so a new one with special characters needs escaping.
  const std::pair<const char*, const char*> tags[] = {
      {"<em>", "<i>"},  {"</em>", "</i>"},  {"<strong>", "<b>"},   {"</strong>", "</b>"},
      {"<del>", "<s>"}, {"</del>", "</s>"}, {"<br />\n", "<br/>"}, {"\n", "<br/>"},
  };
  for (const auto& [from, to] : tags) html = std::regex_replace(html, std::regex(from), to);
  return std::regex_replace(html, std::regex(" title=\"[^\"]*\""), "");
}

}  // namespace

// Single-paragraph texts on which both peers agree: ours must read them the same way.
TEST(RichText, ReadsInlineMarkdownAsBothReferenceReadersDo) {
  // Each row must stay a single paragraph, because normalised() strips one outer <p> and knows no
  // other block tags.
  const std::vector<std::string> inputs = {
      "plain words",
      "*em* and _em_",
      "**strong** and __strong__",
      "***both***",
      "*a **b** c*",
      "**a *b* c**",
      "*foo**bar**baz*",
      "*foo**bar*",
      "**foo*bar*baz**",
      "foo*bar*",
      "5*6*78",
      "snake_case_name stays",
      "_foo_bar_",
      "*(*foo*)*",
      "**foo \"*bar*\" foo**",
      "a * not an emphasis *",
      "a * b * c",
      "**unclosed",
      "*unclosed",
      "__x__y",
      "*a\nb*",
      "**across\nthe line**",
      "use `a<b` here",
      "`` a ` b ``",
      "` `` `",
      "`open only",
      "```three``` and `one`",
      "`*not em*`",
      "*`code` in em*",
      "~~struck~~ text",
      "~~a **b** c~~",
      "\\*not em\\*",
      "\\`not code\\`",
      "\\[not a link\\]",
      "back\\\\slash",
      "a \\q stays",
      "[docs](https://example.com/a)",
      "[docs](https://example.com/a?b=1&c=2)",
      "[**bold** label](http://example.com)",
      "[x](<https://example.com/a b>)",
      "[x](https://example.com/a \"Title\")",
      "[x](https://example.com/(paren))",
      "[mail](mailto:someone@example.com)",
      "[not a link]",
      "[not](a link",
      "[a [b](https://x.example) c](https://y.example)",
      "*[em link](https://x.example)*",
      "<https://example.com/path>",
      "1 < 2 & 3 > 2",
      "\"quoted\" and 'single'",
      "émoji 🙂 *ünïcode*",
      "*foo`*`",
      "[a`]`](https://x.example)",
      "**a**b",
      "a**\"foo\"**",
      "*foo _bar* baz_",
      "**foo**bar**",
  };
  // One process serves the whole table, and answers are matched to inputs by index, so the size
  // check has to stop the test before the loop.
  const auto peers = brisel::test::runNodePeer("markdown-inline.mjs", inputs);
  ASSERT_EQ(peers.size(), inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(inputs[i]);
    const std::string cmark = normalised(peers[i].at("cmark").get<std::string>());
    const std::string markdownIt = normalised(peers[i].at("markdownIt").get<std::string>());
    EXPECT_EQ(cmark, markdownIt) << "the two readers disagree: the row does not belong in this table";
    // Without agreement there is no reference to hold ours against, so such a row fails once, for
    // the disagreement, and the loop goes on.
    if (cmark == markdownIt) {
      EXPECT_EQ(richBody(inputs[i]), cmark);
    }
  }
}

// What the platform's reading does and the peers don't: lone tildes, block markers and whitespace.
TEST(RichText, KeepsLoneTildesBlockMarkersAndWhitespaceAsTyped) {
  struct Case {
    const char* text;
    const char* body;
  };
  // Bodies are after escaping: a link whose scheme is refused leaves just its label, an image
  // becomes "!" and a link, and a quote inside an address becomes %22 so it can't end the href
  // attribute.
  const Case cases[] = {
      {"about ~5 minutes", "about ~5 minutes"},
      {"~one~ tilde each", "~one~ tilde each"},
      {"~", "~"},
      {"\\~ escaped", "~ escaped"},
      {"~~~three~~~", "~~~three~~~"},
      {"a ~~word~~ struck", "a <s>word</s> struck"},
      {"# Heading stays", "# Heading stays"},
      {"## two\n> quote\n- item\n1. first", "## two<br/>&gt; quote<br/>- item<br/>1. first"},
      {"* a list mark", "* a list mark"},
      {"    indented code", "    indented code"},
      {"  two  spaces  ", "  two  spaces  "},
      {"line\n\n\nbreaks", "line<br/><br/><br/>breaks"},
      {"hard  \nbreak", "hard  <br/>break"},
      {"tab\there", "tab\there"},
      {"*emphasis\n\nover a blank line*", "<i>emphasis<br/><br/>over a blank line</i>"},
      {"[run](javascript:alert(1))", "run"},
      {"![image](https://example.com/a.png)", "!<a href=\"https://example.com/a.png\">image</a>"},
      {"<script>x</script> & \"q\"", "&lt;script&gt;x&lt;/script&gt; &amp; &quot;q&quot;"},
      {"<b>raw</b>", "&lt;b&gt;raw&lt;/b&gt;"},
      {"<javascript:alert(1)>", "javascript:alert(1)"},
      {"[x](https://a.example/\"onmouseover=\"y)", "<a href=\"https://a.example/%22onmouseover=%22y\">x</a>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(richBody(c.text), c.body);
    // Only the start and end of the block are compared, so the rest of its style can change
    // freely. The pre-wrap is what makes the runs of spaces kept in the bodies visible.
    const std::string whole = rich(c.text);
    EXPECT_TRUE(whole.starts_with("<div style=\"white-space: pre-wrap;"));
    EXPECT_TRUE(whole.ends_with(std::string(c.body) + "</div>"));
  }
}

// A run of two or more tildes is left as it is, and so is a tilde already behind a backslash,
// which would otherwise be escaped twice. In "a ~ b ~~ c" just the first one gains a backslash.
TEST(RichText, ApproxTildesEscapesOnlyLoneTildes) {
  const std::pair<const char*, const char*> cases[] = {
      {"no tildes", "no tildes"},
      {"~5", "\\~5"},
      {"~a~", "\\~a\\~"},
      {"~~a~~", "~~a~~"},
      {"~", "\\~"},
      {"\\~", "\\~"},
      {"~~~", "~~~"},
      {"a ~ b ~~ c", "a \\~ b ~~ c"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(approxTildes(text), escaped) << text;
}
