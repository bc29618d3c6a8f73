#pragma once

// The app's one way to keep a store's records in a file of the data folder ("activity.json",
// "calendar.json", "payments.json", ...): the file handling of core::JSONFileStore, with a failed
// save told to the user by a toast. The stores own their record types and file names; no two stores
// share a name. Used on the main thread.

#include "app/shell/Toasts.h"
#include "core/json/JSONFileStore.h"
#include "platform/MainExecutor.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace brisel::app {

class LocalJSON {
 public:
  static constexpr std::string_view saveFailedText =
      "Couldn't save your changes. Check free space on this device.";
  // The toast of a save refused because the file could not be read at start.
  static constexpr std::string_view unreadText =
      "Couldn't read your saved data, so changes aren't saved until Brisel starts again.";

  // `folder` is the data folder ($XDG_DATA_HOME/Brisel), absent when there is none. A failed save
  // posts its toast to `main`, so save() returns before the toast shows. With no clock, the system
  // clock names moved-aside files. `toasts` and `main` must outlive it.
  LocalJSON(std::optional<std::filesystem::path> folder, Toasts& toasts, platform::MainExecutor& main,
            core::JSONFileStore::UnixClock clock = {});

  std::optional<std::filesystem::path> dir() const { return store_.dir(); }

  // The decoded file, or nothing (missing, moved aside when damaged, or held in place for this run
  // when the system could not read it).
  template <class T>
  std::optional<T> load(std::string_view name) const {
    return store_.template load<T>(name);
  }

  // True when the whole file was written; a failure is logged and shown as an error toast.
  template <class T>
  bool save(const T& value, std::string_view name) const {
    return store_.save(value, name);
  }

  // For an owner that reads its file itself: after a system read error, no save replaces it this run.
  void hold(std::string_view name) const { store_.hold(name); }
  bool held(std::string_view name) const { return store_.held(name); }

 private:
  core::JSONFileStore store_;
};

}  // namespace brisel::app
