#define PCRE2_CODE_UNIT_WIDTH 8
#include "model/runtime/TokenizerRegex.h"

#include "model/runtime/TokenizerError.h"

#include <pcre2.h>

namespace brisel::model {
namespace {

std::string pcreMessage(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  return n > 0 ? std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n))
               : "error " + std::to_string(code);
}

// The JIT runs on its own stack. Whitespace runs against look-ahead alternatives can need more than
// the default 32 KiB, so each thread keeps a larger one for all patterns.
struct JitStack {
  pcre2_jit_stack* stack = pcre2_jit_stack_create(64 * 1024, 8 * 1024 * 1024, nullptr);
  pcre2_match_context* context = nullptr;
  JitStack() {
    context = pcre2_match_context_create(nullptr);
    if (context && stack) pcre2_jit_stack_assign(context, nullptr, stack);
  }
  ~JitStack() {
    pcre2_match_context_free(context);
    pcre2_jit_stack_free(stack);
  }
};

}  // namespace

struct TokenizerRegex::Compiled {
  pcre2_code* code = nullptr;
  bool jit = false;
  ~Compiled() { pcre2_code_free(code); }
};

TokenizerRegex::TokenizerRegex(std::string_view pattern)
    : pattern_(pattern), compiled_(std::make_unique<Compiled>()) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(),
                                  PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
  if (!compiled_->code) {
    throw TokenizerError("The tokenizer's split pattern does not compile at offset " +
                         std::to_string(offset) + ": " + pcreMessage(error));
  }
  compiled_->jit = pcre2_jit_compile(compiled_->code, PCRE2_JIT_COMPLETE) == 0;
}

TokenizerRegex::~TokenizerRegex() = default;

void TokenizerRegex::findAll(std::string_view text,
                             std::vector<std::pair<std::size_t, std::size_t>>& matches) const {
  thread_local JitStack jitStack;
  struct MatchData {
    pcre2_match_data* data;
    explicit MatchData(pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(data); }
  } md(compiled_->code);
  if (!md.data) throw TokenizerError("Out of memory while splitting text for the tokenizer.");

  const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  std::size_t start = 0;
  while (start <= text.size()) {
    // The text was checked to be well-formed UTF-8 before it got here; checking it again on every
    // call would make splitting quadratic.
    const int rc = compiled_->jit
                       ? pcre2_jit_match(compiled_->code, subject, text.size(), start, PCRE2_NO_UTF_CHECK,
                                         md.data, jitStack.context)
                       : pcre2_match(compiled_->code, subject, text.size(), start, PCRE2_NO_UTF_CHECK,
                                     md.data, nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) break;
    if (rc < 0) throw TokenizerError("Splitting text for the tokenizer failed: " + pcreMessage(rc));
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(md.data);
    const std::size_t begin = ovector[0];
    const std::size_t end = ovector[1];
    if (end > begin) {
      matches.emplace_back(begin, end);
      start = end;
    } else {
      // An empty match: move on by one character.
      if (begin >= text.size()) break;
      start = begin + 1;
      while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
    }
  }
}

}  // namespace brisel::model
