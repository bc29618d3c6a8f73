#pragma once

#include "app/kit/FailureText.h"

#include <exception>
#include <string>

namespace brisel::app {

// The sentence a failed wallet operation shows: the error's own text when it is one of the
// program's sentences, else the program's sentence for it (kit/FailureText.h).
inline std::string errorSentence(const std::exception_ptr& error) { return failureText(error, "wallet"); }

}  // namespace brisel::app
