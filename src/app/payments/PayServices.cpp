/*
 * Hands the service catalogue and the list of further services to QML as lists of maps, and
 * filters the latter by typed text. Searching takes rows QML already holds, turns them back into
 * items, matches them in the user's locale and maps the hits out again. Nothing is cached, so each
 * call rebuilds its list, and the two row converters have to agree on their keys.
 */
#include "app/payments/PayServices.h"

#include "app/kit/UserLocale.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <string>

namespace brisel::app {

namespace {

// ICU takes a 32-bit length, so the size is capped before the cast; a larger one could otherwise
// turn negative.
icu::UnicodeString unicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX))));
}

// Lower case in the locale's own rules (a Turkish dotted capital I, for one), then folded so that
// letters with no one-to-one lower case (the German sharp s) still meet.
icu::UnicodeString folded(std::string_view text, const icu::Locale& locale) {
  icu::UnicodeString s = unicode(text);
  s.toLower(locale);
  const std::string language = locale.getLanguage();
  // Folding turns "straße" into "strasse", which a search for "STRASSE" then finds. Turkish and
  // Azeri treat dotted and dotless i as separate letters, hence their own folding option.
  s.foldCase(language == "tr" || language == "az" ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
  return s;
}

// The tag key is present even without a tag, holding a null value.
QVariantMap rowOf(const PayMoreItem& item) {
  return {{"name", QString::fromStdString(item.name)},
          {"logo", QString::fromStdString(item.logo)},
          {"sub", QString::fromStdString(item.sub)},
          {"tag", item.tag ? QVariant(QString::fromStdString(*item.tag)) : QVariant()},
          {"id", QString::fromStdString(item.id())}};
}

// Reverses the row map. A missing key reads as an empty string, and the id is not read because the
// item derives it itself.
PayMoreItem itemOf(const QVariantMap& row) {
  PayMoreItem item{row.value("name").toString().toStdString(), row.value("logo").toString().toStdString(),
                   row.value("sub").toString().toStdString(), std::nullopt};
  // Keeps a missing tag distinct from an empty one, so it goes back out as null.
  if (const QVariant tag = row.value("tag"); !tag.isNull() && tag.isValid())
    item.tag = tag.toString().toStdString();
  return item;
}

}  // namespace

// "All" is matched exactly and lets every item through; a category no item has gives an empty
// list.
std::vector<PayCatalogItem> catalogRows(std::string_view category) {
  std::vector<PayCatalogItem> out;
  for (const auto& item : PaymentsData::apiCatalog())
    if (category == "All" || item.cat == category) out.push_back(item);
  return out;
}

std::vector<PayMoreItem> exploreMatches(const std::vector<PayMoreItem>& items, std::string_view query,
                                        std::string_view locale) {
  // An empty query keeps the whole list in its order.
  if (query.empty()) return items;
  // The locale constructor needs a terminated C string, which a string view does not promise, so
  // the text is copied first.
  const icu::Locale where(std::string(locale).c_str());
  const icu::UnicodeString needle = folded(query, where);
  std::vector<PayMoreItem> out;
  for (const auto& item : items) {
    // Joining the fields lets one query run across them: name "Maps" with sub "Routes" is found by
    // "maps rou". The spaces stop the end of one field from merging with the start of the next.
    const std::string joined = item.name + " " + item.sub + " " + item.tag.value_or("");
    if (folded(joined, where).indexOf(needle) >= 0) out.push_back(item);
  }
  return out;
}

QStringList PayServices::categories() const {
  QStringList out;
  for (const auto& c : PaymentsData::apiCategories()) out.append(QString::fromStdString(c));
  return out;
}

QVariantList PayServices::catalog(const QString& category) const {
  QVariantList out;
  for (const auto& item : catalogRows(category.toStdString()))
    out.append(QVariantMap{{"id", QString::fromStdString(item.id())},
                           {"name", QString::fromStdString(item.name)},
                           {"by", QString::fromStdString(item.by)},
                           {"price", QString::fromStdString(item.price)},
                           {"cat", QString::fromStdString(item.cat)}});
  return out;
}

QVariantList PayServices::moreServices() const {
  QVariantList out;
  for (const auto& item : PaymentsData::moreServices()) out.append(rowOf(item));
  return out;
}

QVariantList PayServices::search(const QVariantList& items, const QString& query) const {
  std::vector<PayMoreItem> list;
  list.reserve(static_cast<std::size_t>(items.size()));
  for (const auto& row : items) list.push_back(itemOf(row.toMap()));
  QVariantList out;
  for (const auto& item : exploreMatches(list, query.toStdString(), userLocale())) out.append(rowOf(item));
  return out;
}

}  // namespace brisel::app
