#pragma once

#include <exception>
#include <string>

namespace brisel::app {

// The sentence a failed wallet operation shows: the error's own text, or a plain one when the
// failure carries none.
inline std::string errorSentence(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Something went wrong.";
  }
}

}  // namespace brisel::app
