// Feeds arbitrary bytes to everything that reads what the cloud and NVIDIA's service send back: the
// attestation bundle and its reports, the verifier and the preflight over them, chat completions and
// NRAS tokens with their key sets.
#include "cloud/attestation/AttestationVerifier.h"
#include "cloud/client/Preflight.h"
#include "cloud/client/VeskAICloud.h"
#include "cloud/client/VeskCloudAgent.h"
#include "cloud/attestation/VeskReport.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

using namespace brisel::cloud;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string nonce(64, 'a');
  try {
    auto bundle = AttestationBundle::parse(bytes);
    for (const auto& m : bundle.models) (void)AttestationVerifier::measurements(m);
    (void)AttestationVerifier::teeName(bundle.models);
    const auto p =
        Preflight::evaluate("m", nonce, std::move(bundle), {{0, {true, "ok"}}}, brisel::platform::Date::now(),
                            std::vector<std::string>{std::string(64, 'b')}, std::span<const std::uint8_t>());
    (void)p.passed();
    (void)p.proof(0, 0, std::nullopt, {});
  } catch (const VeskReport::Failure&) {
  } catch (const nlohmann::json::exception&) {}
  (void)VeskCloudAgent::completion(bytes);
  (void)VeskAICloud::teeModels(bytes);
  const std::string text(bytes.begin(), bytes.end());
  (void)VeskCloudAgent::clean(text);
  (void)VeskAICloud::nrasVerdict(text, bytes, nonce, brisel::platform::Date::now(), "https://nras");
  (void)VeskAICloud::jwtClaims(text);
  return 0;
}
