/*
 * Builds the file store with a callback that turns a failed save or a refused one into an error
 * toast.
 */
#include "app/stores/LocalJSON.h"

#include <string>

namespace brisel::app {

LocalJSON::LocalJSON(std::optional<std::filesystem::path> folder, Toasts& toasts,
                     platform::MainExecutor& main, core::JSONFileStore::UnixClock clock)
    : store_(
          std::move(folder),
          [&toasts, &main](const std::string&, core::JSONFileStore::Failure why) {
            const auto text = why == core::JSONFileStore::Failure::unread ? unreadText : saveFailedText;
            // The text views a static constant, so the queued job needs no copy.
            main.post([&toasts, text] { toasts.show(std::string(text), Toasts::Kind::error); });
          },
          std::move(clock)) {}

}  // namespace brisel::app
