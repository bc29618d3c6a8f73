#pragma once

// "Your sites": the user's own short list of web sites, newest first, kept in the settings under
// "briselSavedSites". Sites are told apart by their host and port (the scheme does not count), so the
// http and the https address of one site are the same site, and a site on another port is another.
// A stored list that does not read is kept aside under its key plus ".corrupt-" plus the time before
// the first change writes the new one; the list then starts empty. Lives on the main thread.

#ifndef Q_MOC_RUN
#include "core/records/SavedSite.h"
#include "platform/Date.h"
#include "platform/UserDefaults.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class Toasts;

class SavedSites : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The saved sites are made by the app.")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  static constexpr std::string_view key = "briselSavedSites";
  // A title longer than this (after trimming) is not used as the name.
  static constexpr std::size_t nameLength = 28;

  enum Role { urlRole = Qt::UserRole + 1, titleRole, nameRole, hostRole, logoKeyRole, logoRemoteRole };

  struct Parts {
    std::shared_ptr<platform::UserDefaults> defaults;  // none: the list lives in memory only
    // The Explore directory's name of a host, for a chip's logo.
    std::function<std::optional<std::string>(const std::string& host)> directoryName = {};
    std::function<platform::Date()> now = platform::Date::now;
    // Where a list that cannot be written says so (the rows then stay as stored); none: only logged.
    Toasts* toasts = nullptr;
  };

  explicit SavedSites(Parts parts, QObject* parent = nullptr);

  const std::vector<core::SavedSite>& sites() const { return sites_; }
  int count() const { return static_cast<int>(sites_.size()); }

  // Whether a saved site has the address's host and port; false for an address without a host.
  Q_INVOKABLE bool contains(const QString& url) const;
  // Saves the address's site ("scheme://host[:port]", https when it names no scheme) at the top,
  // in place of any site of the same host and port; nothing for an address without a host.
  Q_INVOKABLE void add(const QString& url, const QString& title);
  // Removes every site of the address's host and port; nothing for an address without a host.
  Q_INVOKABLE void remove(const QString& url);

  // The add-site sheet: the typed text as a site address ("" for none; a bare machine name and a
  // text ending in "." are none), and an address's host ("" for none).
  Q_INVOKABLE QString typedSite(const QString& text) const;
  Q_INVOKABLE QString hostOf(const QString& url) const;

  // ---- the rules, public for their tests ----
  // A site's host and port as compared; the whole text when it has no host.
  static std::string siteKey(const std::string& url);
  // The trimmed title when it is 1 to 28 characters long, else the host without a leading "www.".
  static std::string name(const core::SavedSite& site);
  // The favicon of a site not in the directory: always over https, from the parsed host.
  static std::string favicon(const std::string& url);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();
  void sitesChanged();

 private:
  void replace(std::vector<core::SavedSite> next);
  // Stores `sites` as the list; false (with the save toast) when it could not be stored.
  bool save(const std::vector<core::SavedSite>& sites);

  std::shared_ptr<platform::UserDefaults> defaults_;
  std::function<std::optional<std::string>(const std::string&)> directoryName_;
  std::function<platform::Date()> now_;
  Toasts* toasts_ = nullptr;
  std::vector<core::SavedSite> sites_;
  std::optional<nlohmann::json> damaged_;  // a stored value that did not read, until kept aside
};

}  // namespace brisel::app
