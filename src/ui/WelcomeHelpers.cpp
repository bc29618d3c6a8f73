/*
 * Computes the welcome's name and geometry from the arguments alone; the functions are static and
 * keep no state, so a view calls them again when its size changes. The geometry comes back as path
 * text or as maps the views read by key.
 */
#include "ui/WelcomeHelpers.h"

#include "core/text/Graphemes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brisel::ui {

QString WelcomeHelpers::cleanName(const QString& typed) {
  // White space and line breaks as Unicode counts them, at both ends only.
  qsizetype start = 0;
  qsizetype end = typed.size();
  const auto spaceAt = [&](qsizetype at, bool fromEnd) {
    const QChar c = typed.at(at);
    if (c.isSurrogate()) {
      // A character outside the 16-bit range takes two units, so its other half is found forwards
      // from the start and backwards from the end. A half with no neighbour counts as no space and
      // stops the trim.
      const qsizetype other = fromEnd ? at - 1 : at + 1;
      if (other < 0 || other >= typed.size()) return false;
      const char32_t code =
          fromEnd ? QChar::surrogateToUcs4(typed.at(other), c) : QChar::surrogateToUcs4(c, typed.at(other));
      return QChar::isSpace(code);
    }
    return c.isSpace();
  };
  while (start < end && spaceAt(start, false)) ++start;
  while (end > start && spaceAt(end - 1, true)) --end;
  // Trimming before the cut keeps leading spaces from using up the 40 characters.
  const std::string trimmed = typed.mid(start, end - start).toStdString();
  return QString::fromStdString(core::graphemePrefix(trimmed, maxNameCharacters));
}

QVariantMap WelcomeHelpers::layout(double width) {
  // At 1000 wide the film takes 460, the page 540 and the headline is 90.72; at 1400 the film
  // stops at 620 and the headline at 92.
  const double film = width > 860 ? std::min(width * 0.46, 620.0) : 0;
  const double page = width - film;
  const double headline = std::clamp(page * 0.168, 52.0, 92.0);
  return {{"film", film}, {"page", page}, {"headline", headline}};
}

QString WelcomeHelpers::gridPath(double width, double height) {
  QString out;
  const auto number = [](double v) { return QString::number(v, 'f', 2); };
  for (double x = 0; x <= width; x += gridStep) {
    out += QStringLiteral("M%1 0 L%1 %2 ").arg(number(x), number(height));
  }
  for (double y = 0; y <= height; y += gridStep) {
    out += QStringLiteral("M0 %1 L%2 %1 ").arg(number(y), number(width));
  }
  return out.trimmed();
}

QVariantList WelcomeHelpers::dialTicks(double width, double height) {
  QVariantList out;
  const double cx = width / 2;
  const double cy = height / 2;
  const double r = width / 2;
  for (int i = 0; i < tickCount; ++i) {
    const double a = static_cast<double>(i) / tickCount * 2 * std::numbers::pi;
    // Ticks stand 9 degrees apart and every fifth is long, which makes eight long ones, 45 degrees
    // apart.
    const bool major = i % 5 == 0;
    const double length = major ? 22 : 14;
    out << QVariantMap{{"x1", cx + (r - length) * std::cos(a)},
                       {"y1", cy + (r - length) * std::sin(a)},
                       {"x2", cx + r * std::cos(a)},
                       {"y2", cy + r * std::sin(a)},
                       {"major", major}};
  }
  return out;
}

}  // namespace brisel::ui
