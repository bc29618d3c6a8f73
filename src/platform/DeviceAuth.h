#pragma once

#include "platform/crypto/SecretBytes.h"

#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::platform {

// Device-owner authentication: the one way the program asks the person at the computer to prove it
// is them before a key opens. On this system the proof is the wallet password, which the key
// protection then uses to unwrap the key (a wrong password simply fails to unwrap). The desktop
// shows a password dialog with the reason text; test runs script the answers. Callers block, so they
// run off the main thread. No caller treats a failure or a cancel as permission.
class DeviceAuthenticator {
 public:
  enum class Status {
    success,
    cancelled,  // the person, the system or the program called it off
    failed,     // anything else; `message` says what
  };

  struct Answer {
    Status status = Status::failed;
    SecretBytes password;  // only with success: UTF-8 bytes of the password
    std::string message;   // only with failed
  };

  virtual ~DeviceAuthenticator() = default;

  // Asks for the existing wallet password, showing `reason`.
  virtual Answer requestPassword(std::string_view reason) = 0;
  // Asks the person to choose the wallet password (it protects new keys), showing `reason`.
  virtual Answer choosePassword(std::string_view reason) = 0;
};

}  // namespace brisel::platform
