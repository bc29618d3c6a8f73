#pragma once

#include <stdexcept>
#include <string>

namespace brisel::runtime {

// Every failure of the language-model runtime: a model folder that cannot be loaded (missing or
// malformed files, tensors of the wrong shape), or a request the loaded model cannot serve.
// what() is a sentence that names the file or tensor at fault.
class RuntimeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace brisel::runtime
