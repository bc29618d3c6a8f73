/*
 * Filters the store's files into a cached vector of rows and serves that vector to QML by role. A
 * setter that changes the store, query, group or project announces its own property and then calls
 * rebuild(), which also runs when the store reports changed files. rebuild() compares the new
 * rows, empty flag and note with the cached ones, so it signals only what differs. Row dates are
 * formatted on request with a replaceable clock and calendar rather than stored.
 */
#include "app/files/FileListModel.h"

#include "app/stores/FilesStore.h"

#include <array>
#include <optional>

namespace brisel::app {

namespace {

// groupIndex() returns the enum's numeric value, while setGroupIndex() and groupTitles() go by
// position here, so the order has to match the enumerators' values for an index to round-trip.
constexpr std::array<core::HFile::Group, 5> kGroups{core::HFile::Group::all, core::HFile::Group::docs,
                                                    core::HFile::Group::pdfs, core::HFile::Group::tables,
                                                    core::HFile::Group::images};

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

FileListModel::FileListModel(QObject* parent)
    : QAbstractListModel(parent),
      now_([] { return platform::Date::now(); }),
      calendar_(core::UserCalendar::current()) {
  // Seeded so that a first rebuild() with an empty query finds the note unchanged and does not
  // announce it.
  note_ = emptyNote();
}

void FileListModel::setCalendar(std::function<platform::Date()> now, core::UserCalendar calendar) {
  now_ = std::move(now);
  calendar_ = std::move(calendar);
  // Only the date role depends on the clock and calendar, so the rows stay and just that role is
  // refreshed. With no rows, count() - 1 would be -1.
  if (!shown_.empty()) Q_EMIT dataChanged(index(0), index(count() - 1), {WhenRole});
}

void FileListModel::setStore(FilesStore* store) {
  if (store == store_) return;
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  if (store_) connect(store_, &FilesStore::filesChanged, this, &FileListModel::rebuild);
  Q_EMIT storeChanged();
  rebuild();
}

void FileListModel::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  Q_EMIT queryChanged();
  rebuild();
}

void FileListModel::setGroupIndex(int index) {
  // With five groups, 0 to 4 are accepted; -1, 5 and the current group return without a signal.
  if (index < 0 || index >= static_cast<int>(kGroups.size()) || kGroups[index] == group_) return;
  group_ = kGroups[index];
  Q_EMIT groupChanged();
  rebuild();
}

void FileListModel::setProject(const QString& project) {
  if (project == project_) return;
  project_ = project;
  Q_EMIT projectChanged();
  rebuild();
}

QStringList FileListModel::groupTitles() const {
  QStringList titles;
  for (auto g : kGroups) titles << q(std::string(core::HFile::title(g)));
  return titles;
}

bool FileListModel::libraryEmpty() const { return !store_ || store_->files().empty(); }

bool FileListModel::matches(const core::HFile& file, const std::string& query, core::HFile::Group group) {
  if (!file.matches(group)) return false;
  return query.empty() || q(file.name).contains(q(query), Qt::CaseInsensitive);
}

std::string FileListModel::emptyNote(const std::string& query) {
  return query.empty() ? "No files of this type yet." : "No files match \"" + query + "\".";
}

QString FileListModel::emptyNote() const { return q(emptyNote(query_.toStdString())); }

void FileListModel::rebuild() {
  std::vector<core::HFile> shown;
  if (store_) {
    const std::string query = query_.toStdString();
    // An empty project turns the project test off. With one set, a file that has no project never
    // compares equal and is left out.
    const std::optional<std::string> project =
        project_.isEmpty() ? std::nullopt : std::optional<std::string>(project_.toStdString());
    for (const auto& f : store_->files())
      if ((!project || f.project == project) && matches(f, query, group_)) shown.push_back(f);
  }
  if (shown != shown_) {
    // Taken before the move below replaces the old rows.
    const bool counted = shown.size() != shown_.size();
    beginResetModel();
    shown_ = std::move(shown);
    endResetModel();
    if (counted) Q_EMIT countChanged();
  }
  // This looks at the store, not at the filtered rows, so a search without hits leaves it false.
  if (libraryEmpty() != libraryEmpty_) {
    libraryEmpty_ = libraryEmpty();
    Q_EMIT libraryEmptyChanged();
  }
  if (emptyNote() != note_) {
    note_ = emptyNote();
    Q_EMIT emptyNoteChanged();
  }
}

int FileListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  // Keeps the vector access below within range.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const auto& f = shown_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case IdRole:
      return q(f.id);
    case Qt::DisplayRole:
    case NameRole:
      return q(f.name);
    case DetailsRole:
      return q(f.detailsLine());
    case WhenRole:
      return q(f.whenText(now_(), calendar_));
    case SymbolRole:
      return q(std::string(f.symbol()));
    case ReadableRole:
      return f.readable();
    default:
      return {};
  }
}

QHash<int, QByteArray> FileListModel::roleNames() const {
  return {{IdRole, "fileId"}, {NameRole, "name"},     {DetailsRole, "details"},
          {WhenRole, "when"}, {SymbolRole, "symbol"}, {ReadableRole, "readable"}};
}

}  // namespace brisel::app
