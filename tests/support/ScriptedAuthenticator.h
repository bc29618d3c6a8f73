#pragma once

#include "platform/DeviceAuth.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::support {

// Answers from a script, for tests: each prompt takes the next scripted answer (a prompt with an
// empty script is cancelled) and is recorded with its reason.
class ScriptedAuthenticator final : public platform::DeviceAuthenticator {
 public:
  void willAnswer(std::string_view password);
  void willCancel();
  void willFail(std::string message);
  // `asked` hears each prompt's reason on the prompting thread, before it is answered (a test may act
  // at that point of a flow); none: nothing.
  void onPrompt(std::function<void(const std::string& reason)> asked);

  Answer requestPassword(std::string_view reason) override;
  Answer choosePassword(std::string_view reason) override;

  std::vector<std::string> prompts() const;  // the reasons shown, in order ("choose: " marks choosing)

 private:
  Answer next(std::string prompt);

  struct Scripted {
    Status status;
    std::string password;
    std::string message;
  };
  mutable std::mutex lock_;
  std::deque<Scripted> script_;
  std::vector<std::string> prompts_;
  std::function<void(const std::string&)> asked_;
};

}  // namespace brisel::support
