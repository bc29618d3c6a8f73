#pragma once

// The cloud client's options for the suite's stand-in cloud: `endpoints` (the built-in ones unless
// given) with the stand-in's API and attestation hosts, and the stand-in's authorities trusted for
// its TLS and its enclave quotes.

#include "cloud/client/VeskAICloud.h"
#include "cloud/support/FakeCloud.h"

namespace brisel::test {

inline cloud::VeskAICloud::Options standInOptions(const FakeCloud& fake, cloud::CloudEndpoints endpoints = {}) {
  cloud::VeskAICloud::Options o;
  o.endpoints = std::move(endpoints);
  o.endpoints.apiHost = fake.host();
  o.endpoints.nrasHost = fake.nrasHost();
  o.endpoints.nrasIssuer = "https://" + fake.nrasHost();
  o.trustedRootsPEM = fake.trustedRootsPEM();
  o.quoteRootDER = fake.authority().root().der;
  return o;
}

}  // namespace brisel::test
