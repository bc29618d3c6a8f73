#pragma once

// The cloud tests' recorded inputs (quotes, certificates) from tests/cloud/data.

#include "platform/AtomicFile.h"
#include "support/CertFactory.h"
#include "support/TempHome.h"

#include <stdexcept>
#include <string>

namespace brisel::test {

// The bytes of a file in tests/cloud/data; throws when it cannot be read.
inline Bytes fixture(const std::string& name) {
  const auto content = platform::readFile(testData(name, BRISEL_TEST_DATA_DIR));
  if (!content) throw std::runtime_error("missing test fixture " + name);
  return text(*content);
}

}  // namespace brisel::test
