#pragma once

#include "core/json/JsonCoding.h"
#include "core/records/Message.h"

#include <optional>
#include <string>
#include <vector>

namespace brisel::core {

// One saved chat.
struct Conversation {
  std::string id;                      // identity; the text of a random UUID
  std::string title;                   // starts as the first 60 characters of the first message
  std::optional<std::string> project;  // the project the chat belongs to
  std::string when;                    // display text of when it was held ("Today" for a new chat)
  std::vector<Message> messages;       // in the order they were posted

  static constexpr auto fields() {
    return std::tuple{field("id", &Conversation::id), field("title", &Conversation::title),
                      field("project", &Conversation::project), field("when", &Conversation::when),
                      field("messages", &Conversation::messages)};
  }
  BRISEL_LISTED_RECORD(Conversation)
};

}  // namespace brisel::core
