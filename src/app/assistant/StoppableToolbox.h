#pragma once

#include "core/agent/AgentToolbox.h"
#include "platform/TaskGroup.h"

#include <memory>
#include <stop_token>
#include <string>

namespace brisel::app {

// Keeps a toolbox's promise to return once the reply is stopped when its tools wait for the main
// thread (the wallet tools read the wallet there). The app stops a reply on the main thread and
// joins its thread, so a tool still waiting for the main thread would hang the app. Each call runs on
// a thread of this object's and is handed the reply's stop token; a stopped call is answered at once
// and left to finish once the main thread runs what it waits for.
class StoppableToolbox final : public core::AgentToolbox {
 public:
  static constexpr const char* stoppedAnswer = R"({"error":"The reply was stopped."})";

  explicit StoppableToolbox(std::shared_ptr<core::AgentToolbox> tools);

  core::ToolOutcome run(const std::string& name, const std::string& arguments, std::stop_token stop) override;

 private:
  std::shared_ptr<core::AgentToolbox> tools_;
  platform::TaskGroup calls_;  // last: joins the calls before the tools go
};

}  // namespace brisel::app
