/*
 * Turns streamed model output into text, calls and unreadable calls with one state machine,
 * drain(), which push() and finish() both run over buffer_. The flags atStart_, inCall_ and bare_
 * carry the state from one push to the next, and whatever can't be decided yet stays in buffer_.
 * Once a reply is taken as bare, pushes only collect text until finish() judges the whole of it.
 * Nothing sets atStart_ back to true, so an instance can't serve a second turn.
 */
#include "core/tools/ToolCallStream.h"

#include "core/records/Equivalence.h"
#include "platform/Text.h"
#include "platform/Utf8.h"

namespace brisel::core {

bool ToolCallStream::Text::operator==(const Text& o) const { return canonicallyEqual(text, o.text); }
bool ToolCallStream::Malformed::operator==(const Malformed& o) const {
  return canonicallyEqual(text, o.text);
}

ToolCallStream::ToolCallStream(std::set<std::string> known) : known_(std::move(known)) {}

std::vector<ToolCallStream::Piece> ToolCallStream::push(std::string_view text) {
  buffer_.append(text);
  return drain(false);
}

std::vector<ToolCallStream::Piece> ToolCallStream::finish() { return drain(true); }

// The body is moved only after parse() has turned it down, so a Malformed piece carries the full
// text as the model wrote it.
void ToolCallStream::appendBody(std::vector<Piece>& pieces, std::string body) const {
  if (auto call = ToolCall::parse(body)) {
    pieces.emplace_back(Call{std::move(*call)});
  } else {
    pieces.emplace_back(Malformed{std::move(body)});
  }
}

void ToolCallStream::bareFinish(std::vector<Piece>& pieces) {
  bare_ = false;
  std::string text = std::move(buffer_);
  buffer_.clear();
  // A name outside known_ makes no call here. With only "send" known, {"name":"foo"} comes out as
  // Malformed, while {"total":3} is ordinary JSON and is shown as Text.
  if (auto call = ToolCall::parse(text); call && known_.contains(call->name)) {
    pieces.emplace_back(Call{std::move(*call)});
  } else if (platform::trimmingWhiteSpace(text).starts_with("{\"name\"")) {
    pieces.emplace_back(Malformed{std::move(text)});
  } else {
    pieces.emplace_back(Text{std::move(text)});
  }
}

std::vector<ToolCallStream::Piece> ToolCallStream::drain(bool final) {
  std::vector<Piece> pieces;
  if (bare_) {
    if (final) bareFinish(pieces);
    return pieces;
  }
  const auto isTagPrefix = [](std::string_view tail) {
    return open.starts_with(tail) || close.starts_with(tail);
  };
  for (;;) {
    if (inCall_) {
      const auto closeAt = buffer_.find(close);
      const auto openAt = buffer_.find(open);
      // The closing tag ends the call only if no second opening tag stands before it.
      if (closeAt != std::string::npos && (openAt == std::string::npos || openAt > closeAt)) {
        appendBody(pieces, buffer_.substr(0, closeAt));
        buffer_.erase(0, closeAt + close.size());
        inCall_ = false;
        continue;
      }
      if (openAt != std::string::npos) {
        // A second opening tag: whatever came before it was the (broken) call.
        appendBody(pieces, buffer_.substr(0, openAt));
        buffer_.erase(0, openAt + open.size());
        // inCall_ stays true, because the second tag opens a call of its own.
        continue;
      }
      break;
    }
    // Blank output is held until something visible comes, then stays in the buffer as part of the
    // text; a turn that is blank to its end gives no piece.
    if (atStart_) {
      const auto first = platform::firstNonWhiteSpace(buffer_);
      if (first == std::string::npos) {
        if (final) buffer_.clear();
        return pieces;
      }
      atStart_ = false;
      // With no known names a bare call could never be accepted, so a leading "{" then streams as
      // text at once.
      if (buffer_[first] == '{' && !known_.empty()) {
        bare_ = true;
        if (final) bareFinish(pieces);
        return pieces;
      }
    }
    const auto openAt = buffer_.find(open);
    const auto closeAt = buffer_.find(close);
    if (closeAt != std::string::npos && (openAt == std::string::npos || closeAt < openAt)) {
      // A closing tag outside a call is dropped, also when a call follows in the same text.
      buffer_.erase(closeAt, close.size());
      continue;
    }
    if (openAt != std::string::npos) {
      if (openAt > 0) pieces.emplace_back(Text{buffer_.substr(0, openAt)});
      buffer_.erase(0, openAt + open.size());
      inCall_ = true;
      continue;
    }
    if (!final) {
      const auto lt = buffer_.rfind('<');
      // Looking at the last "<" is enough, since neither tag holds a second one. "Hi <tool" gives
      // the text "Hi " and keeps "<tool", which a later "_call>" completes.
      if (lt != std::string::npos && isTagPrefix(std::string_view(buffer_).substr(lt))) {
        if (lt > 0) pieces.emplace_back(Text{buffer_.substr(0, lt)});
        buffer_.erase(0, lt);
        return pieces;
      }
    }
    if (!buffer_.empty()) pieces.emplace_back(Text{std::move(buffer_)});
    // A moved-from string has no specified content, so it is cleared before the next push appends
    // to it.
    buffer_.clear();
    return pieces;
  }
  // Inside a call whose closing tag has not come (yet).
  if (!final) return pieces;
  // The generator may stop before the closing tag, so a body that is already complete JSON still
  // becomes a call here.
  if (!platform::trimmingWhiteSpace(buffer_).empty()) appendBody(pieces, std::move(buffer_));
  buffer_.clear();
  inCall_ = false;
  return pieces;
}

}  // namespace brisel::core
