#pragma once

// What a request router needs of the browser page that owns it: showing one approval, and showing a
// short notice.

#include "core/records/Approval.h"

#include <functional>
#include <string>

namespace brisel::wallet {

class DappPresenter {
 public:
  virtual ~DappPresenter() = default;
  // Shows `approval` and calls `closed` on the main executor once it is no longer shown (also when
  // it could not be shown at all). A presenter that drops `closed` without calling it ends the
  // request as declined.
  virtual void present(core::Approval approval, std::function<void()> closed) = 0;
  virtual void notice(const std::string& text) = 0;
};

}  // namespace brisel::wallet
