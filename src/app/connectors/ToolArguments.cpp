/*
 * Turns the texts typed into a tool's fields into one JSON object, and cuts a long reply for
 * display. The object is built parameter by parameter: the type word picks a parser, and a text
 * the parser refuses still goes out, as a JSON string. The check for required fields uses the same
 * non-empty test as the building step, so a form that passes it has no required argument left out.
 */
#include "app/connectors/ToolArguments.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <locale.h>

namespace brisel::app {

namespace {

// The C locale, made once: a decimal point and nothing else, whatever the process's locale says.
locale_t cLocale() {
  // A function-local static is initialised once even when threads race to it. The locale object is
  // never freed, since later parses keep using it.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::optional<double> number(const std::string& text) {
  // strtod would skip leading white space; the whole text must be the number.
  if (text.empty() || isSpace(text.front())) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double value = strtod_l(text.c_str(), &end, cLocale());
  // The first test catches text with no number in it, the second any leftover: "1.5" passes, while
  // "1,5" stops at the comma and is refused.
  if (end == text.c_str() || end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> integer(const std::string& text) {
  std::string_view digits = text;
  bool negative = false;
  // from_chars takes a minus but no plus, so the sign comes off here and only a minus is put back:
  // "+42" is read as "42". A second sign, as in "+-5", fails the digit check.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  for (const char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  // Read with its sign, so the most negative value fits.
  const std::string signed_ = (negative ? "-" : "") + std::string(digits);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(signed_.data(), signed_.data() + signed_.size(), value);
  // Out of range is refused, not clamped: 9223372036854775808 is one past the largest value, so it
  // is sent as text.
  if (error != std::errc() || end != signed_.data() + signed_.size()) return std::nullopt;
  return value;
}

bool boolean(const std::string& text) {
  std::string lower = QString::fromStdString(text).toLower().toStdString();
  return lower == "true" || lower == "yes" || lower == "1";
}

}  // namespace

ToolArguments::Json ToolArguments::value(const std::string& type, const std::string& text) {
  if (type == "number") {
    if (const auto n = number(text)) return Json(*n);
  } else if (type == "integer") {
    if (const auto n = integer(text)) return Json(*n);
  } else if (type == "boolean") {
    // This branch has no failure case: "maybe" and " yes" both become false instead of falling
    // through to the text.
    return Json(boolean(text));
  } else if (type == "array" || type == "object") {
    if (auto container = core::MCPClient::containerValue(text)) return std::move(*container);
  }
  return Json(text);
}

ToolArguments::Json ToolArguments::of(const std::vector<core::MCPTool::Param>& params,
                                      const std::map<std::string, std::string>& values) {
  Json out = Json::object();
  for (const auto& param : params) {
    const auto it = values.find(param.name);
    // A field never edited has no entry and a cleared one has an empty text; neither adds a key.
    if (it == values.end() || it->second.empty()) continue;
    out[param.name] = value(param.type, it->second);
  }
  return out;
}

bool ToolArguments::filled(const std::vector<core::MCPTool::Param>& params,
                           const std::map<std::string, std::string>& values) {
  for (const auto& param : params) {
    if (!param.required) continue;
    const auto it = values.find(param.name);
    if (it == values.end() || it->second.empty()) return false;
  }
  return true;
}

std::string ToolArguments::shown(const std::string& text) {
  // Fewer bytes than the limit are fewer characters too.
  if (text.size() <= maxOutput) return text;
  const QString whole = QString::fromStdString(text);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, whole);
  std::size_t count = 0;
  qsizetype at = 0;
  // Steps by grapheme cluster, so the cut can't split a surrogate pair or part an accent from its
  // letter.
  while (count < maxOutput) {
    const qsizetype next = finder.toNextBoundary();
    // The text ran out before the limit: 3000 four-byte emoji are 12000 bytes, yet are returned
    // whole.
    if (next < 0) return text;
    at = next;
    ++count;
  }
  if (at >= whole.size()) return text;
  return whole.left(at).toStdString();
}

}  // namespace brisel::app
