#define PCRE2_CODE_UNIT_WIDTH 8
#include "model/runtime/TokenizerRegex.h"

#include "model/runtime/TokenizerError.h"

#include <pcre2.h>

namespace brisel::runtime {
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

// Unicode White_Space, which is what \s means in the patterns of tokenizer files. PCRE2's own \s
// also takes U+180E, which has not been white space since Unicode 6.3.
constexpr std::string_view kWhiteSpace =
    "\\t-\\r\\x{20}\\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}";

// Rewrites \s and \S as explicit classes of White_Space, outside and inside character classes.
std::string withUnicodeWhiteSpace(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() + 64);
  bool inClass = false;
  bool quoted = false;  // inside \Q...\E
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (quoted) {
      if (c == '\\' && i + 1 < pattern.size() && pattern[i + 1] == 'E') {
        quoted = false;
        out += "\\E";
        ++i;
      } else {
        out += c;
      }
      continue;
    }
    if (c == '\\' && i + 1 < pattern.size()) {
      const char e = pattern[i + 1];
      ++i;
      if (e == 'Q') {
        quoted = true;
        out += "\\Q";
      } else if (e == 's') {
        out += inClass ? std::string(kWhiteSpace) : "[" + std::string(kWhiteSpace) + "]";
      } else if (e == 'S') {
        if (inClass)
          throw TokenizerError(
              "The tokenizer's split pattern uses \\S inside a character class, which is not supported.");
        out += "[^" + std::string(kWhiteSpace) + "]";
      } else {
        out += c;
        out += e;
      }
      continue;
    }
    if (!inClass && c == '[') {
      inClass = true;
      out += c;
      // A ']' right after '[' or '[^' is a literal member.
      if (i + 1 < pattern.size() && pattern[i + 1] == '^') out += pattern[++i];
      if (i + 1 < pattern.size() && pattern[i + 1] == ']') out += pattern[++i];
      continue;
    }
    if (inClass && c == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
      // A POSIX class such as [:alpha:] inside a class.
      const auto end = pattern.find(":]", i + 2);
      if (end != std::string_view::npos) {
        out += pattern.substr(i, end + 2 - i);
        i = end + 1;
        continue;
      }
    }
    if (inClass && c == ']') inClass = false;
    out += c;
  }
  return out;
}

}  // namespace

struct TokenizerRegex::Compiled {
  pcre2_code* code = nullptr;
  bool jit = false;
  ~Compiled() { pcre2_code_free(code); }
};

TokenizerRegex::TokenizerRegex(std::string_view pattern)
    : pattern_(pattern), compiled_(std::make_unique<Compiled>()) {
  const std::string source = withUnicodeWhiteSpace(pattern_);
  int error = 0;
  PCRE2_SIZE offset = 0;
  compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                                  PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
  if (!compiled_->code) {
    throw TokenizerError("The tokenizer's split pattern does not compile: " + pcreMessage(error));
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
    const int rc = compiled_->jit ? pcre2_jit_match(compiled_->code, subject, text.size(), start,
                                                    PCRE2_NO_UTF_CHECK, md.data, jitStack.context)
                                  : pcre2_match(compiled_->code, subject, text.size(), start,
                                                PCRE2_NO_UTF_CHECK, md.data, nullptr);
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

}  // namespace brisel::runtime
