/*
 * Turns the embedded base64 certificate into DER bytes on first use and hands the same buffer to
 * every caller.
 */
#include "cloud/attestation/IntelRoot.h"

#include "platform/Base64.h"

#include <stdexcept>
#include <string_view>

namespace brisel::cloud {
namespace {

// Intel SGX Root CA, as published by Intel (SHA-256 of the DER:
// 44a0196b2b99f889b8e149e95b807a350e7424964399e885a7cbb8ccfab674d3).
constexpr std::string_view kIntelSGXRootCA =
    "MIICjzCCAjSgAwIBAgIUImUM1lqdNInzg7SVUr9QGzknBqwwCgYIKoZIzj0EAwIw"
    "aDEaMBgGA1UEAwwRSW50ZWwgU0dYIFJvb3QgQ0ExGjAYBgNVBAoMEUludGVsIENv"
    "cnBvcmF0aW9uMRQwEgYDVQQHDAtTYW50YSBDbGFyYTELMAkGA1UECAwCQ0ExCzAJ"
    "BgNVBAYTAlVTMB4XDTE4MDUyMTEwNDUxMFoXDTQ5MTIzMTIzNTk1OVowaDEaMBgG"
    "A1UEAwwRSW50ZWwgU0dYIFJvb3QgQ0ExGjAYBgNVBAoMEUludGVsIENvcnBvcmF0"
    "aW9uMRQwEgYDVQQHDAtTYW50YSBDbGFyYTELMAkGA1UECAwCQ0ExCzAJBgNVBAYT"
    "AlVTMFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEC6nEwMDIYZOj/iPWsCzaEKi7"
    "1OiOSLRFhWGjbnBVJfVnkY4u3IjkDYYL0MxO4mqsyYjlBalTVYxFP2sJBK5zlKOB"
    "uzCBuDAfBgNVHSMEGDAWgBQiZQzWWp00ifODtJVSv1AbOScGrDBSBgNVHR8ESzBJ"
    "MEegRaBDhkFodHRwczovL2NlcnRpZmljYXRlcy50cnVzdGVkc2VydmljZXMuaW50"
    "ZWwuY29tL0ludGVsU0dYUm9vdENBLmRlcjAdBgNVHQ4EFgQUImUM1lqdNInzg7SV"
    "Ur9QGzknBqwwDgYDVR0PAQH/BAQDAgEGMBIGA1UdEwEB/wQIMAYBAf8CAQEwCgYI"
    "KoZIzj0EAwIDSQAwRgIhAOW/5QkR+S9CiSDcNoowLuPRLsWGf/Yi7GSX94BgwTwg"
    "AiEA4J0lrHoMs+Xo5o/sX6O9QWxHRAvZUGOdRQ7cvqRXaqI=";

}  // namespace

const platform::Bytes& IntelRoot::der() {
  // The initializer runs on the first call, and C++ makes concurrent first callers wait for it, so
  // no lock is needed. If it throws, the static stays uninitialized and the next call tries again.
  // Callers get a reference to this one vector, which lives until static destruction.
  static const platform::Bytes bytes = [] {
    auto decoded = platform::base64DecodeIgnoringWhiteSpace(kIntelSGXRootCA);
    // The text above is a constant; failing here means the source was damaged.
    if (!decoded) throw std::logic_error("embedded Intel SGX Root CA is not base64");
    // Moves the bytes out of the optional; returning *decoded by itself would copy them.
    return std::move(*decoded);
  }();
  return bytes;
}

}  // namespace brisel::cloud
