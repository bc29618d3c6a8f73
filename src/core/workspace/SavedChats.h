#pragma once

#include "core/workspace/Automation.h"
#include "core/workspace/Project.h"
#include "core/workspace/Todo.h"
#include "core/records/Conversation.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::core {

// The content of "chats.json": the saved chats and the workspace.
//
// Written as one compact JSON object with all six keys in this order, also when a list is empty.
// Read forgivingly, record by record: only a top level that is not an object, or a "conversations"
// value that is missing or not a list, makes the whole file unreadable. A single conversation,
// project, automation, to-do, instruction text or cost switch that does not decode is left out by
// itself; a workspace key that is missing or null reads as empty, and one of the wrong type reads as
// empty too. A text that does not parse as a whole (cut off, or with a byte that is not UTF-8) is
// walked record by record, and every record whose own text parses is kept. What was left out is
// reported, so that the caller can keep the original file.
struct SavedChats {
  std::vector<core::Conversation> conversations;
  std::vector<Project> projects;
  std::map<std::string, std::string> projectMD;  // project name to its instruction text
  std::vector<Automation> automations;
  std::vector<Todo> todos;
  std::vector<std::string> costsOff;  // "project/what", ascending

  // Files larger than this are not read; nesting deeper than this is refused before it is decoded.
  static constexpr std::size_t maxFileBytes = 256u * 1024 * 1024;
  static constexpr int maxDepth = 128;

  // What a forgiving read brought back and what it had to leave out.
  struct Reading;

  bool operator==(const SavedChats&) const = default;

  // The file's bytes.
  std::string encodeText() const;

  // Reads the file's bytes. Throws core::DecodingError when the file as a whole cannot be read.
  static Reading decodeText(std::string_view text);
};

struct SavedChats::Reading {
  SavedChats chats;
  // One line for each record or key that was left out, naming where it was and why.
  std::vector<std::string> problems;
  // Names of projects that were in the file but did not decode; chats that name them keep the name.
  std::set<std::string> unreadableProjectNames;
  // A project whose name could not be read either (or a "projects" value of the wrong type): which
  // names the file meant to list is unknown, so no chat's project may be judged stale.
  bool projectNamesUnknown = false;

  bool damaged() const { return !problems.empty(); }
};

}  // namespace brisel::core
