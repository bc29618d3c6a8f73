#pragma once

#include "core/tools/RecipientTable.h"

#include "cloud/client/Preflight.h"
#include "platform/crypto/Digest.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace brisel::cloud {

// The tool definitions offered to the cloud model: the on-device tool schemas as one JSON array.
struct CloudTools {
  CloudTools() = delete;
  // The JSON array text, made once; "[]" when the schemas cannot be read.
  static const platform::Bytes& schemaData();
  static std::vector<std::string> names();
};

// One cloud conversation: the messages in chat-completions form, the system instructions and the
// latest enclave preflight. Thread-safe: every operation runs under the state's own lock.
class CloudState {
 public:
  explicit CloudState(std::string instructions);

  void append(nlohmann::json message);
  std::vector<nlohmann::json> history() const;
  void clearHistory();
  std::string instructions() const;
  void setInstructions(std::string instructions);
  std::optional<Preflight> preflight() const;
  void setPreflight(std::optional<Preflight> preflight);

  // The user's own words (attached files left out), each message on its own line; and the payees the
  // latest message gives, with the payee rows of the file it asks to pay (ToolChat::withPaidFiles).
  std::string userText() const;
  std::string userTextWithFiles() const;
  // The payee rows of the file the latest user message asks to pay.
  std::vector<core::RecipientTable::Row> paidRows() const;
  // Removes the last user message and everything after it.
  void dropLastUser();
  // The exact request body: keys sorted, slashes unescaped. Throws VeskAICloud::Failure::bad
  // ("Couldn't build the request.") or the parse error of unreadable tool schemas.
  platform::Bytes body(const std::string& model, const std::optional<platform::Bytes>& tools) const;

 private:
  std::vector<std::string> userMessages() const;

  mutable std::mutex lock_;
  std::vector<nlohmann::json> history_;
  std::string instructions_;
  std::optional<Preflight> preflight_;
};

}  // namespace brisel::cloud
