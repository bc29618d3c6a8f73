/*
 * Follows the store's open tabs and active id, and turns the shown file into the body the viewer
 * draws. follow() compares the shown file with the one last loaded, picks a body by kind and, for
 * text, code and tables, asks the store for the contents through a callback. setBody() alone fills
 * the body fields, so they change together under one signal. The getters for the name, properties
 * and actions work out the shown file afresh on each call.
 */
#include "app/files/FileViewerState.h"

#include "app/stores/FilesStore.h"
#include "core/files/FileBodyRules.h"
#include "core/records/Attachment.h"

#include "core/files/FileText.h"

#include <QPointer>
#include <QVariantMap>

namespace brisel::app {

namespace {
QString q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

FileViewerState::FileViewerState(QObject* parent)
    : QObject(parent), calendar_(core::UserCalendar::current()) {}

void FileViewerState::setStore(FilesStore* store) {
  if (store == store_) return;
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  if (store_) {
    // Both signals matter: a change in the tabs can move the fallback to another first tab, even
    // when the active id stays the same.
    connect(store_, &FilesStore::openFilesChanged, this, &FileViewerState::follow);
    connect(store_, &FilesStore::activeChanged, this, &FileViewerState::follow);
  }
  Q_EMIT storeChanged();
  follow();
}

void FileViewerState::follow() {
  // The body is settled first: a view that redraws on the new file must never see the old body.
  if (const auto file = shown(); file != loaded_) {
    // Set before any setBody() call, because the table branch there takes the file's size and
    // separator from loaded_.
    loaded_ = file;
    // Each change of file takes a new number, which dates the reads. If file A starts read 1 and B
    // then starts read 2, A's late answer carries 1, no longer equals reading_ and is dropped.
    const int reading = ++reading_;
    using Kind = core::HFile::Kind;
    const Kind kind = file ? file->kind() : Kind::other;
    if (!file) {
      setBody({}, std::nullopt);
    } else if (kind == Kind::image) {
      setBody(QStringLiteral("image"), std::nullopt);
    } else if (kind == Kind::pdf) {
      setBody(QStringLiteral("pdf"), std::nullopt);
    } else if (kind == Kind::other) {
      setBody(QStringLiteral("unreadable"), std::nullopt);
    } else {
      // The new body comes with its text, unless another file is shown by then.
      setBody({}, std::nullopt);
      store_->text(*file, core::FileText::viewLimit,
                   [self = QPointer<FileViewerState>(this), reading, kind](std::optional<std::string> text) {
                     // The pointer is tested first, since the viewer may be destroyed before the
                     // store answers.
                     if (!self || self->reading_ != reading) return;
                     // A read that yields no text ends in the same body as an unsupported kind.
                     if (!text) return self->setBody(QStringLiteral("unreadable"), std::nullopt);
                     self->setBody(kind == Kind::code    ? QStringLiteral("code")
                                   : kind == Kind::table ? QStringLiteral("table")
                                                         : QStringLiteral("text"),
                                   text);
                   });
    }
  }
  // Sent even when the file equals the loaded one; the body then stays as it is and no new read
  // starts.
  Q_EMIT shownChanged();
}

void FileViewerState::setBody(QString body, const std::optional<std::string>& text) {
  body_ = std::move(body);
  // Every field is emptied first, because at most one branch below refills its own; otherwise a
  // table's rows would outlive a switch to plain text.
  text_.clear();
  textLines_.clear();
  codeLines_.clear();
  tableRows_.clear();
  tableColumns_ = 0;
  tableFooter_.clear();
  if (text && body_ == QLatin1String("text")) {
    text_ = q(*text);
    const auto rows = core::FileBodyRules::textRows(*text);
    textLines_.reserve(static_cast<qsizetype>(rows.size()));
    for (const auto row : rows)
      textLines_.push_back(QString::fromUtf8(row.data(), static_cast<qsizetype>(row.size())));
  }
  if (text && body_ == QLatin1String("code")) {
    const auto lines = core::FileBodyRules::codeLines(*text);
    codeLines_.reserve(static_cast<qsizetype>(lines.size()));
    for (const auto line : lines)
      codeLines_.push_back(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
  }
  if (text && body_ == QLatin1String("table") && loaded_) {
    // A file longer than the viewer reads is split from its first part only.
    const bool whole = loaded_->bytes <= core::FileText::viewLimit;
    auto table = core::FileBodyRules::table(core::CSV::rows(*text, core::CSV::separator(*loaded_)), whole);
    tableRows_.reserve(static_cast<qsizetype>(table.rows.size()));
    for (const auto& row : table.rows) {
      QStringList cells;
      cells.reserve(static_cast<qsizetype>(row.size()));
      for (const auto& cell : row) cells.push_back(q(cell));
      tableRows_.push_back(cells);
    }
    tableColumns_ = static_cast<int>(table.columns);
    if (table.footer) tableFooter_ = q(*table.footer);
  }
  Q_EMIT bodyChanged();
}

QUrl FileViewerState::copyUrl() const {
  const auto f = shown();
  return f && store_ ? store_->copyUrl(q(f->id)) : QUrl();
}

void FileViewerState::preview() {
  if (const auto f = shown(); f && store_) store_->preview(*f);
}

void FileViewerState::saveCopy(const QUrl& target) {
  if (const auto f = shown(); f && store_) store_->saveCopyId(q(f->id), target);
}

QString FileViewerState::zoomText() const { return q(core::FileBodyRules::zoomText(zoom_)); }

void FileViewerState::setZoom(double wanted) {
  const double z = core::FileBodyRules::zoom(wanted);
  // The adjusted value is compared, not the wanted one, so a request that the rule maps to the
  // current zoom emits nothing.
  if (z == zoom_) return;
  zoom_ = z;
  Q_EMIT zoomChanged();
}

// Returns a copy, so a caller's file stays valid when the store's list of tabs changes. An active
// id that matches no open tab also ends at the first tab.
std::optional<core::HFile> FileViewerState::shown() const {
  if (!store_ || store_->openFiles().empty()) return std::nullopt;
  for (const auto& f : store_->openFiles())
    if (store_->active() == f.id) return f;
  return store_->openFiles().front();
}

QString FileViewerState::shownId() const {
  const auto f = shown();
  return f ? q(f->id) : QString();
}

QString FileViewerState::shownName() const {
  const auto f = shown();
  return f ? q(f->name) : QString();
}

bool FileViewerState::isPdf() const {
  const auto f = shown();
  return f && f->kind() == core::HFile::Kind::pdf;
}

bool FileViewerState::canAsk() const {
  const auto f = shown();
  return f && f->readable();
}

QString FileViewerState::askTip() const {
  if (canAsk()) return QStringLiteral("Ask Brisel about this file");
  // A file of a kind Brisel reads, over the reader's bound: its size is the reason, not its kind.
  if (const auto f = shown(); f && f->tooLargeToRead()) return QString::fromUtf8(tooLargeTip);
  return QStringLiteral("Brisel can't read this kind of file yet");
}

QVariantList FileViewerState::properties() const {
  QVariantList rows;
  const auto f = shown();
  if (!f) return rows;
  const auto row = [&](const char* label, const std::string& value) {
    rows.push_back(QVariantMap{{"label", QString::fromUtf8(label)}, {"value", q(value)}});
  };
  row("Type", f->kindLabel());
  // A negative size is raised to 0 before the unsigned cast; -1 would otherwise become an enormous
  // count.
  row("Size", core::byteCountText(static_cast<std::uint64_t>(std::max<std::int64_t>(f->bytes, 0))));
  row("Added", calendar_.formatSkeleton(f->added, "yMMMdjmm"));
  if (f->project) row("Project", *f->project);
  return rows;
}

}  // namespace brisel::app
