#include "app/chat/RichText.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace brisel::app {

namespace {

// A link's destination and title are looked for this far past the "](" at most, so that a reply of
// many unclosed links stays linear.
constexpr std::size_t linkScanLimit = 4096;
// Links nest no deeper than this many open brackets; the rest are text.
constexpr std::size_t bracketLimit = 1000;

bool isAsciiPunctuation(char32_t c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

bool isUnicodeSpace(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

// ASCII punctuation and the common Unicode punctuation and symbol blocks.
bool isUnicodePunctuation(char32_t c) {
  if (c < 0x80) return isAsciiPunctuation(c);
  return (c >= 0xA1 && c <= 0xBF && c != 0xAA && c != 0xB2 && c != 0xB3 && c != 0xB5 && c != 0xB9 &&
          c != 0xBA && c != 0xBC && c != 0xBD && c != 0xBE) ||
         c == 0xD7 || c == 0xF7 || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) ||
         (c >= 0x20A0 && c <= 0x20C0) || (c >= 0x2190 && c <= 0x23FF) || (c >= 0x2500 && c <= 0x27BF) ||
         (c >= 0x3001 && c <= 0x3003) || (c >= 0x3008 && c <= 0x3011) || (c >= 0xFF01 && c <= 0xFF0F);
}

// The code point that starts at `at` (a broken sequence reads as one unknown character).
char32_t decodeAt(std::string_view s, std::size_t at) {
  const auto b = static_cast<unsigned char>(s[at]);
  if (b < 0x80) return b;
  int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  if (length == 1 || at + static_cast<std::size_t>(length) > s.size()) return 0xFFFD;
  char32_t c = b & (0x3F >> (length - 1));
  for (int i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
  return c;
}

// The code point that ends just before `at`; a line start reads as a line break.
char32_t decodeBefore(std::string_view s, std::size_t at) {
  if (at == 0) return '\n';
  std::size_t start = at - 1;
  for (int back = 0; back < 3 && start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80; ++back)
    --start;
  return decodeAt(s, start);
}

void escapeChar(std::string& out, char c) {
  switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\n':
      out += "<br/>";
      break;
    case '\r':
      break;
    default:
      out += c;
  }
}

void escapeInto(std::string& out, std::string_view text) {
  for (char c : text) escapeChar(out, c);
}

// A link's address as a web address: bytes that have no place in one are percent-encoded (an
// existing escape stays), and the rest is escaped for HTML.
void hrefInto(std::string& out, std::string_view url) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F || std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos) {
      out += '%';
      out += hex[u >> 4];
      out += hex[u & 0xF];
    } else {
      escapeChar(out, c);
    }
  }
}

bool safeLink(std::string_view url) {
  const auto starts = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return starts("https://") || starts("http://") || starts("mailto:");
}

// An inline reading in the way of CommonMark: a list of output pieces, a stack of delimiter runs
// (emphasis, strong emphasis and strike-through) resolved once per closing run with the lowest
// useful opener remembered, and a stack of brackets for links. Each character is looked at a bounded
// number of times, so the reading runs in time linear in the text.
class Inline {
 public:
  explicit Inline(std::string_view text) : s_(text) {}

  std::string render() {
    read();
    std::string out;
    out.reserve(s_.size() + s_.size() / 8 + 16);
    for (int n = first_; n >= 0; n = nodes_[static_cast<std::size_t>(n)].next) {
      const Node& node = nodes_[static_cast<std::size_t>(n)];
      if (node.run > 0)
        out.append(static_cast<std::size_t>(node.run), node.runChar);
      else
        out += node.html;
    }
    return out;
  }

  // Whether the text leaves nothing open that more text could still close or change: no opening
  // delimiter run, bracket or backtick run waits for its partner, no link reading ran out of text,
  // and no backslash ends it. Text that follows after a line break is then read on its own.
  bool closed() {
    read();
    return !open_;
  }

 private:
  void read() {
    scanCodeRuns();
    for (std::size_t at = 0; at < s_.size();) at = step(at);
    if (!brackets_.empty()) open_ = true;
    processEmphasis(-1);
  }

  struct Node {
    std::string html;  // escaped text or markup
    char runChar = 0;  // a delimiter run's character, drawn `run` times
    int run = 0;
    int prev = -1, next = -1;
  };
  struct Delim {
    int node;
    char c;
    int count, original;
    bool canOpen, canClose;
    int prev, next;
    bool removed = false;
  };
  struct Bracket {
    int node;
    int delimTop;  // the delimiter stack's top when the bracket opened
    bool active;
  };

  int append(std::string html) {
    Node node;
    node.html = std::move(html);
    node.prev = last_;
    nodes_.push_back(std::move(node));
    const int id = static_cast<int>(nodes_.size()) - 1;
    if (last_ >= 0)
      nodes_[static_cast<std::size_t>(last_)].next = id;
    else
      first_ = id;
    last_ = id;
    return id;
  }

  void text(std::string_view raw) {
    std::string html;
    escapeInto(html, raw);
    // Neighbouring texts share one piece.
    if (last_ >= 0 && nodes_[static_cast<std::size_t>(last_)].run == 0 && !lastIsMarkup_) {
      nodes_[static_cast<std::size_t>(last_)].html += html;
      return;
    }
    append(std::move(html));
    lastIsMarkup_ = false;
  }

  int markup(std::string html) {
    lastIsMarkup_ = true;
    return append(std::move(html));
  }

  // A node placed right after (or before) `at`.
  int insertAfter(int at, std::string html) {
    Node node;
    node.html = std::move(html);
    node.prev = at;
    node.next = nodes_[static_cast<std::size_t>(at)].next;
    nodes_.push_back(std::move(node));
    const int id = static_cast<int>(nodes_.size()) - 1;
    if (nodes_[static_cast<std::size_t>(id)].next >= 0)
      nodes_[static_cast<std::size_t>(nodes_[static_cast<std::size_t>(id)].next)].prev = id;
    else
      last_ = id;
    nodes_[static_cast<std::size_t>(at)].next = id;
    return id;
  }
  int insertBefore(int at, std::string html) {
    const int before = nodes_[static_cast<std::size_t>(at)].prev;
    if (before >= 0) return insertAfter(before, std::move(html));
    Node node;
    node.html = std::move(html);
    node.next = at;
    nodes_.push_back(std::move(node));
    const int id = static_cast<int>(nodes_.size()) - 1;
    nodes_[static_cast<std::size_t>(at)].prev = id;
    first_ = id;
    return id;
  }
  void unlink(int id) {
    Node& node = nodes_[static_cast<std::size_t>(id)];
    if (node.prev >= 0)
      nodes_[static_cast<std::size_t>(node.prev)].next = node.next;
    else
      first_ = node.next;
    if (node.next >= 0)
      nodes_[static_cast<std::size_t>(node.next)].prev = node.prev;
    else
      last_ = node.prev;
  }

  // ---- code spans ----

  // Every maximal run of backticks, by length: a closing run is the next run of the same length.
  void scanCodeRuns() {
    for (std::size_t at = 0; at < s_.size();) {
      if (s_[at] != '`') {
        ++at;
        continue;
      }
      std::size_t run = 0;
      while (at + run < s_.size() && s_[at + run] == '`') ++run;
      codeRuns_[run].positions.push_back(at);
      at += run;
    }
  }

  std::size_t closingRun(std::size_t length, std::size_t after) {
    auto found = codeRuns_.find(length);
    if (found == codeRuns_.end()) return std::string_view::npos;
    auto& runs = found->second;
    while (runs.next < runs.positions.size() && runs.positions[runs.next] < after) ++runs.next;
    return runs.next < runs.positions.size() ? runs.positions[runs.next] : std::string_view::npos;
  }

  std::size_t codeSpan(std::size_t at) {
    std::size_t ticks = 0;
    while (at + ticks < s_.size() && s_[at + ticks] == '`') ++ticks;
    const std::size_t close = closingRun(ticks, at + ticks);
    if (close == std::string_view::npos) {
      open_ = true;  // a later run of as many backticks would close it
      text(s_.substr(at, ticks));
      return at + ticks;
    }
    std::string body(s_.substr(at + ticks, close - at - ticks));
    for (char& c : body)
      if (c == '\n') c = ' ';
    if (body.size() >= 2 && body.front() == ' ' && body.back() == ' ' &&
        body.find_first_not_of(' ') != std::string::npos)
      body = body.substr(1, body.size() - 2);
    std::string html = "<code>";
    escapeInto(html, body);
    html += "</code>";
    markup(std::move(html));
    return close + ticks;
  }

  // ---- delimiter runs ----

  std::size_t delimiterRun(std::size_t at) {
    const char c = s_[at];
    std::size_t run = 0;
    while (at + run < s_.size() && s_[at + run] == c) ++run;
    const char32_t before = decodeBefore(s_, at);
    const char32_t after = at + run < s_.size() ? decodeAt(s_, at + run) : U'\n';
    const bool spaceBefore = isUnicodeSpace(before), spaceAfter = isUnicodeSpace(after);
    const bool punctBefore = isUnicodePunctuation(before), punctAfter = isUnicodePunctuation(after);
    const bool left = !spaceAfter && (!punctAfter || spaceBefore || punctBefore);
    const bool right = !spaceBefore && (!punctBefore || spaceAfter || punctAfter);
    bool canOpen = left, canClose = right;
    if (c == '_') {
      canOpen = left && (!right || punctBefore);
      canClose = right && (!left || punctAfter);
    }
    if (c == '~' && run > 2) {
      text(s_.substr(at, run));
      return at + run;
    }
    Node node;
    node.runChar = c;
    node.run = static_cast<int>(run);
    node.prev = last_;
    nodes_.push_back(node);
    const int id = static_cast<int>(nodes_.size()) - 1;
    if (last_ >= 0)
      nodes_[static_cast<std::size_t>(last_)].next = id;
    else
      first_ = id;
    last_ = id;
    lastIsMarkup_ = true;
    if (canOpen || canClose) {
      delims_.push_back(
          {id, c, static_cast<int>(run), static_cast<int>(run), canOpen, canClose, delimTop_, -1});
      const int d = static_cast<int>(delims_.size()) - 1;
      if (delimTop_ >= 0) delims_[static_cast<std::size_t>(delimTop_)].next = d;
      delimTop_ = d;
    }
    return at + run;
  }

  void removeDelim(int d) {
    Delim& delim = delims_[static_cast<std::size_t>(d)];
    if (delim.removed) return;
    delim.removed = true;
    if (delim.prev >= 0) delims_[static_cast<std::size_t>(delim.prev)].next = delim.next;
    if (delim.next >= 0)
      delims_[static_cast<std::size_t>(delim.next)].prev = delim.prev;
    else
      delimTop_ = delim.prev;
  }

  static int bottomSlot(const Delim& closer) {
    const int kind = closer.c == '*' ? 0 : closer.c == '_' ? 1 : 2;
    return kind * 6 + (closer.canOpen ? 3 : 0) + closer.original % 3;
  }

  // Resolves the runs above `bottom` (a delimiter index, or -1 for all), then drops them.
  void processEmphasis(int bottom) {
    std::array<int, 18> openersBottom{};
    openersBottom.fill(bottom);
    // The first delimiter above the bottom.
    int closer = bottom >= 0 ? delims_[static_cast<std::size_t>(bottom)].next : firstDelim();
    while (closer >= 0) {
      Delim& cl = delims_[static_cast<std::size_t>(closer)];
      if (!cl.canClose) {
        closer = cl.next;
        continue;
      }
      const int slot = bottomSlot(cl);
      int opener = cl.prev;
      bool found = false;
      while (opener >= 0 && opener != bottom && opener != openersBottom[static_cast<std::size_t>(slot)]) {
        const Delim& op = delims_[static_cast<std::size_t>(opener)];
        if (op.c == cl.c && op.canOpen) {
          if (cl.c == '~') {
            if (op.count == cl.count) {
              found = true;
              break;
            }
          } else {
            const bool oddMatch = (op.canClose || cl.canOpen) && (op.original + cl.original) % 3 == 0 &&
                                  !(op.original % 3 == 0 && cl.original % 3 == 0);
            if (!oddMatch) {
              found = true;
              break;
            }
          }
        }
        opener = op.prev;
      }
      if (!found) {
        openersBottom[static_cast<std::size_t>(slot)] = cl.prev;
        const int next = cl.next;
        if (!cl.canOpen) removeDelim(closer);
        closer = next;
        continue;
      }
      Delim& op = delims_[static_cast<std::size_t>(opener)];
      const int use = cl.c == '~' ? cl.count : (cl.count >= 2 && op.count >= 2 ? 2 : 1);
      op.count -= use;
      cl.count -= use;
      nodes_[static_cast<std::size_t>(op.node)].run = op.count;
      nodes_[static_cast<std::size_t>(cl.node)].run = cl.count;
      const char* open = cl.c == '~' ? "<s>" : use == 2 ? "<b>" : "<i>";
      const char* shut = cl.c == '~' ? "</s>" : use == 2 ? "</b>" : "</i>";
      insertAfter(op.node, open);
      insertBefore(cl.node, shut);
      // The runs between the two are text now.
      for (int between = op.next; between >= 0 && between != closer;) {
        const int next = delims_[static_cast<std::size_t>(between)].next;
        removeDelim(between);
        between = next;
      }
      if (op.count == 0) {
        unlink(op.node);
        removeDelim(opener);
      }
      if (cl.count == 0) {
        unlink(cl.node);
        const int next = cl.next;
        removeDelim(closer);
        closer = next;
      }
    }
    // Closers are resolved in order, so at the end of the text only an opener left over after them
    // could still pair with a closer in more text.
    if (bottom < 0) {
      for (int d = delimTop_; d >= 0; d = delims_[static_cast<std::size_t>(d)].prev)
        if (delims_[static_cast<std::size_t>(d)].canOpen) open_ = true;
    }
    // Everything above the bottom is done.
    while (delimTop_ >= 0 && delimTop_ != bottom) removeDelim(delimTop_);
  }

  int firstDelim() const {
    int d = delimTop_;
    if (d < 0) return -1;
    while (delims_[static_cast<std::size_t>(d)].prev >= 0) d = delims_[static_cast<std::size_t>(d)].prev;
    return d;
  }

  // ---- links ----

  static bool isControlOrSpace(char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }

  // A link that is not one, at `i`: when the reading ran out of text there, more text could make it one.
  std::size_t refuse(std::size_t i) {
    if (i >= s_.size()) open_ = true;
    return std::string_view::npos;
  }

  // Reads "(destination "title")" at `at` (the "("); the destination unescaped, and the position after
  // the ")", or npos.
  std::size_t inlineLink(std::size_t at, std::string& destination) {
    const std::size_t limit = std::min(s_.size(), at + linkScanLimit);
    std::size_t i = at + 1;
    const auto skipSpace = [&] {
      int lines = 0;
      while (i < limit && (s_[i] == ' ' || s_[i] == '\t' || s_[i] == '\n')) {
        if (s_[i] == '\n' && ++lines > 1) return false;
        ++i;
      }
      return true;
    };
    if (!skipSpace()) return refuse(i);
    destination.clear();
    if (i < limit && s_[i] == '<') {
      ++i;
      for (;; ++i) {
        if (i >= limit || s_[i] == '\n' || s_[i] == '<') return refuse(i);
        if (s_[i] == '>') {
          ++i;
          break;
        }
        if (s_[i] == '\\' && i + 1 < limit && isAsciiPunctuation(static_cast<unsigned char>(s_[i + 1]))) ++i;
        destination += s_[i];
      }
    } else {
      int depth = 0;
      for (; i < limit; ++i) {
        const char c = s_[i];
        if (isControlOrSpace(c)) break;
        if (c == '\\' && i + 1 < limit && isAsciiPunctuation(static_cast<unsigned char>(s_[i + 1]))) {
          destination += s_[++i];
          continue;
        }
        if (c == '(') {
          if (++depth > 32) return refuse(i);
        } else if (c == ')') {
          if (depth == 0) break;
          --depth;
        }
        destination += c;
      }
      if (i >= limit || depth != 0) return refuse(i);
    }
    const std::size_t afterDestination = i;
    if (!skipSpace()) return refuse(i);
    if (i < limit && (s_[i] == '"' || s_[i] == '\'' || s_[i] == '(') && i > afterDestination) {
      const char close = s_[i] == '(' ? ')' : s_[i];
      const char open = s_[i];
      ++i;
      for (;; ++i) {
        if (i >= limit) return refuse(i);
        if (s_[i] == '\\' && i + 1 < limit) {
          ++i;
          continue;
        }
        if (s_[i] == close) {
          ++i;
          break;
        }
        if (open == '(' && s_[i] == '(') return refuse(i);
        if (s_[i] == '\n' && i + 1 < limit && s_[i + 1] == '\n') return refuse(i);
      }
      if (!skipSpace()) return refuse(i);
    }
    if (i >= limit || s_[i] != ')') return refuse(i);
    return i + 1;
  }

  std::size_t closeBracket(std::size_t at) {
    if (brackets_.empty()) {
      text("]");
      return at + 1;
    }
    const Bracket opener = brackets_.back();
    if (!opener.active) {
      brackets_.pop_back();
      text("]");
      return at + 1;
    }
    std::string destination;
    const std::size_t end =
        at + 1 < s_.size() && s_[at + 1] == '(' ? inlineLink(at + 1, destination) : std::string_view::npos;
    if (end == std::string_view::npos) {
      brackets_.pop_back();
      text("]");
      return at + 1;
    }
    brackets_.pop_back();
    processEmphasis(opener.delimTop);
    std::string open, close;
    if (safeLink(destination)) {
      open = "<a href=\"";
      hrefInto(open, destination);
      open += "\">";
      close = "</a>";
    }
    // A link that may not be a link shows its text alone.
    nodes_[static_cast<std::size_t>(opener.node)].html = std::move(open);
    markup(std::move(close));
    // No link inside a link.
    for (auto& b : brackets_) b.active = false;
    return end;
  }

  // ---- autolinks ----

  std::size_t autolink(std::size_t at) {
    std::size_t i = at + 1;
    std::size_t scheme = 0;
    while (
        i < s_.size() && scheme <= 32 &&
        ((s_[i] >= 'a' && s_[i] <= 'z') || (s_[i] >= 'A' && s_[i] <= 'Z') ||
         (scheme > 0 && ((s_[i] >= '0' && s_[i] <= '9') || s_[i] == '+' || s_[i] == '.' || s_[i] == '-')))) {
      ++i;
      ++scheme;
    }
    if (scheme < 2 || scheme > 32 || i >= s_.size() || s_[i] != ':') return std::string_view::npos;
    for (; i < s_.size(); ++i) {
      if (s_[i] == '>') break;
      if (s_[i] == '<' || isControlOrSpace(s_[i])) return std::string_view::npos;
    }
    if (i >= s_.size()) return std::string_view::npos;
    const std::string_view url = s_.substr(at + 1, i - at - 1);
    std::string html;
    if (safeLink(url)) {
      html = "<a href=\"";
      hrefInto(html, url);
      html += "\">";
      escapeInto(html, url);
      html += "</a>";
    } else {
      escapeInto(html, url);
    }
    markup(std::move(html));
    return i + 1;
  }

  // ---- the walk ----

  std::size_t step(std::size_t at) {
    const char c = s_[at];
    switch (c) {
      case '\\':
        if (at + 1 < s_.size() && isAsciiPunctuation(static_cast<unsigned char>(s_[at + 1]))) {
          text(s_.substr(at + 1, 1));
          return at + 2;
        }
        if (at + 1 < s_.size() && s_[at + 1] == '\n') {
          text("\n");
          return at + 2;
        }
        if (at + 1 == s_.size()) open_ = true;  // before a line break it is a hard break
        text("\\");
        return at + 1;
      case '`':
        return codeSpan(at);
      case '*':
      case '_':
      case '~':
        return delimiterRun(at);
      case '[':
        if (brackets_.size() < bracketLimit) {
          brackets_.push_back({markup("["), delimTop_, true});
        } else {
          text("[");
        }
        return at + 1;
      case ']':
        return closeBracket(at);
      case '<': {
        const std::size_t end = autolink(at);
        if (end != std::string_view::npos) return end;
        text("<");
        return at + 1;
      }
      default: {
        // A stretch of plain characters at once.
        std::size_t end = at + 1;
        while (end < s_.size() && std::string_view("\\`*_~[]<").find(s_[end]) == std::string_view::npos)
          ++end;
        text(s_.substr(at, end - at));
        return end;
      }
    }
  }

  struct CodeRuns {
    std::vector<std::size_t> positions;
    std::size_t next = 0;
  };

  std::string_view s_;
  std::vector<Node> nodes_;
  int first_ = -1, last_ = -1;
  bool lastIsMarkup_ = false;
  std::vector<Delim> delims_;
  int delimTop_ = -1;
  std::vector<Bracket> brackets_;
  std::unordered_map<std::size_t, CodeRuns> codeRuns_;
  bool open_ = false;
};

// Spaces and line breaks as typed, and 3 points between lines.
std::string wrap(std::string body) {
  return "<div style=\"white-space: pre-wrap; -qt-line-height-type: line-distance; line-height: 3px\">" +
         body + "</div>";
}

}  // namespace

std::string approxTildes(std::string_view text) {
  if (text.find('~') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '~') {
      out += c;
      continue;
    }
    const bool neighbour = (i > 0 && text[i - 1] == '~') || (i + 1 < text.size() && text[i + 1] == '~');
    const bool escaped = i > 0 && text[i - 1] == '\\';
    if (!neighbour && !escaped) out += '\\';
    out += '~';
  }
  return out;
}

std::string richBody(std::string_view text) { return Inline(approxTildes(text)).render(); }

std::string rich(std::string_view text) { return wrap(richBody(text)); }

bool closesAll(std::string_view text) {
  const std::string tilded = approxTildes(text);
  return Inline(tilded).closed();
}

std::string plainHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  escapeInto(out, text);
  return wrap(std::move(out));
}

}  // namespace brisel::app
