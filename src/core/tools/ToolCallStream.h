#pragma once

// Splits the on-device model's output, as it streams in, into text to show, tool calls to run and
// calls that cannot be read. A call is the text between "<tool_call>" and "</tool_call>"; a reply
// whose first visible character is "{" may also be a bare call (held until the end). Text that could
// still grow into a tag is held back, so the pieces do not depend on how the output was chunked.
//
// One stream serves one model turn: push each piece of generated text, show the text pieces at
// once, and call finish() once when the generator ends.

#include "core/tools/ToolCall.h"

#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brisel::core {

class ToolCallStream {
 public:
  struct Text {
    std::string text;
    bool operator==(const Text& o) const;
  };
  struct Call {
    ToolCall call;
    bool operator==(const Call& o) const = default;
  };
  // The raw text of something meant as a call that cannot be read.
  struct Malformed {
    std::string text;
    bool operator==(const Malformed& o) const;
  };
  using Piece = std::variant<Text, Call, Malformed>;

  static constexpr std::string_view open = "<tool_call>";
  static constexpr std::string_view close = "</tool_call>";

  // `known`: the tool names that may be called without tags.
  explicit ToolCallStream(std::set<std::string> known);

  std::vector<Piece> push(std::string_view text);
  std::vector<Piece> finish();

  const std::string& buffer() const { return buffer_; }
  bool inCall() const { return inCall_; }
  bool atStart() const { return atStart_; }
  bool bare() const { return bare_; }
  const std::set<std::string>& known() const { return known_; }

 private:
  std::vector<Piece> drain(bool final);
  void appendBody(std::vector<Piece>& pieces, std::string body) const;
  void bareFinish(std::vector<Piece>& pieces);

  std::string buffer_;
  bool inCall_ = false;
  bool atStart_ = true;
  bool bare_ = false;
  std::set<std::string> known_;
};

}  // namespace brisel::core
