/*
 * Picks the sentence for a caught failure: a decoding error is logged in detail and shown as a
 * fixed text, and other errors go to platform::failureSentence. The pointer form rethrows to reach
 * the same choice.
 */
#include "app/kit/FailureText.h"

#include "core/json/JsonCoding.h"
#include "platform/FailureSentence.h"
#include "platform/Log.h"

namespace brisel::app {

std::string failureText(const std::exception& error, std::string_view category) {
  if (dynamic_cast<const core::DecodingError*>(&error)) {
    platform::Log(std::string(category))
        .warning(std::string("A record that would not decode: ") + error.what());
    return std::string(wrongFormatText);
  }
  return platform::failureSentence(error, category);
}

std::string failureText(const std::exception_ptr& error, std::string_view category) {
  if (!error) return std::string(platform::genericSentence);
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return failureText(e, category);
  } catch (...) {}
  // Reached only when the thrown object doesn't derive from std::exception.
  return platform::failureSentence(error, category);
}

}  // namespace brisel::app
