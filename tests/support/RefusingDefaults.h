#pragma once

// A settings file whose every write fails as on a full disk while `refuse` holds, and is written as
// usual otherwise.

#include "platform/AtomicFile.h"
#include "platform/UserDefaults.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string_view>

namespace brisel::test {

inline std::shared_ptr<platform::UserDefaults> refusingDefaults(const std::filesystem::path& file,
                                                                std::shared_ptr<std::atomic<bool>> refuse) {
  return std::make_shared<platform::UserDefaults>(
      file, [refuse = std::move(refuse)](const std::filesystem::path& path, std::string_view bytes) {
        if (refuse && refuse->load())
          throw platform::FileError("Couldn't write: No space left on device", "No space left on device");
        platform::writeFileAtomically(path, bytes, 0600);
      });
}

}  // namespace brisel::test
