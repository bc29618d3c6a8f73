#include "app/stores/LocalJSON.h"

#include <string>

namespace brisel::app {

LocalJSON::LocalJSON(std::optional<std::filesystem::path> folder, Toasts& toasts,
                     platform::MainExecutor& main, core::JSONFileStore::UnixClock clock)
    : store_(
          std::move(folder),
          [&toasts, &main](const std::string&) {
            main.post([&toasts] { toasts.show(std::string(saveFailedText), Toasts::Kind::error); });
          },
          std::move(clock)) {}

}  // namespace brisel::app
