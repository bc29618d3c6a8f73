/*
 * Holds a list of web sites as the rows of a list model and writes the whole list to the settings
 * on each change. add() and remove() build the next list beside the current one, save() stores it,
 * and replace() swaps it in and signals only after that worked, so the rows never run ahead of the
 * settings. A stored value that could not be read waits in damaged_ until the first successful
 * save has put it aside. Sites are matched by host and port through siteKey(), while data() works
 * out names and logos on every read.
 */
#include "app/stores/SavedSites.h"

#include "app/shell/SaveToast.h"
#include "app/stores/WebAddress.h"
#include "core/text/Graphemes.h"
#include "platform/Text.h"
#include "platform/Url.h"

#include <algorithm>
#include <cmath>

namespace brisel::app {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

SavedSites::SavedSites(Parts parts, QObject* parent)
    : QAbstractListModel(parent),
      defaults_(std::move(parts.defaults)),
      directoryName_(std::move(parts.directoryName)),
      now_(std::move(parts.now)),
      toasts_(parts.toasts) {
  if (!defaults_) return;
  const auto stored = defaults_->value(key);
  if (!stored) return;
  // A value that is not a string and a string that does not decode end alike: the rows start empty
  // and the raw value is held for save(). Nothing is written here.
  std::optional<std::vector<core::SavedSite>> read;
  if (stored->is_string()) read = core::decodeSavedSites(stored->get_ref<const std::string&>());
  if (read)
    sites_ = std::move(*read);
  else
    damaged_ = *stored;
}

// A stored entry without a host is compared by its whole text, so that two such entries are not
// taken for one site.
std::string SavedSites::siteKey(const std::string& url) { return web_address::siteKey(url).value_or(url); }

std::string SavedSites::name(const core::SavedSite& site) {
  const std::string_view trimmed = platform::trimmingWhiteSpace(site.title);
  // Length is counted in graphemes, not bytes, so an accented letter counts once. A title of 28 is
  // used as it is; one of 29 gives way to the host.
  if (!trimmed.empty() && core::graphemeCount(trimmed) <= nameLength) return std::string(trimmed);
  std::string host = web_address::host(site.url);
  if (host.empty()) host = site.url;
  if (host.starts_with("www.")) host.erase(0, 4);
  return host;
}

std::string SavedSites::favicon(const std::string& url) {
  std::string host = web_address::host(url);
  if (host.empty()) return {};
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  return "https://" + host + "/favicon.ico";
}

QString SavedSites::typedSite(const QString& typed) const {
  return text(web_address::typedSite(typed.toStdString()).value_or(""));
}

QString SavedSites::hostOf(const QString& url) const { return text(web_address::host(url.toStdString())); }

bool SavedSites::contains(const QString& url) const {
  const auto key = web_address::siteKey(url.toStdString());
  if (!key) return false;
  return std::any_of(sites_.begin(), sites_.end(),
                     [&](const auto& site) { return siteKey(site.url) == *key; });
}

void SavedSites::add(const QString& url, const QString& title) {
  const std::string address = url.toStdString();
  const auto key = web_address::siteKey(address);
  if (!key) return;
  const auto parsed = platform::Url::tryParse(address);
  std::string scheme = parsed ? platform::asciiLowercased(parsed->scheme()) : std::string();
  if (scheme.empty()) scheme = "https";
  std::vector<core::SavedSite> next;
  next.push_back({scheme + "://" + *key, title.toStdString()});
  for (const auto& site : sites_) {
    // Leaving out the old entry of the same site means that adding it again moves it to the top
    // with the new title.
    if (siteKey(site.url) != *key) next.push_back(site);
  }
  if (save(next)) replace(std::move(next));
}

void SavedSites::remove(const QString& url) {
  const auto key = web_address::siteKey(url.toStdString());
  if (!key) return;
  std::vector<core::SavedSite> next;
  for (const auto& site : sites_) {
    if (siteKey(site.url) != *key) next.push_back(site);
  }
  // Filtering can only drop entries, so an equal size means nothing matched and the views are
  // spared a reset.
  if (save(next) && next.size() != sites_.size()) replace(std::move(next));
}

void SavedSites::replace(std::vector<core::SavedSite> next) {
  const int before = count();
  beginResetModel();
  sites_ = std::move(next);
  endResetModel();
  // Adding a site that was already saved changes the rows but may leave the count as it was;
  // sitesChanged is sent either way.
  if (count() != before) emit countChanged();
  emit sitesChanged();
}

bool SavedSites::save(const std::vector<core::SavedSite>& sites) {
  // A list that cannot be stored is not shown either: the rows stay what the settings hold.
  if (!defaults_) return true;
  std::string encoded;
  try {
    encoded = core::encodeSavedSites(sites);
  } catch (const std::exception& e) {
    // Encoding fails before anything is written, so both the settings and the rows keep the
    // earlier list.
    SaveToast::failed(toasts_, "Your sites", e.what());
    return false;
  }
  if (damaged_) {
    // What could not be read is not lost: it stays in the settings under a name of its own.
    const auto stamp = static_cast<long long>(std::floor(now_().unixSeconds()));
    std::string aside = std::string(key) + ".corrupt-" + std::to_string(stamp);
    // Two values put aside within one second must not overwrite each other: if
    // "….corrupt-1700000000" is taken, the next name tried ends in "-1", then "-2".
    for (int n = 1; defaults_->value(aside); ++n)
      aside = std::string(key) + ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(n);
    // The value put aside and the new list go into one set() call. damaged_ is cleared only after
    // it succeeds, so a failed attempt is made again by the next save.
    if (!SaveToast::attempt(toasts_, "Your sites",
                            [&] { defaults_->set({{aside, *damaged_}, {std::string(key), encoded}}); }))
      return false;
    damaged_.reset();
    return true;
  }
  return SaveToast::attempt(toasts_, "Your sites", [&] { defaults_->set(key, encoded); });
}

// The list is flat: a valid parent is itself a row, and rows have no children.
int SavedSites::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant SavedSites::data(const QModelIndex& index, int role) const {
  // Rejects rows outside the list, which keeps the indexing below in range.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const auto& site = sites_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case urlRole:
      return text(site.url);
    case titleRole:
      return text(site.title);
    case Qt::DisplayRole:
    case nameRole:
      return text(name(site));
    case hostRole:
      return text(web_address::host(site.url));
    case logoKeyRole: {
      const std::string host = web_address::host(site.url);
      const auto listed = directoryName_ && !host.empty() ? directoryName_(host) : std::nullopt;
      return text(listed.value_or(""));
    }
    // The counterpart of logoKeyRole: a listed host gets no remote address, any other host gets
    // its favicon's. Without a directoryName_ function no host counts as listed.
    case logoRemoteRole: {
      const std::string host = web_address::host(site.url);
      const bool listed = directoryName_ && !host.empty() && directoryName_(host).has_value();
      return text(listed ? std::string() : favicon(site.url));
    }
    default:
      return {};
  }
}

QHash<int, QByteArray> SavedSites::roleNames() const {
  return {{urlRole, "url"},   {titleRole, "title"},     {nameRole, "name"},
          {hostRole, "host"}, {logoKeyRole, "logoKey"}, {logoRemoteRole, "logoRemote"}};
}

}  // namespace brisel::app
