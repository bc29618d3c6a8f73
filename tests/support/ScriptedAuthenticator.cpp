/*
 * Plays back scripted answers to password prompts. The `will...` methods queue outcomes, and both
 * kinds of prompt go through `next`, which notifies the listener, records the prompt and takes the
 * oldest outcome.
 */
#include "support/ScriptedAuthenticator.h"

#include "platform/crypto/Digest.h"

namespace brisel::support {

using platform::asBytes;
using platform::SecretBytes;

void ScriptedAuthenticator::willAnswer(std::string_view password) {
  std::lock_guard guard(lock_);
  script_.push_back({Status::success, std::string(password), {}});
}

void ScriptedAuthenticator::willCancel() {
  std::lock_guard guard(lock_);
  script_.push_back({Status::cancelled, {}, {}});
}

void ScriptedAuthenticator::willFail(std::string message) {
  std::lock_guard guard(lock_);
  script_.push_back({Status::failed, {}, std::move(message)});
}

void ScriptedAuthenticator::onPrompt(std::function<void(const std::string& reason)> asked) {
  std::lock_guard guard(lock_);
  asked_ = std::move(asked);
}

platform::DeviceAuthenticator::Answer ScriptedAuthenticator::next(std::string prompt) {
  std::function<void(const std::string&)> asked;
  {
    std::lock_guard guard(lock_);
    // The listener is copied and called without the lock, so it may call back into this object,
    // even `willAnswer` to supply the answer this very prompt takes.
    asked = asked_;
  }
  if (asked) asked(prompt);
  std::lock_guard guard(lock_);
  // Recorded before the script is checked, so a prompt that finds it empty is listed as well.
  prompts_.push_back(std::move(prompt));
  Answer answer;
  if (script_.empty()) {
    answer.status = Status::cancelled;
    return answer;
  }
  const Scripted s = std::move(script_.front());
  script_.pop_front();
  answer.status = s.status;
  answer.message = s.message;
  // The password is filled in on success only.
  if (s.status == Status::success) answer.password = SecretBytes(asBytes(s.password));
  return answer;
}

platform::DeviceAuthenticator::Answer ScriptedAuthenticator::requestPassword(std::string_view reason) {
  return next(std::string(reason));
}

platform::DeviceAuthenticator::Answer ScriptedAuthenticator::choosePassword(std::string_view reason) {
  return next("choose: " + std::string(reason));
}

std::vector<std::string> ScriptedAuthenticator::prompts() const {
  std::lock_guard guard(lock_);
  return prompts_;
}

}  // namespace brisel::support
