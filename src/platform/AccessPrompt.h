#pragma once

#include <functional>
#include <string>

namespace brisel::platform {

// Asks the person at the computer whether the program may use something of theirs that the desktop
// itself does not guard (their desktop calendar, which any program of theirs can read). The desktop
// shows a dialog with the question; tests script the answers. Asked on the main executor, answered
// there later: true only for an explicit yes. A prompt that goes away first answers nothing.
class AccessPrompt {
 public:
  struct Question {
    std::string title;
    std::string text;
    std::string allow;  // the yes button
    std::string deny;   // the no button
  };

  virtual ~AccessPrompt() = default;
  virtual void ask(Question question, std::function<void(bool)> answered) = 0;
};

}  // namespace brisel::platform
