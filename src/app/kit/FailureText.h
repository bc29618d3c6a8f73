#pragma once

// The sentence the window shows for a failure: the only way an error's text crosses into a view.
// The program's own errors keep theirs; a library's own text (a JSON reader's, the standard
// library's, libcurl's) is replaced by the program's sentence for it and written to the log
// (platform/FailureSentence.h), and a record that would not decode says the system's sentence for
// data in the wrong form.

#include <exception>
#include <string>
#include <string_view>

namespace brisel::app {

std::string failureText(const std::exception& error, std::string_view category = "app");
std::string failureText(const std::exception_ptr& error, std::string_view category = "app");

inline constexpr std::string_view wrongFormatText =
    "The data couldn't be read because it isn't in the correct format.";

}  // namespace brisel::app
