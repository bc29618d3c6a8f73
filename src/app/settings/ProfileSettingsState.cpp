/*
 * Bridges the name field to the profile_name rules. Nothing derived is cached: each answer is
 * worked out from both texts, which is why either setter sends the same signal.
 */
#include "app/settings/ProfileSettingsState.h"

#include "app/settings/ProfileName.h"

namespace brisel::app {

void ProfileSettingsState::setDraft(const QString& draft) {
  // An unchanged text sends no signal, so a two-way binding settles.
  if (draft == draft_) return;
  draft_ = draft;
  Q_EMIT changed();
}

void ProfileSettingsState::setStored(const QString& stored) {
  if (stored == stored_) return;
  stored_ = stored;
  Q_EMIT changed();
}

bool ProfileSettingsState::dirty() const {
  return profile_name::dirty(draft_.toStdString(), stored_.toStdString());
}

QString ProfileSettingsState::savedName() const {
  const auto name = profile_name::saved(draft_.toStdString(), stored_.toStdString());
  return name ? QString::fromStdString(*name) : QString();
}

QString ProfileSettingsState::savedToast(const QString& name) {
  return QString::fromStdString(profile_name::savedToast(name.toStdString()));
}

}  // namespace brisel::app
