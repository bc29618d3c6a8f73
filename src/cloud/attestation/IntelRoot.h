#pragma once

#include "platform/crypto/Digest.h"

namespace brisel::cloud {

// The trust anchor of TDX quote certificate chains: Intel's published SGX Root CA certificate
// (CN Intel SGX Root CA, P-256, valid 2018-05-21 10:45:10 UTC to 2049-12-31 23:59:59 UTC).
struct IntelRoot {
  // The certificate's 659 DER bytes, decoded once from the embedded base64 on first use.
  static const platform::Bytes& der();

  IntelRoot() = delete;
};

}  // namespace brisel::cloud
