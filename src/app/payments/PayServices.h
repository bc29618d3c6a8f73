#pragma once

#ifndef Q_MOC_RUN
#include "app/stores/PayAmount.h"

#include <string>
#include <string_view>
#include <vector>
#endif

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The services tab's catalogue rows for a category chip ("All" keeps every row), in catalogue order;
// the category compares exactly.
std::vector<PayCatalogItem> catalogRows(std::string_view category);

// The explore sheet's search: the items, in order, whose name, sub and tag joined by single spaces
// (no tag: nothing after the last space) contain `query` without regard to letter case in `locale`
// (an ICU locale id); every item for an empty query. The query is taken exactly as typed.
std::vector<PayMoreItem> exploreMatches(const std::vector<PayMoreItem>& items, std::string_view query,
                                        std::string_view locale);

// What the services tab and the explore sheet show, for the views: rows as maps of their fields
// plus "id"; the search in the user's locale.
class PayServices : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit PayServices(QObject* parent = nullptr) : QObject(parent) {}

  Q_INVOKABLE QStringList categories() const;
  Q_INVOKABLE QVariantList catalog(const QString& category) const;
  Q_INVOKABLE QVariantList moreServices() const;
  // `items` as moreServices() gives them (maps of name, logo, sub, tag, id).
  Q_INVOKABLE QVariantList search(const QVariantList& items, const QString& query) const;
  // What choosing a service asks the assistant.
  Q_INVOKABLE QString question(const QString& name) const { return QStringLiteral("Tell me about ") + name; }
};

}  // namespace brisel::app
