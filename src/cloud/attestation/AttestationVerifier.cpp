/*
 * Turns an attestation report into a list of pass or fail checks, plus texts for showing it. The
 * checks parse the Intel quote first, since nearly everything after compares a claim in the report
 * with bytes inside that quote. They then go from the quote's own signatures and certificate chain
 * to the nonce, signing key, configuration and event log it covers. A failed check does not stop
 * the later ones; only an unreadable quote does. The nonce must be the one the report was
 * requested with, and no state is kept between calls.
 */
#include "cloud/attestation/AttestationVerifier.h"

#include "cloud/client/CloudTexts.h"
#include "cloud/attestation/IntelRoot.h"
#include "cloud/attestation/TDXQuote.h"
#include "platform/Random.h"
#include "platform/Hex.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>

namespace brisel::cloud {
namespace {

using core::CloudProof;
using Check = CloudProof::Check;

// The four-iterator form of std::equal gives false for ranges of different length, so a short
// value fails instead of being read past its end.
template <class A, class B>
bool sameBytes(const A& a, const B& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

std::string gpuLine(const VeskReport& report) {
  return std::to_string(report.gpuCount) + " " +
         (report.gpuArch ? AttestationVerifier::capitalized(*report.gpuArch) : std::string("NVIDIA")) +
         " GPUs";
}

}  // namespace

// Keeps the first 8 and last 6 characters around an ellipsis. Those make 14, so 15 is the shortest
// length at which anything is hidden; shorter texts come back whole.
std::string AttestationVerifier::shortKey(std::string_view address) {
  if (address.size() < 15) return std::string(address);
  return std::string(address.substr(0, 8)) + "\u2026" + std::string(address.substr(address.size() - 6));
}

// Only a space starts a new word, and the rest of each word is lowered: "NVIDIA h100" gives
// "Nvidia H100". A leading digit uses up the word's start, so "4x" stays "4x".
std::string AttestationVerifier::capitalized(std::string_view text) {
  std::string out(text);
  bool start = true;
  for (auto& c : out) {
    if (c == ' ') {
      start = true;
      continue;
    }
    c = start ? platform::asciiUpper(c) : platform::asciiLower(c);
    start = false;
  }
  return out;
}

std::vector<Check> AttestationVerifier::checks(const VeskReport& report, std::string_view nonce,
                                               std::string_view group, platform::Date at) {
  return checks(report, nonce, group, at, IntelRoot::der());
}

// The root certificate is a parameter here, so a caller can verify against another one; the
// overload above passes Intel's. Check ids get "gw." for the gateway group and "model." for any
// other group.
std::vector<Check> AttestationVerifier::checks(const VeskReport& report, std::string_view nonce,
                                               std::string_view group, platform::Date at,
                                               std::span<const std::uint8_t> rootDER) {
  const std::string prefix = group == CloudProof::gatewayGroup ? "gw." : "model.";
  std::vector<Check> out;
  const auto add = [&](const char* suffix, const std::string& title, bool pass, std::string detail) {
    out.push_back(Check{prefix + suffix, std::string(group), title, std::move(detail),
                        pass ? CloudProof::Status::pass : CloudProof::Status::fail,
                        CloudProof::Source::device});
  };

  std::optional<TDXQuote> parsed;
  try {
    parsed.emplace(report.intelQuote);
  } catch (const std::exception&) {
    // Everything below reads the parsed quote, so this single failed check is the whole result.
    add("quote", "Intel TDX quote readable", false, "The quote could not be parsed");
    return out;
  }
  const TDXQuote& quote = *parsed;
  // Verified once, against the time `at` and the given root; the three signature and certificate
  // checks below read their results from it.
  const auto chain = quote.verifyChain(at, rootDER);

  {
    std::ostringstream tee;
    tee << std::hex << quote.teeType();
    add("tdx", "Intel TDX quote, version 4", quote.version() == 4 && quote.teeType() == 0x81,
        "TEE type 0x" + tee.str());
  }
  add("qsig", "Quote signed by its attestation key", chain.quoteSigned, "ECDSA P-256 over the TD report");
  add("qe", "Attestation key certified by Intel's Quoting Enclave", chain.qeSignedByPCK && chain.keyBoundToQE,
      chain.qeSignedByPCK
          ? "QE report signed by the " + (chain.pckName.empty() ? std::string("PCK") : chain.pckName) + " key"
          : chain.error.value_or("QE report signature invalid"));
  {
    std::string detail;
    // Passing needs both conditions, and the detail tells which one failed: a chain that reaches
    // the root but has an expired certificate is reported as out of date, not as a wrong root.
    if (chain.chainToIntelRoot && chain.certificatesInDate) {
      detail = "Root byte-identical to Intel's, all in date";
    } else if (chain.chainToIntelRoot) {
      detail = "A certificate is out of date";
    } else {
      detail = chain.error.value_or("Chain does not reach Intel's root");
    }
    add("root", "Certificate chain ends at Intel SGX Root CA",
        chain.chainToIntelRoot && chain.certificatesInDate, detail);
  }
  add("debug", "Debug mode off", !quote.debug(),
      "TD_ATTRIBUTES " + platform::hexEncode(quote.tdAttributes()));
  // Compares the text the report states about itself; the "nonce" check below looks for the same
  // value inside the quote.
  add("echo", "Nonce echoed back",
      report.requestNonce && platform::equalsIgnoringAsciiCase(*report.requestNonce, nonce), "");

  const auto& reportData = quote.reportData();
  const auto nonceBytes = platform::hexDecode(nonce, platform::HexPrefix::optional);
  // Report data is 64 bytes: the signing key's binding in the first 32, the nonce in the last 32.
  // The size tests come first because subspan(32) is undefined on fewer than 32 bytes.
  add("nonce", ("Quote contains " + CloudTexts::thisDevices() + " nonce"),
      nonceBytes && nonceBytes->size() == 32 && reportData.size() == 64 &&
          sameBytes(*nonceBytes, std::span(reportData).subspan(32)),
      "Proves the quote was made for this request");

  {
    // An address that is not hex becomes an empty key, which fails both size tests in
    // `acceptable`, so the zero-filled value built from it below cannot pass.
    const auto key =
        platform::hexDecode(report.signingAddress, platform::HexPrefix::optional).value_or(platform::Bytes{});
    const bool acceptable = (report.signingAlgo == "ecdsa" && key.size() == 20) ||
                            (report.signingAlgo == "ed25519" && key.size() == 32);
    platform::Bytes expected;
    if (const auto fingerprint =
            report.tlsFingerprint ? platform::hexDecode(*report.tlsFingerprint, platform::HexPrefix::optional)
                                  : std::nullopt) {
      // With a TLS fingerprint the quote holds SHA-256 of key followed by fingerprint, in that
      // order; swapping them would change the digest.
      platform::Bytes material = key;
      material.insert(material.end(), fingerprint->begin(), fingerprint->end());
      const auto digest = platform::sha256(material);
      expected.assign(digest.begin(), digest.end());
    } else {
      expected = key;
      // Without a fingerprint the key itself is expected, zero-padded at the end: a 20-byte key
      // gets 12 zero bytes, a 32-byte one is unchanged.
      expected.resize(32, 0);
    }
    add("signer", "Quote binds the signing key",
        acceptable && reportData.size() == 64 && sameBytes(expected, std::span(reportData).first(32)),
        shortKey(report.signingAddress));
  }

  // Optional in the report, so when it is absent no check is listed, unlike the configuration
  // check below, which then fails.
  if (report.reportDataHex) {
    const auto stated = platform::hexDecode(*report.reportDataHex, platform::HexPrefix::optional);
    add("rdata", "Reported data matches the quote", stated && sameBytes(*stated, reportData), "");
  }

  if (report.appCompose) {
    const auto composeDigest = platform::sha256(std::span(
        reinterpret_cast<const std::uint8_t*>(report.appCompose->data()), report.appCompose->size()));
    // The 48 bytes are a leading 0x01, the 32-byte digest and 15 zero bytes; all of them must
    // match, padding included.
    platform::Bytes expected(48, 0);
    expected[0] = 0x01;
    std::copy(composeDigest.begin(), composeDigest.end(), expected.begin() + 1);
    add("config", "Configuration hash matches MRCONFIGID", sameBytes(expected, quote.mrConfigID()),
        "app_compose sha256 " + platform::hexEncode(composeDigest).substr(0, 16));
  } else {
    add("config", "Configuration hash matches MRCONFIGID", false, "No app_compose in the report");
  }

  {
    // Replay gives no value when an event's digest is wrong, and that fails the check before any
    // comparison with the quote's register.
    const auto replayed = report.replayRTMR3();
    const auto runtime =
        std::count_if(report.events.begin(), report.events.end(), [](const auto& e) { return e.imr == 3; });
    add("rtmr3", "Event log replays to RTMR3", replayed && sameBytes(*replayed, quote.rtmr()[3]),
        replayed ? std::to_string(runtime) + " runtime events" : "An event's digest is wrong");
  }

  if (report.nvidiaPayload) {
    add("gpunonce", ("GPU evidence carries " + CloudTexts::thisDevices() + " nonce"),
        report.gpuNonce && platform::equalsIgnoringAsciiCase(*report.gpuNonce, nonce), gpuLine(report));
  }
  return out;
}

// Rows are a label followed by its value. An unreadable quote gives no rows at all, even if the
// report carries the optional texts added at the end.
std::vector<std::vector<std::string>> AttestationVerifier::measurements(const VeskReport& report) {
  std::optional<TDXQuote> quote;
  try {
    quote.emplace(report.intelQuote);
  } catch (const std::exception&) {
    return {};
  }
  std::vector<std::vector<std::string>> rows{{"MRTD", platform::hexEncode(quote->mrTD())}};
  for (std::size_t i = 0; i < 4; ++i)
    rows.push_back({"RTMR" + std::to_string(i), platform::hexEncode(quote->rtmr()[i])});
  rows.push_back({"MRCONFIGID", platform::hexEncode(quote->mrConfigID())});
  if (report.composeHash) rows.push_back({"Compose hash", *report.composeHash});
  if (report.osImageHash) rows.push_back({"OS image", *report.osImageHash});
  if (report.appName) rows.push_back({"App", *report.appName});
  return rows;
}

// Only the first model's report is consulted: 8 GPUs of arch "hopper" read "Intel TDX + 8 Hopper
// GPUs in confidential mode".
std::string AttestationVerifier::teeName(const std::vector<VeskReport>& models) {
  if (models.empty() || models.front().gpuCount < 1) return "Intel TDX";
  return "Intel TDX + " + gpuLine(models.front()) + " in confidential mode";
}

// Gives 64 hex digits without a prefix; the "nonce" check accepts only a nonce that decodes to
// these 32 bytes.
std::string AttestationVerifier::newNonce() {
  std::array<std::uint8_t, 32> bytes{};
  platform::secureRandomBytes(bytes);
  return platform::hexEncode(bytes);
}

}  // namespace brisel::cloud
