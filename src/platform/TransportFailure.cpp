/*
 * Sorts failures from three sources, JSON exceptions, libcurl result codes and browser error
 * names, into one small set of failures, and turns each failure into a fixed sentence for the
 * user. The three classifiers keep no state and don't call each other. An empty result means that
 * the input is not a transport failure, while `other` means that it is one without a closer match.
 */
#include "platform/TransportFailure.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <array>
#include <utility>

namespace brisel::platform {

// The views point at string literals, so they stay valid for the whole run. The switch has no
// default, which lets a compiler warn when a new enumerator has no case.
std::string_view transportSentence(TransportFailure failure) {
  switch (failure) {
    case TransportFailure::noConnection:
      return "No connection to the server. Check your internet connection.";
    case TransportFailure::tookTooLong:
      return "The server took too long to answer.";
    case TransportFailure::cutOff:
      return "The server's answer was cut off.";
    case TransportFailure::badCertificate:
      return "The server's certificate isn't valid.";
    case TransportFailure::unreadable:
      return "The server's answer couldn't be read.";
    case TransportFailure::other:
      break;
  }
  return "The connection to the server failed.";
}

// Compares the whole sentence byte for byte. A new failure must be added to this list by hand,
// since nothing here fails to compile without it.
bool isTransportSentence(std::string_view sentence) {
  for (const auto failure :
       {TransportFailure::noConnection, TransportFailure::tookTooLong, TransportFailure::cutOff,
        TransportFailure::badCertificate, TransportFailure::unreadable, TransportFailure::other}) {
    if (sentence == transportSentence(failure)) return true;
  }
  return false;
}

std::optional<TransportFailure> parseFailure(const std::exception& error) {
  // The pointer form of the cast gives null on a mismatch instead of throwing. It needs the
  // exception as it was caught by reference: a copy sliced to std::exception would no longer
  // match.
  if (dynamic_cast<const nlohmann::json::exception*>(&error)) return TransportFailure::unreadable;
  return std::nullopt;
}

std::optional<TransportFailure> curlTransportFailure(int curlCode) {
  switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WRITE_ERROR:
    case CURLE_OUT_OF_MEMORY:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_FAILED_INIT:
      // Success, unusable requests, local faults and transfers stopped by the program's own
      // callbacks say nothing about the connection.
      return std::nullopt;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return TransportFailure::noConnection;
    case CURLE_OPERATION_TIMEDOUT:
      return TransportFailure::tookTooLong;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
      return TransportFailure::cutOff;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return TransportFailure::badCertificate;
    // Codes not listed still count as transport failures: CURLE_TOO_MANY_REDIRECTS, for example,
    // becomes `other`, not nullopt.
    default:
      return TransportFailure::other;
  }
}

std::optional<TransportFailure> browserTransportFailure(std::string_view text) {
  if (text.starts_with("net::")) text.remove_prefix(5);
  if (!text.starts_with("ERR_")) return std::nullopt;
  // Only the first word counts, so "net::ERR_TIMED_OUT (main frame)" is looked up as
  // "ERR_TIMED_OUT". Without white space the search gives npos and the whole text is the name.
  const std::string_view name = text.substr(0, text.find_first_of(" \t\r\n"));
  static constexpr std::array<std::pair<std::string_view, TransportFailure>, 16> exact{{
      {"ERR_INTERNET_DISCONNECTED", TransportFailure::noConnection},
      {"ERR_NAME_NOT_RESOLVED", TransportFailure::noConnection},
      {"ERR_NAME_RESOLUTION_FAILED", TransportFailure::noConnection},
      {"ERR_CONNECTION_REFUSED", TransportFailure::noConnection},
      {"ERR_CONNECTION_FAILED", TransportFailure::noConnection},
      {"ERR_ADDRESS_UNREACHABLE", TransportFailure::noConnection},
      {"ERR_NETWORK_CHANGED", TransportFailure::noConnection},
      {"ERR_TIMED_OUT", TransportFailure::tookTooLong},
      {"ERR_CONNECTION_TIMED_OUT", TransportFailure::tookTooLong},
      {"ERR_CONNECTION_RESET", TransportFailure::cutOff},
      {"ERR_CONNECTION_CLOSED", TransportFailure::cutOff},
      {"ERR_CONNECTION_ABORTED", TransportFailure::cutOff},
      {"ERR_EMPTY_RESPONSE", TransportFailure::cutOff},
      {"ERR_CONTENT_LENGTH_MISMATCH", TransportFailure::cutOff},
      {"ERR_INCOMPLETE_CHUNKED_ENCODING", TransportFailure::cutOff},
      {"ERR_BAD_SSL_CLIENT_AUTH_CERT", TransportFailure::badCertificate},
  }};
  for (const auto& [known, failure] : exact)
    if (name == known) return failure;
  // Covers the certificate and TLS names as families: "ERR_CERT_DATE_INVALID" matches here.
  // ERR_BAD_SSL_CLIENT_AUTH_CERT has neither prefix and so needs its row in the table.
  if (name.starts_with("ERR_CERT_") || name.starts_with("ERR_SSL_")) return TransportFailure::badCertificate;
  return TransportFailure::other;
}

}  // namespace brisel::platform
