#pragma once

// The Explore page's own state while it is in the page area: the tab, the search text, the category
// chip and the measured width, with every list and text its directory shows, and the page's actions
// (Return, adding or opening the typed site, the web search, asking the assistant, opening a dapp).
// Made by the page (AppRoot::explorePage); it lives as long as the page does, so the browser's face
// leaves it as it was. Lives on the main thread.

#ifndef Q_MOC_RUN
#include "app/explore/ExploreRules.h"
#include "app/shell/Toasts.h"

#include <functional>
#include <optional>
#include <string>
#endif

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class ExploreStore;
class SavedSites;

class ExploreState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The Explore page's state is made by the app.")
  Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
  Q_PROPERTY(QString q READ q WRITE setQ NOTIFY qChanged)
  Q_PROPERTY(QString cat READ cat WRITE setCat NOTIFY catChanged)
  Q_PROPERTY(double width READ width WRITE setWidth NOTIFY compactChanged)
  Q_PROPERTY(bool compact READ compact NOTIFY compactChanged)
  Q_PROPERTY(double cardWidth READ cardWidth NOTIFY compactChanged)
  Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
  Q_PROPERTY(QStringList categories READ categories CONSTANT)
  Q_PROPERTY(QVariantList newDapps READ newDapps NOTIFY tvlChanged)
  Q_PROPERTY(QVariantList trending READ trending NOTIFY tvlChanged)
  Q_PROPERTY(QString trendingKind READ trendingKind NOTIFY tvlChanged)
  Q_PROPERTY(QString trendingText READ trendingText NOTIFY tvlChanged)
  Q_PROPERTY(QString typedSite READ typedSite NOTIFY qChanged)
  Q_PROPERTY(QString typedHost READ typedHost NOTIFY qChanged)
  Q_PROPERTY(bool typedSaved READ typedSaved NOTIFY savedChanged)
  Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
  Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY rowsChanged)
  Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY rowsChanged)
  Q_PROPERTY(bool noMatch READ noMatch NOTIFY rowsChanged)
  Q_PROPERTY(QString webSearchLabel READ webSearchLabel NOTIFY rowsChanged)
  Q_PROPERTY(QString outsideText READ outsideText CONSTANT)

 public:
  struct Parts {
    AppModel& model;
    ExploreStore& store;
    SavedSites& saved;
    Toasts& toasts;
    // Opens an address in the in-app browser (the dapp's name when it is a directory dapp's site).
    std::function<void(const std::string& url, const std::optional<std::string>& dapp)> open;
    // The web search engine's host.
    std::function<std::string()> searchHost = [] { return std::string(ExploreData::defaultSearchHost); };
    std::function<std::string()> locale = {};  // the user's when none
  };

  explicit ExploreState(Parts parts, QObject* parent = nullptr);

  QString tab() const;
  void setTab(const QString& tab);
  QString q() const { return q_; }
  // A text that is not empty switches to All.
  void setQ(const QString& q);
  QString cat() const { return cat_; }
  void setCat(const QString& cat);
  double width() const { return width_; }
  void setWidth(double width);
  bool compact() const { return explore::compact(width_); }
  double cardWidth() const { return explore::cardWidth(compact()); }
  QVariantList tabs() const;
  QStringList categories() const;
  QVariantList newDapps() const;
  QVariantList trending() const;
  QString trendingKind() const;
  QString trendingText() const;
  QString typedSite() const;
  QString typedHost() const;
  bool typedSaved() const;
  QVariantList rows() const;
  bool showEmpty() const;
  QVariantList suggestions() const;
  bool noMatch() const;
  QString webSearchLabel() const;

  // Return in the search field.
  Q_INVOKABLE void submit();
  // The typed-site row: "Add to Your sites" (with the text) and "Open".
  Q_INVOKABLE void addSite(const QString& text);
  Q_INVOKABLE void openTyped();
  // The empty block: the web search and "Ask Brisel".
  Q_INVOKABLE void searchWeb();
  Q_INVOKABLE void ask();
  // Each time the directory shows: a tab request naming a tab selects it and is cleared.
  Q_INVOKABLE void appeared();
  // The TVL poll (not forced) and Trending's Retry (forced).
  Q_INVOKABLE void poll();
  Q_INVOKABLE void retry();
  // A dapp's row or card (by name): open its site; ask the assistant about it; its name was copied.
  Q_INVOKABLE void openDapp(const QString& name);
  Q_INVOKABLE void askAbout(const QString& name);
  Q_INVOKABLE void copied();
  // "Open in your browser", and "Open <name> in your browser".
  QString outsideText() const;
  Q_INVOKABLE QString outsideLabel(const QString& name) const;
  // The dapp's "https://" site, or "".
  Q_INVOKABLE QString siteOf(const QString& name) const;

 signals:
  void tabChanged();
  void qChanged();
  void catChanged();
  void compactChanged();
  void tvlChanged();
  void savedChanged();
  void rowsChanged();

 private:
  QVariantMap item(const ExploreDapp& dapp) const;
  QVariantList items(const std::vector<ExploreDapp>& dapps) const;
  std::vector<ExploreDapp> hits() const;
  std::optional<explore::EmptyBlock> block() const;
  std::string locale() const;
  void open(const std::string& url, const std::optional<std::string>& dapp, bool clear);

  AppModel& model_;
  ExploreStore& store_;
  SavedSites& saved_;
  Toasts& toasts_;
  std::function<void(const std::string&, const std::optional<std::string>&)> open_;
  std::function<std::string()> searchHost_;
  std::function<std::string()> locale_;
  explore::Tab tab_ = explore::Tab::new_;
  QString q_;
  QString cat_ = QStringLiteral("All");
  double width_ = 1000;
};

}  // namespace brisel::app
