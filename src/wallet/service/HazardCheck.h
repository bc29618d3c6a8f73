#pragma once

// One line of the scan before a send: a title, a verdict and the sentence under it. Only a failing
// check stops a send; a warning is shown and the send stays allowed.

#include <string>

namespace brisel::wallet {

struct HazardCheck {
  enum class Status { pass, warn, fail };

  std::string title;
  Status status = Status::pass;
  std::string detail;  // for a failed check, why the send is refused

  friend bool operator==(const HazardCheck&, const HazardCheck&) = default;
};

}  // namespace brisel::wallet
