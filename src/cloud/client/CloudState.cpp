/*
 * Holds one conversation with the cloud model and turns it into a request body. A single lock
 * guards the history, the instructions and the preflight result, and the getters hand out copies,
 * so callers work on them without holding it. userTextWithFiles and paidRows reach the history
 * through userMessages and do their parsing after the lock is released. CloudTools is separate and
 * shares no state with a conversation: it builds the tool list once from the prompt's tool lines.
 */
#include "cloud/client/CloudState.h"

#include "cloud/client/VeskAICloud.h"
#include "core/tools/BriselPrompt.h"
#include "core/json/SafeJSON.h"
#include "core/tools/ToolChat.h"

namespace brisel::cloud {

using nlohmann::json;

const platform::Bytes& CloudTools::schemaData() {
  // The static is built at the first call, and C++ makes other threads wait for it. One line that
  // is not valid JSON spoils the joined array, so the result holds the full list or is "[]".
  static const platform::Bytes data = [] {
    std::string text = "[";
    for (const auto& line : core::BriselPrompt::toolLines()) {
      // A length above 1 means that something already follows the opening bracket, so a comma is
      // due.
      if (text.size() > 1) text += ",";
      text += line;
    }
    text += "]";
    try {
      if (!json::accept(text)) text = "[]";
    } catch (const json::exception&) {
      text = "[]";
    }
    return platform::Bytes(text.begin(), text.end());
  }();
  return data;
}

std::vector<std::string> CloudTools::names() {
  std::vector<std::string> out;
  json list;
  try {
    list = json::parse(schemaData().begin(), schemaData().end());
  } catch (const json::exception&) {
    return out;
  }
  if (!list.is_array()) return out;
  for (const auto& tool : list) {
    // Entries without a function object, or whose name is not a string, are left out, so the
    // result can be shorter than the schema list.
    if (!tool.is_object() || !tool.contains("function") || !tool["function"].is_object()) continue;
    const auto& f = tool["function"];
    if (f.contains("name") && f["name"].is_string()) out.push_back(f["name"].get<std::string>());
  }
  return out;
}

CloudState::CloudState(std::string instructions) : instructions_(std::move(instructions)) {}

void CloudState::append(json message) {
  std::lock_guard guard(lock_);
  history_.push_back(std::move(message));
}

std::vector<json> CloudState::history() const {
  std::lock_guard guard(lock_);
  return history_;
}

void CloudState::clearHistory() {
  std::lock_guard guard(lock_);
  history_.clear();
}

std::string CloudState::instructions() const {
  std::lock_guard guard(lock_);
  return instructions_;
}

void CloudState::setInstructions(std::string instructions) {
  std::lock_guard guard(lock_);
  instructions_ = std::move(instructions);
}

std::optional<Preflight> CloudState::preflight() const {
  std::lock_guard guard(lock_);
  return preflight_;
}

void CloudState::setPreflight(std::optional<Preflight> preflight) {
  std::lock_guard guard(lock_);
  preflight_ = std::move(preflight);
}

namespace {

// Reads the history by reference, so the caller must hold the lock for the whole call.
std::string joinedUserText(const std::vector<json>& history, bool withFiles) {
  std::string out;
  bool first = true;
  for (const auto& m : history) {
    // value() throws on anything but an object, so that test comes first. A missing role yields
    // null, which differs from "user", and the message is skipped.
    if (!m.is_object() || m.value("role", json()) != "user") continue;
    const auto content = m.find("content");
    if (content == m.end() || !content->is_string()) continue;
    // A flag is used instead of testing out for emptiness, so an empty first message still gets
    // its separator: "" and "a" join to a newline and "a".
    if (!first) out += "\n";
    first = false;
    const auto& text = content->get_ref<const std::string&>();
    // An attached file is data: only the payee rows read from it count as addresses the user gave.
    out += withFiles ? core::ToolChat::withFileRows(text) : core::ToolChat::withoutFiles(text);
  }
  return out;
}

}  // namespace

std::string CloudState::userText() const {
  std::lock_guard guard(lock_);
  return joinedUserText(history_, false);
}

std::vector<std::string> CloudState::userMessages() const {
  std::vector<std::string> messages;
  std::lock_guard guard(lock_);
  for (const auto& m : history_) {
    if (!m.is_object() || m.value("role", json()) != "user") continue;
    const auto content = m.find("content");
    if (content != m.end() && content->is_string()) messages.push_back(content->get<std::string>());
  }
  return messages;
}

// Only the latest message and the file it asks to pay give payees.
std::string CloudState::userTextWithFiles() const { return core::ToolChat::withPaidFiles(userMessages()); }

std::vector<core::RecipientTable::Row> CloudState::paidRows() const {
  return core::ToolChat::paidFileRows(userMessages());
}

void CloudState::dropLastUser() {
  std::lock_guard guard(lock_);
  // Runs from the newest message to index 0; testing before the decrement ends the loop without
  // wrapping and covers an empty history.
  for (auto i = history_.size(); i-- > 0;) {
    if (history_[i].is_object() && history_[i].value("role", json()) == "user") {
      // Everything after the user message goes with it, so no reply or tool result stays behind
      // without its question. A history of user, assistant, user, tool shrinks to user, assistant;
      // one without a user message is unchanged.
      history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(i), history_.end());
      return;
    }
  }
}

platform::Bytes CloudState::body(const std::string& model,
                                 const std::optional<platform::Bytes>& tools) const {
  json messages = json::array();
  json body = json::object();
  {
    // The lock covers just the copying; serialising a long history happens outside it.
    std::lock_guard guard(lock_);
    // The system message is made anew for each body and not stored in the history. Changed
    // instructions therefore apply from the next request, and clearHistory does not lose them.
    messages.push_back(json{{"role", "system"}, {"content", instructions_}});
    for (const auto& m : history_) messages.push_back(m);
  }
  body["model"] = model;
  body["messages"] = std::move(messages);
  body["stream"] = false;
  body["max_tokens"] = 4096;
  body["temperature"] = 0.6;
  // The thinking switch is sent for model names with this prefix; other models get a body without
  // the field.
  if (model.starts_with("Qwen/")) body["chat_template_kwargs"] = json{{"enable_thinking", false}};
  if (tools) {
    // The bytes must be JSON, as those from schemaData are; parse throws its own exception
    // otherwise. With no tools, both fields stay out of the body.
    body["tools"] = json::parse(tools->begin(), tools->end());
    body["tool_choice"] = "auto";
  }
  // The body is checked before it is serialised, so content that cannot be represented surfaces as
  // a cloud failure with a readable message.
  if (!core::isValidJSONObject(body)) throw VeskAICloud::Failure::bad("Couldn't build the request.");
  const auto text = core::safeData(body, {.prettyPrinted = false, .sortedKeys = true});
  return platform::Bytes(text.begin(), text.end());
}

}  // namespace brisel::cloud
