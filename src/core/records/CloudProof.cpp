/*
 * Works out the user's verdict from the recorded checks and completion counts, afresh on each
 * call. The stages build on each other: one failed check, or an empty list, rules out the enclave
 * verdict, and without that no reply is fully verified.
 */
#include "core/records/CloudProof.h"

#include <algorithm>

namespace brisel::core {

std::vector<CloudProof::Check> CloudProof::failed() const {
  std::vector<Check> out;
  std::copy_if(checks.begin(), checks.end(), std::back_inserter(out),
               [](const Check& c) { return c.status == Status::fail; });
  return out;
}

bool CloudProof::enclaveVerified() const {
  const bool anyFailed =
      std::any_of(checks.begin(), checks.end(), [](const Check& c) { return c.status == Status::fail; });
  if (anyFailed) return false;
  // Passing checks of the reply alone say nothing about the enclave.
  return std::any_of(checks.begin(), checks.end(),
                     [](const Check& c) { return c.status == Status::pass && c.group != replyGroup; });
}

bool CloudProof::fullyVerified() const {
  // Without the minimum of one, 0 signed of 0 completions would count as equal.
  return enclaveVerified() && completions >= 1 && signedCompletions == completions &&
         signatureKind == std::optional<std::string>("provider_tee");
}

std::string CloudProof::headline() const {
  if (!failed().empty()) return "Not verified";
  if (fullyVerified()) return "Verified in a TEE";
  // With 2 of 3 completions signed, the second text is chosen.
  if (enclaveVerified())
    return completions == 0 ? "Enclave verified" : "Enclave verified, reply signature missing";
  return "Not verified";
}

}  // namespace brisel::core
