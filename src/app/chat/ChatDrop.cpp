/*
 * Passes one dropped file on to the app model.
 */
#include "app/chat/ChatDrop.h"

#include "app/appmodel/AppModel.h"
#include "app/chat/DropPick.h"

namespace brisel::app {

void ChatDrop::setApp(AppModel* app) {
  if (app_ == app) return;
  app_ = app;
  emit appChanged();
}

bool ChatDrop::drop(const QList<QUrl>& urls) {
  if (!app_) return false;
  const auto pick = DropPick::file(urls);
  // Shown before the file is checked, so a drop that is refused can still show its note.
  if (pick.note) app_->toast(*pick.note);
  if (!pick.file) return false;
  // Set before the page changes, so a composer opened by that change finds the file waiting.
  app_->setDroppedFile(pick.file);
  if (app_->route() != Route::home) app_->open(Route::home);
  return true;
}

}  // namespace brisel::app
