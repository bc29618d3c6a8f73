/*
 * Decides whether an exception's own text may be shown or a sentence of the program takes its
 * place. The decision lies in replacement, where none means the text stands; failureSentence and
 * isLibraryFailure both follow it, and only failureSentence logs. The overload for stored failures
 * rethrows to regain the type, then takes the same path.
 */
#include "platform/FailureSentence.h"

#include "platform/EndpointSetting.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/TransportFailure.h"

#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <regex>
#include <stdexcept>
#include <system_error>
#include <typeinfo>
#include <variant>

namespace brisel::platform {

namespace {

// The casts match derived types too: logic_error covers out_of_range, and system_error covers the
// file system's errors. A program error derived from one of these would lose its text, while a
// plain runtime_error keeps it.
bool standardLibraryOwn(const std::exception& error) {
  // runtime_error itself is how much of the program says a sentence of its own, so only the
  // library's own kinds of it count here.
  return dynamic_cast<const std::logic_error*>(&error) || dynamic_cast<const std::bad_alloc*>(&error) ||
         dynamic_cast<const std::bad_cast*>(&error) || dynamic_cast<const std::bad_typeid*>(&error) ||
         dynamic_cast<const std::bad_optional_access*>(&error) ||
         dynamic_cast<const std::bad_variant_access*>(&error) ||
         dynamic_cast<const std::bad_function_call*>(&error) ||
         dynamic_cast<const std::bad_weak_ptr*>(&error) || dynamic_cast<const std::bad_exception*>(&error) ||
         dynamic_cast<const std::system_error*>(&error) || dynamic_cast<const std::regex_error*>(&error) ||
         dynamic_cast<const std::range_error*>(&error) || dynamic_cast<const std::overflow_error*>(&error) ||
         dynamic_cast<const std::underflow_error*>(&error);
}

// The program's sentence for a library failure, or none for an error whose text is the program's.
std::optional<std::string> replacement(const std::exception& error) {
  // Has to come before the HttpError case, since a refused setting arrives as an HttpError as
  // well.
  if (refusedSettingSentence(error)) return std::nullopt;
  if (const auto parse = parseFailure(error)) return std::string(transportSentence(*parse));
  if (dynamic_cast<const HttpError*>(&error)) {
    // HttpSession::send already uses a transport sentence where it has one for the curl code;
    // other texts, such as "request cancelled", are replaced.
    if (isTransportSentence(error.what())) return std::nullopt;
    return std::string(transportSentence(TransportFailure::other));
  }
  if (standardLibraryOwn(error) || *error.what() == '\0') return std::string(genericSentence);
  return std::nullopt;
}

}  // namespace

bool isLibraryFailure(const std::exception& error) { return replacement(error).has_value(); }

std::string failureSentence(const std::exception& error, std::string_view category) {
  auto sentence = replacement(error);
  if (!sentence) return error.what();
  Log(std::string(category))
      .warning(std::string("A failure shown as \"") + *sentence + "\": " + error.what());
  return *sentence;
}

std::string failureSentence(const std::exception_ptr& error, std::string_view category) {
  // Rethrowing a null exception_ptr is undefined, so it is answered first.
  if (!error) return std::string(genericSentence);
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return failureSentence(e, category);
  } catch (...) {
    // The thrown value has no what() to quote, so the log can only note that it happened.
    Log(std::string(category))
        .warning("A failure that is no exception of the standard library, shown as \"" +
                 std::string(genericSentence) + "\".");
  }
  return std::string(genericSentence);
}

}  // namespace brisel::platform
