#include "app/chat/RichText.h"

#include <cstddef>
#include <string>

namespace brisel::app {

namespace {

// A reply longer than this is shown as plain text: styling it would cost more than it shows.
constexpr std::size_t styledLimit = 200000;

bool isPunctuation(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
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

class Inline {
 public:
  explicit Inline(std::string_view text) : text_(text) {}

  std::string render() {
    std::string out;
    out.reserve(text_.size() + 32);
    renderRange(out, 0, text_.size(), 0);
    return out;
  }

 private:
  // Where the run `marker` that closes an emphasis opened at `from` starts, or npos. The closing
  // run must follow a non-space; for underscores it must not be inside a word.
  std::size_t closing(std::string_view marker, std::size_t from, std::size_t end) const {
    for (std::size_t at = from; at + marker.size() <= end; ++at) {
      if (text_[at] == '\\') {
        ++at;
        continue;
      }
      if (text_[at] == '`') {
        const std::size_t code = codeEnd(at, end);
        if (code != std::string_view::npos) {
          at = code - 1;
          continue;
        }
      }
      if (text_.compare(at, marker.size(), marker) != 0) continue;
      if (at == from || isSpace(text_[at - 1])) continue;
      // A longer run of the same character belongs to another emphasis.
      if (at + marker.size() < end && text_[at + marker.size()] == marker[0]) {
        at += marker.size();
        while (at < end && text_[at] == marker[0]) ++at;
        --at;
        continue;
      }
      if (marker[0] == '_' && at + marker.size() < end && isWordChar(text_[at + marker.size()])) continue;
      return at;
    }
    return std::string_view::npos;
  }

  // The end (one past the closing run) of a code span opened at `at`, or npos.
  std::size_t codeEnd(std::size_t at, std::size_t end) const {
    std::size_t ticks = 0;
    while (at + ticks < end && text_[at + ticks] == '`') ++ticks;
    for (std::size_t i = at + ticks; i < end;) {
      if (text_[i] != '`') {
        ++i;
        continue;
      }
      std::size_t run = 0;
      while (i + run < end && text_[i + run] == '`') ++run;
      if (run == ticks) return i + run;
      i += run;
    }
    return std::string_view::npos;
  }

  static bool safeLink(std::string_view url) {
    return url.starts_with("https://") || url.starts_with("http://") || url.starts_with("mailto:");
  }

  void renderRange(std::string& out, std::size_t begin, std::size_t end, int depth) {
    for (std::size_t at = begin; at < end;) {
      const char c = text_[at];
      if (c == '\\' && at + 1 < end && isPunctuation(text_[at + 1])) {
        escapeChar(out, text_[at + 1]);
        at += 2;
        continue;
      }
      if (c == '`') {
        const std::size_t close = codeEnd(at, end);
        if (close != std::string_view::npos) {
          std::size_t ticks = 0;
          while (text_[at + ticks] == '`') ++ticks;
          out += "<code>";
          escapeInto(out, text_.substr(at + ticks, close - ticks - at - ticks));
          out += "</code>";
          at = close;
          continue;
        }
        while (at < end && text_[at] == '`') out += text_[at++];
        continue;
      }
      if (c == '[' && depth < 8) {
        const std::size_t label = text_.find("](", at);
        const std::size_t close = label == std::string_view::npos ? label : text_.find(')', label + 2);
        if (close != std::string_view::npos && close < end && text_.find('\n', at) > close) {
          const std::string_view url = text_.substr(label + 2, close - label - 2);
          if (safeLink(url) && url.find_first_of(" \t\"<>") == std::string_view::npos) {
            out += "<a href=\"";
            escapeInto(out, url);
            out += "\">";
            renderRange(out, at + 1, label, depth + 1);
            out += "</a>";
            at = close + 1;
            continue;
          }
        }
      }
      if ((c == '*' || c == '_' || c == '~') && depth < 8) {
        std::size_t run = 0;
        while (at + run < end && text_[at + run] == c) ++run;
        const bool opens = at + run < end && !isSpace(text_[at + run]) &&
                           !(c == '_' && at > begin && isWordChar(text_[at - 1]));
        // One tilde is a tilde; two strike through.
        const std::size_t width = c == '~' ? (run == 2 ? 2 : 0) : (run >= 3 ? 3 : run);
        if (opens && width > 0 && run == width) {
          const std::string marker(width, c);
          const std::size_t close = closing(marker, at + width, end);
          if (close != std::string_view::npos) {
            const char* open = c == '~' ? "<s>" : width == 1 ? "<i>" : width == 2 ? "<b>" : "<b><i>";
            const char* shut = c == '~' ? "</s>" : width == 1 ? "</i>" : width == 2 ? "</b>" : "</i></b>";
            out += open;
            renderRange(out, at + width, close, depth + 1);
            out += shut;
            at = close + width;
            continue;
          }
        }
        for (std::size_t i = 0; i < run; ++i) out += c;
        at += run;
        continue;
      }
      escapeChar(out, c);
      ++at;
    }
  }

  std::string_view text_;
};

// Spaces and line breaks as typed, and 3 points between lines.
std::string wrap(std::string body) {
  return "<div style=\"white-space: pre-wrap; -qt-line-height-type: line-distance; line-height: 3px\">" +
         body + "</div>";
}

}  // namespace

std::string rich(std::string_view text) {
  if (text.size() > styledLimit) return plainHtml(text);
  return wrap(Inline(text).render());
}

std::string plainHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  escapeInto(out, text);
  return wrap(std::move(out));
}

}  // namespace brisel::app
