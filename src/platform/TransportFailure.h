#pragma once

#include <exception>
#include <optional>
#include <string_view>

namespace brisel::platform {

// What went wrong on the way to a server, as the user is told it. Every page shows these sentences
// for a failed request, whichever layer (HTTP client, browser engine) failed; the layer's own text
// goes to the log only.
enum class TransportFailure {
  noConnection,    // the name did not resolve, or nothing answered
  tookTooLong,     // the server did not answer in time
  cutOff,          // the answer stopped half way, or the connection dropped
  badCertificate,  // the TLS handshake or the server's certificate failed
  unreadable,      // an answer came, but not in a form that can be read (not JSON, or the wrong shape)
  other,
};

// "No connection to the server. Check your internet connection.", "The server took too long to
// answer.", "The server's answer was cut off.", "The server's certificate isn't valid.", "The
// server's answer couldn't be read.", "The connection to the server failed."
std::string_view transportSentence(TransportFailure failure);

// Whether `sentence` is one of the sentences above.
bool isTransportSentence(std::string_view sentence);

// A JSON reader's failure on an answer (nlohmann's parse, type, range and other errors) as
// `unreadable`; nullopt for any other error.
std::optional<TransportFailure> parseFailure(const std::exception& error);

// A libcurl result code (CURLcode) as a failure; CURLE_OK and codes that are not transport failures
// (a bad URL, a stopped transfer) give nullopt.
std::optional<TransportFailure> curlTransportFailure(int curlCode);

// A browser engine's error name ("net::ERR_CERT_AUTHORITY_INVALID", "ERR_NAME_NOT_RESOLVED") as a
// failure; a text that is not such a name gives nullopt.
std::optional<TransportFailure> browserTransportFailure(std::string_view errorText);

}  // namespace brisel::platform
