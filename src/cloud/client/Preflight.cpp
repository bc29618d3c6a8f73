/*
 * Turns one attestation fetch into a list of checks and answers questions from that list. run()
 * gathers the inputs in order (nonce, the key the gateway shows, the reports, the GPU verdicts,
 * the recorded handshakes) and hands them to evaluate(), which does no fetching of its own.
 * passed(), gpuVerdicts() and verifiedModelSigners() then read the finished checks by status and
 * by id prefix or suffix, so the id scheme is part of the contract between them. proof() copies
 * the same checks into the record of a reply.
 */
#include "cloud/client/Preflight.h"

#include "cloud/attestation/AttestationVerifier.h"
#include "cloud/client/CloudTexts.h"
#include "cloud/attestation/IntelRoot.h"
#include "platform/Hex.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <thread>

namespace brisel::cloud {
namespace {

using core::CloudProof;
using Check = CloudProof::Check;

}  // namespace

Preflight Preflight::run(const std::string& model, const VeskAICloud& cloud, bool remote, bool bindTLS,
                         std::stop_token stop) {
  const auto nonce = AttestationVerifier::newNonce();
  std::shared_ptr<GatewayConnection> connection = bindTLS ? cloud.newConnection() : nullptr;
  // Prompts go out pinned to the attested key, and libcurl only lets a request reuse a connection
  // opened with the same pin. So the evidence is fetched pinned as well, to the key the gateway shows
  // right now: the prompt can then follow on the very connection the evidence came over. Whether that
  // key is the attested one is still judged below ("gw.tls").
  std::optional<std::string> shown;
  // Without TLS binding there is no probe, and the empty value leaves the attestation request
  // unpinned.
  if (connection) shown = cloud.serverKey(stop);
  auto fetched = cloud.attestation(model, nonce, connection.get(), stop, shown);

  GPUVerdicts verdicts;
  if (remote) {
    // One ask per model with GPU evidence, all at once; each thread writes only its own slot and all
    // are joined before the slots are read.
    std::vector<std::size_t> asked;
    // Collects bundle indices, because answers are packed while models are not. If models 0 and 2
    // carry GPU evidence, asked is {0, 2}, and answers[1] is later stored as verdicts[2].
    for (std::size_t i = 0; i < fetched.bundle.models.size(); ++i) {
      if (fetched.bundle.models[i].nvidiaPayload) asked.push_back(i);
    }
    std::vector<VeskAICloud::Verdict> answers(asked.size());
    std::vector<std::exception_ptr> failures(asked.size());
    {
      // The inner scope is what joins the threads: jthread joins in its destructor. The references
      // the lambdas hold to nonce, the bundle and the slots rely on that join coming before the
      // bundle is moved below.
      std::vector<std::jthread> asks;
      asks.reserve(asked.size());
      for (std::size_t k = 0; k < asked.size(); ++k) {
        asks.emplace_back([&cloud, &answer = answers[k], &failure = failures[k],
                           &evidence = *fetched.bundle.models[asked[k]].nvidiaPayload, &nonce, stop] {
          try {
            answer = cloud.nvidiaVerdict(evidence, nonce, stop);
          } catch (...) {
            // An exception leaving a thread function would end the process, so it is parked in the
            // thread's slot and rethrown on the calling thread.
            failure = std::current_exception();
          }
        });
      }
    }
    // Failures surface in model order, not in order of time: if the asks for slots 0 and 1 both
    // failed, slot 0's exception is thrown and the other is dropped. No preflight is returned in
    // that case.
    for (std::size_t k = 0; k < asked.size(); ++k) {
      if (failures[k]) std::rethrow_exception(failures[k]);
      verdicts[asked[k]] = std::move(answers[k]);
    }
  }
  const auto at = platform::Date::now();
  std::optional<std::vector<std::string>> peers;
  // Read after the fetch, so the list includes the handshake that carried the evidence. Without a
  // connection it stays absent, which evaluate() treats differently from an empty list.
  if (connection) peers = connection->handshakes();
  const auto& root = cloud.options().quoteRootDER;
  auto preflight =
      evaluate(model, nonce, std::move(fetched.bundle), verdicts, at, peers,
               root ? std::span<const std::uint8_t>(*root) : std::span<const std::uint8_t>(IntelRoot::der()));
  // evaluate() leaves these three fields blank because it knows nothing of the connection. Keeping
  // the shared pointer lets the connection outlive this call together with the preflight.
  preflight.connection = connection;
  preflight.attestationUse = fetched.use;
  preflight.handshakesAtFetch = connection ? connection->handshakes().size() : 0;
  return preflight;
}

Preflight Preflight::evaluate(const std::string& model, const std::string& nonce, AttestationBundle bundle,
                              const GPUVerdicts& nvidia, platform::Date at,
                              const std::optional<std::vector<std::string>>& peerSPKI,
                              std::span<const std::uint8_t> rootDER) {
  // Gateway checks come first, then the TLS row, then each model's rows in bundle order. The same
  // nonce is passed for the gateway and for every model, so each report is judged against this one
  // request.
  std::vector<Check> checks =
      AttestationVerifier::checks(bundle.gateway, nonce, CloudProof::gatewayGroup, at, rootDER);
  const std::string gatewayGroup(CloudProof::gatewayGroup), modelGroup(CloudProof::modelGroup);
  // An absent list adds no TLS row at all, while an empty list adds a failing one. The row starts
  // as fail, so a branch that sets just the detail cannot pass by accident.
  if (peerSPKI) {
    Check tls{"gw.tls",
              gatewayGroup,
              "This connection ends at the key the quote binds",
              "",
              CloudProof::Status::fail,
              CloudProof::Source::device};
    const auto& fingerprint = bundle.gateway.tlsFingerprint;
    if (!fingerprint) {
      tls.detail = "No TLS fingerprint in the report";
    } else if (peerSPKI->empty()) {
      tls.detail = "No TLS handshake seen";
    } else {
      const auto f = platform::asciiLowercased(*fingerprint);
      // Exactly one handshake is required. With two on record, the evidence could have travelled
      // over either connection, so even a list whose last key matches does not pass. Both sides
      // are lower-cased because hex from the report may use capitals.
      if (peerSPKI->size() == 1 && platform::asciiLowercased(peerSPKI->front()) == f) {
        tls.status = CloudProof::Status::pass;
        tls.detail = "Server certificate key SHA-256 " + f.substr(0, 16) + ", read on the same connection";
      } else {
        tls.detail =
            "Server key " + peerSPKI->back().substr(0, 16) + " is not the attested " + f.substr(0, 16);
      }
    }
    checks.push_back(std::move(tls));
  }
  // Records the lack of models as a visible failure; the loop below would otherwise add nothing to
  // explain it.
  if (bundle.models.empty()) {
    checks.push_back(Check{"model.present", modelGroup, "Model enclave evidence returned",
                           "None for " + model, CloudProof::Status::fail, CloudProof::Source::device});
  }
  for (std::size_t i = 0; i < bundle.models.size(); ++i) {
    const auto& report = bundle.models[i];
    // The trailing dot matters to prefix searches: "model1." does not match ids of model 10, which
    // start with "model10.".
    const auto prefix = "model" + std::to_string(i) + ".";
    // A report without a model name is compared as an empty optional, so it fails here even though
    // the detail shows "unnamed".
    checks.push_back(Check{prefix + "name", modelGroup, "Evidence is for the requested model",
                           report.modelName.value_or("unnamed"),
                           report.modelName == model ? CloudProof::Status::pass : CloudProof::Status::fail,
                           CloudProof::Source::device});
    for (auto check : AttestationVerifier::checks(report, nonce, CloudProof::modelGroup, at, rootDER)) {
      // Swaps the shared "model." prefix for the numbered one: at index 1, "model.x" becomes
      // "model1.x". This expects each id from the verifier to begin with those six characters; an
      // id shorter than that would make substr throw.
      check.id = prefix + check.id.substr(std::string_view("model.").size());
      checks.push_back(std::move(check));
    }
    if (report.nvidiaPayload) {
      Check gpu{prefix + "nras",
                modelGroup,
                "GPUs attested by NVIDIA",
                "Not asked",
                CloudProof::Status::skipped,
                CloudProof::Source::none};
      // The verdict has three outcomes. No entry in the map, or an entry whose ok is empty, leaves
      // the row skipped; true and false become pass and fail. A skipped row does not fail
      // passed(), but it does make gpuVerdicts() false.
      if (const auto it = nvidia.find(i); it != nvidia.end()) {
        gpu.detail = it->second.detail;
        gpu.source = CloudProof::Source::remote;
        gpu.status = !it->second.ok ? CloudProof::Status::skipped
                                    : (*it->second.ok ? CloudProof::Status::pass : CloudProof::Status::fail);
      }
      checks.push_back(std::move(gpu));
    }
  }
  return Preflight{model, nonce, at, std::move(bundle), std::move(checks), nullptr, std::nullopt, 0};
}

// Skipped rows are tolerated here, so a true result does not mean that GPU verdicts were obtained.
// The model test stands on its own and holds even if the checks list is changed.
bool Preflight::passed() const {
  return !bundle.models.empty() && std::none_of(checks.begin(), checks.end(), [](const Check& c) {
    return c.status == CloudProof::Status::fail;
  });
}

// Stricter than passed(): a GPU row must be pass, so a preflight run without remote asks is false
// as soon as one model carries GPU evidence. Rows with other ids are ignored.
bool Preflight::gpuVerdicts() const {
  return std::all_of(checks.begin(), checks.end(), [](const Check& c) {
    const bool gpu = c.id.starts_with("model") && c.id.ends_with(".nras");
    return !gpu || c.status == CloudProof::Status::pass;
  });
}

// Judges each model by its own rows: with model 0 clean and model 1 failing a check, just model
// 0's address is returned. Gateway failures and skipped rows do not remove a signer.
std::vector<std::string> Preflight::verifiedModelSigners() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < bundle.models.size(); ++i) {
    const auto prefix = "model" + std::to_string(i) + ".";
    const bool failed = std::any_of(checks.begin(), checks.end(), [&](const Check& c) {
      return c.id.starts_with(prefix) && c.status == CloudProof::Status::fail;
    });
    if (!failed) out.push_back(bundle.models[i].signingAddress);
  }
  return out;
}

// Builds a record from the stored evidence plus what the caller knows about the reply; nothing is
// verified again. The reply time is taken at this call, so it should be made once the reply has
// arrived.
CloudProof Preflight::proof(std::int64_t completions, std::int64_t signedCompletions,
                            const std::optional<std::string>& kind,
                            const std::vector<Check>& replyChecks) const {
  CloudProof p;
  p.model = model;
  p.tee = AttestationVerifier::teeName(bundle.models);
  p.nonce = nonce;
  p.fetchedAt = fetchedAt;
  p.repliedAt = platform::Date::now();
  p.signatureKind = kind;
  // Signer and measurements describe the first model, even when the bundle holds several. The
  // guard keeps front() from being called on an empty vector.
  if (!bundle.models.empty()) {
    p.modelSigner = bundle.models.front().signingAddress;
    p.measurements = AttestationVerifier::measurements(bundle.models.front());
  }
  p.gatewaySigner = bundle.gateway.signingAddress;
  // The order of rows is the reply's checks, then the preflight's, then the fixed list of things
  // not checked. That last group is added here and not in evaluate(), so it does not take part in
  // passed().
  p.checks = replyChecks;
  p.checks.insert(p.checks.end(), checks.begin(), checks.end());
  p.checks.insert(p.checks.end(), notChecked().begin(), notChecked().end());
  p.completions = completions;
  p.signedCompletions = signedCompletions;
  return p;
}

// Built on first use and then shared by reference for the life of the process. That is also why
// proof() may take begin() and end() from two separate calls.
const std::vector<Check>& Preflight::notChecked() {
  static const std::vector<Check> checks = [] {
    const auto group = CloudTexts::notCheckedGroup();
    const auto check = [&](const char* id, const char* title, std::string detail) {
      return Check{
          id, group, title, std::move(detail), CloudProof::Status::skipped, CloudProof::Source::none};
    };
    return std::vector<Check>{
        check("nc.tcb", "Intel TCB level and revocation",
              "Needs Intel's collateral (TCB info, QE identity, CRLs). The provider's published attestation "
              "verifier script checks it with Intel's open-source DCAP quote verification library."),
        check("nc.provenance", "Image provenance of the containers",
              "The compose hash is bound to the quote; who built each image is not checked"),
        check("nc.hop", "Gateway to model hop for this request",
              "TLS binding covers the " + std::string(CloudTexts::device) +
                  "-to-gateway connection. VESK doesn't yet prove which model instance served a request"),
    };
  }();
  return checks;
}

}  // namespace brisel::cloud
