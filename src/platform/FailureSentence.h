#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace brisel::platform {

// The sentence a view shows for a failure. The program's own errors carry theirs as what(); a
// library's failure gets the program's sentence for it, and the library's own text goes to the log
// (under `category`), never to the window:
// - a JSON reader's error on an answer: "The server's answer couldn't be read."
//   (transportSentence(TransportFailure::unreadable));
// - a refused endpoint setting: that setting's sentence (EndpointSetting.h);
// - an HTTP request that failed with a text that is not one of the transport sentences (a stopped
//   request, a URL the HTTP layer refused, libcurl's own wording): "The connection to the server failed.";
// - the standard library's own exceptions (logic errors such as out_of_range and invalid_argument,
//   allocation, bad casts and accesses, system and file system errors, regular expressions), and an
//   error without text: genericSentence.
std::string failureSentence(const std::exception& error, std::string_view category = "app");
// The same for a stored failure; a thrown value that is no std::exception gives genericSentence.
std::string failureSentence(const std::exception_ptr& error, std::string_view category = "app");

// Whether `error` is a library's own failure, whose text is not for the user (the cases above).
bool isLibraryFailure(const std::exception& error);

inline constexpr std::string_view genericSentence = "Something went wrong.";

}  // namespace brisel::platform
