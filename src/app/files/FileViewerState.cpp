#include "app/files/FileViewerState.h"

#include "app/files/FilesStore.h"
#include "core/files/FileBodyRules.h"
#include "core/records/Attachment.h"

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
    connect(store_, &FilesStore::openFilesChanged, this, &FileViewerState::shownChanged);
    connect(store_, &FilesStore::activeChanged, this, &FileViewerState::shownChanged);
  }
  Q_EMIT storeChanged();
  Q_EMIT shownChanged();
}

QString FileViewerState::zoomText() const { return q(core::FileBodyRules::zoomText(zoom_)); }

void FileViewerState::setZoom(double wanted) {
  const double z = core::FileBodyRules::zoom(wanted);
  if (z == zoom_) return;
  zoom_ = z;
  Q_EMIT zoomChanged();
}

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
  return canAsk() ? QStringLiteral("Ask Brisel about this file")
                  : QStringLiteral("Brisel can't read this kind of file yet");
}

QVariantList FileViewerState::properties() const {
  QVariantList rows;
  const auto f = shown();
  if (!f) return rows;
  const auto row = [&](const char* label, const std::string& value) {
    rows.push_back(QVariantMap{{"label", QString::fromUtf8(label)}, {"value", q(value)}});
  };
  row("Type", f->kindLabel());
  row("Size", core::byteCountText(static_cast<std::uint64_t>(std::max<std::int64_t>(f->bytes, 0))));
  row("Added", calendar_.formatSkeleton(f->added, "yMMMdjmm"));
  if (f->project) row("Project", *f->project);
  return rows;
}

}  // namespace brisel::app
