/*
 * Reads GNOME's animation switch through GSettings and reports its opposite as the wish for less
 * motion. The constructor opens the settings only when both the schema and the key exist;
 * otherwise settings_ stays null, reduce() answers false and the destructor has nothing to
 * release.
 */
#include "app/host/MotionSetting.h"

#include <gio/gio.h>

namespace brisel::app {

namespace {

constexpr const char* schema = "org.gnome.desktop.interface";
constexpr const char* key = "enable-animations";

}  // namespace

MotionSetting::MotionSetting(std::function<void(bool reduce)> changed) : changed_(std::move(changed)) {
  // g_settings_new() aborts the process for a schema that is not installed: look it up first.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return;
  GSettingsSchema* found = g_settings_schema_source_lookup(source, schema, TRUE);
  if (!found) return;
  // GSettings also aborts on reading a key its schema lacks, so a schema without this one is
  // treated like a missing schema.
  const bool hasKey = g_settings_schema_has_key(found, key);
  g_settings_schema_unref(found);
  if (!hasKey) return;
  auto* settings = g_settings_new(schema);
  settings_ = settings;
  if (changed_) {
    handler_ =
        g_signal_connect(settings, "changed::enable-animations", G_CALLBACK(&MotionSetting::onChanged), this);
  }
}

MotionSetting::~MotionSetting() {
  if (!settings_) return;
  if (handler_) g_signal_handler_disconnect(settings_, handler_);
  g_object_unref(settings_);
}

bool MotionSetting::reduce() const {
  return settings_ && !g_settings_get_boolean(static_cast<GSettings*>(settings_), key);
}

void MotionSetting::onChanged(void*, const char*, void* self) {
  auto* setting = static_cast<MotionSetting*>(self);
  if (setting->changed_) setting->changed_(setting->reduce());
}

}  // namespace brisel::app
