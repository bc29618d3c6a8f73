#include "core/workspace/SavedChats.h"

#include "platform/JsonSalvage.h"

#include <functional>
#include <optional>

namespace brisel::core {

using core::Json;

namespace {

// The reason of a decoding failure, with where it happened.
std::string reason(const std::exception& e) { return e.what(); }

// Decodes each element of a list on its own; elements that fail are reported and left out.
template <class T>
std::vector<T> decodeEach(const Json& list, std::string_view key, std::vector<std::string>& problems,
                          const std::function<void(const Json&)>& onFailure = {}) {
  std::vector<T> out;
  out.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    try {
      out.push_back(core::decode<T>(list[i]));
    } catch (const std::exception& e) {
      problems.push_back(std::string(key) + "[" + std::to_string(i) + "] left out: " + reason(e));
      if (onFailure) onFailure(list[i]);
    }
  }
  return out;
}

// The member under `key` when it holds a value of the wanted shape; a missing or null key is
// quietly absent, one of another shape is reported.
const Json* member(const Json& top, std::string_view key, bool wantArray,
                   std::vector<std::string>& problems) {
  const auto it = top.find(std::string(key));
  if (it == top.end() || it->is_null()) return nullptr;
  if (wantArray ? it->is_array() : it->is_object()) return &*it;
  problems.push_back(std::string(key) + " left out: expected " + (wantArray ? "a list" : "an object") +
                     " but found " + std::string(it->type_name()));
  return nullptr;
}

}  // namespace

std::string SavedChats::encodeText() const {
  // Built by hand so that the keys keep their order.
  std::string out = "{\"conversations\":";
  out += core::encode(conversations).dump();
  out += ",\"projects\":" + core::encode(projects).dump();
  out += ",\"projectMD\":" + core::encode(projectMD).dump();
  out += ",\"automations\":" + core::encode(automations).dump();
  out += ",\"todos\":" + core::encode(todos).dump();
  out += ",\"costsOff\":" + core::encode(costsOff).dump();
  out += "}";
  return out;
}

SavedChats::Reading SavedChats::decodeText(std::string_view text) {
  using Kind = core::DecodingError::Kind;
  if (text.size() > maxFileBytes) {
    throw core::DecodingError(
        Kind::dataCorrupted,
        "The chats file is larger than " + std::to_string(maxFileBytes / (1024 * 1024)) + " MiB.");
  }
  bool tooDeep = false;
  const Json::parser_callback_t depthGuard = [&](int depth, Json::parse_event_t, Json&) {
    if (depth > maxDepth) tooDeep = true;
    return !tooDeep;
  };
  Json top = Json::parse(text, depthGuard, /*allow_exceptions=*/false);
  if (tooDeep) {
    throw core::DecodingError(Kind::dataCorrupted,
                              "The chats file nests deeper than " + std::to_string(maxDepth) + " levels.");
  }
  // A file that does not parse as a whole (cut off, a byte that is not UTF-8) still holds whole
  // records: those are read one by one.
  std::optional<platform::JsonSalvage> salvage;
  if (top.is_discarded()) {
    salvage = platform::JsonSalvage::read(text, maxDepth);
    if (!salvage) throw core::DecodingError(Kind::dataCorrupted, "The given data was not valid JSON.");
    top = std::move(salvage->object);
  }
  if (!top.is_object()) {
    throw core::DecodingError(Kind::typeMismatch, "Expected to decode Dictionary but found " +
                                                      std::string(top.type_name()) + " instead.");
  }

  Reading reading;
  auto& problems = reading.problems;
  auto& chats = reading.chats;
  if (salvage) {
    problems.push_back("The chats file is not valid JSON as a whole; its readable records were kept.");
    for (const auto& problem : salvage->problems) problems.push_back(problem);
    // A project left out here may be one whose name a chat still carries.
    if (!salvage->whole.contains("projects")) reading.projectNamesUnknown = true;
  }

  const auto conversations = top.find("conversations");
  if (conversations == top.end()) {
    throw core::DecodingError(Kind::keyNotFound, "No value associated with key \"conversations\".");
  }
  if (!conversations->is_array()) {
    throw core::DecodingError(
        Kind::typeMismatch,
        "Expected to decode Array but found " + std::string(conversations->type_name()) + " instead.",
        {"conversations"});
  }
  chats.conversations = decodeEach<core::Conversation>(*conversations, "conversations", problems);

  if (const Json* projects = member(top, "projects", true, problems)) {
    chats.projects = decodeEach<Project>(*projects, "projects", problems, [&](const Json& broken) {
      const auto name = broken.is_object() ? broken.find("name") : broken.end();
      if (broken.is_object() && name != broken.end() && name->is_string()) {
        reading.unreadableProjectNames.insert(name->get<std::string>());
      } else {
        reading.projectNamesUnknown = true;
      }
    });
  } else if (top.contains("projects") && !top["projects"].is_null()) {
    reading.projectNamesUnknown = true;
  }

  if (const Json* md = member(top, "projectMD", false, problems)) {
    for (auto it = md->begin(); it != md->end(); ++it) {
      if (it->is_string())
        chats.projectMD.emplace(it.key(), it->get<std::string>());
      else
        problems.push_back("projectMD[" + it.key() + "] left out: not a text");
    }
  }
  if (const Json* automations = member(top, "automations", true, problems)) {
    chats.automations = decodeEach<Automation>(*automations, "automations", problems);
  }
  if (const Json* todos = member(top, "todos", true, problems)) {
    chats.todos = decodeEach<Todo>(*todos, "todos", problems);
  }
  if (const Json* costs = member(top, "costsOff", true, problems)) {
    chats.costsOff = decodeEach<std::string>(*costs, "costsOff", problems);
  }
  return reading;
}

}  // namespace brisel::core
