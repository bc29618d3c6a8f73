#pragma once

#include "core/agent/AgentEvent.h"
#include "core/agent/EventStream.h"

#include <stop_token>
#include <string>
#include <vector>

namespace brisel::core {

// Something that answers the user: one prompt in, a stream of reply events out.
class Agent {
 public:
  virtual ~Agent() = default;

  // Produces the reply to `prompt`, handing each event to `sink` on the calling thread. Returns when
  // the reply is over, or promptly once `stop` is requested (the consumer ended the stream). Never
  // throws: an agent tells of its problems inside the reply.
  virtual void reply(const std::string& prompt, const AgentEventSink& sink, std::stop_token stop) = 0;

  // Forgets the conversation so far, so that the next reply starts a new one.
  virtual void reset() {}

  // The user's display name and standing notes, for the agent's system prompt.
  virtual void setContext(const std::string& name, const std::vector<std::string>& memory) {
    (void)name;
    (void)memory;
  }

  // The reply as a stream: returns at once, while the events are produced on a thread of `tasks`.
  // The agent must outlive the stream. `onFinish` runs after the last event unless the stream was
  // cancelled.
  EventStream<AgentEvent> startReply(platform::TaskGroup& tasks, std::string prompt, AgentEventSink sink,
                                     std::function<void()> onFinish = {}) {
    return EventStream<AgentEvent>(
        tasks,
        [this, prompt = std::move(prompt)](const AgentEventSink& events, std::stop_token stop) {
          reply(prompt, events, stop);
        },
        std::move(sink), std::move(onFinish));
  }
};

}  // namespace brisel::core
