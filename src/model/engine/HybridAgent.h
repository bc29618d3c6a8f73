#pragma once

// The agent for on-device chat: with the selected model ready it hands every message to its local
// agent; otherwise it answers by itself with a short notice about the model (how far the download
// is, that the files are being checked, or what the download would be, with a button to start it).

#include "core/agent/Agent.h"
#include "model/engine/LocalAgent.h"
#include "model/store/ModelCatalog.h"
#include "model/store/ModelStore.h"

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::model {

class HybridAgent : public core::Agent {
 public:
  // Starts the download of a model id; called on the main executor.
  using Downloader = std::function<void(const std::string& id)>;

  // Construct on the main executor's thread; the store and the factory must outlive the agent. With
  // a ready model it warms the local agent up, except under a test runner. Without a downloader, the
  // offer's button starts the store's own download.
  HybridAgent(ModelStore& store, runtime::ModelFactory& factory, Downloader download = {});

  static std::string downloadTitle(const ModelSpec& spec);

  void reset() override;
  void setContext(const std::string& name, const std::vector<std::string>& memory) override;
  void reply(const std::string& prompt, const core::AgentEventSink& sink, std::stop_token stop) override;

  LocalAgent& local() { return *local_; }
  ModelStore& store() { return store_; }

 private:
  ModelStore& store_;
  std::unique_ptr<LocalAgent> local_;
  Downloader download_;
};

}  // namespace brisel::model
