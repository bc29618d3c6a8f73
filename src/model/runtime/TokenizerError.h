#pragma once

#include <stdexcept>
#include <string>

namespace brisel::runtime {

// Why a tokenizer could not be loaded or could not encode a text. The message names the file, the
// setting or the step that failed.
class TokenizerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace brisel::runtime
