/*
 * Answers a chat message according to the state of the selected model, which reply() reads once on
 * the main executor. A prompt equal to the download title starts the download, a ready model gets
 * the message through the local agent, and the remaining states get a notice written here. Resets
 * and context changes go straight to the local agent, so its conversation stays current whatever
 * the model's state.
 */
#include "model/engine/HybridAgent.h"

#include "core/records/Attachment.h"
#include "platform/MainActor.h"
#include "platform/Log.h"

#include <cstdlib>
#include <string>

namespace brisel::model {

HybridAgent::HybridAgent(ModelStore& store, runtime::ModelFactory& factory, Downloader download)
    : store_(store), local_(std::make_unique<LocalAgent>(store_, factory)), download_(std::move(download)) {
  // Without a caller's own, the offer's button starts the store's download.
  if (!download_) download_ = [store = &store_](const std::string& id) { store->download(id); };
  if (store_.readyModel() && std::getenv("XCTestConfigurationFilePath") == nullptr) local_->warmUp();
}

// The offer's button and the check in reply() both use this text, so they must keep getting it
// from here.
std::string HybridAgent::downloadTitle(const ModelSpec& spec) { return "Download " + spec.name; }

void HybridAgent::reset() { local_->reset(); }

void HybridAgent::setContext(const std::string& name, const std::vector<std::string>& memory) {
  local_->setContext(name, memory);
}

void HybridAgent::reply(const std::string& prompt, const core::AgentEventSink& sink, std::stop_token stop) {
  using core::AgentEvent;
  using Kind = ModelStore::State::Kind;
  struct Selection {
    ModelSpec spec;
    ModelStore::State state;
  };
  // Spec and state are read in one step on the executor, so both describe the same selected model
  // even if the selection changes right after.
  const auto selection = platform::onMain(
      store_.executor(),
      [this] {
        return Selection{ModelCatalog::spec(store_.selectedID().get()), store_.selectedState()};
      },
      stop);
  if (!selection) return;
  const ModelSpec& spec = selection->spec;
  // A negative size counts as zero, since converting it to unsigned would show a huge number.
  const std::string size =
      core::byteCountText(static_cast<std::uint64_t>(std::max<std::int64_t>(spec.approxBytes, 0)));
  const std::string title = downloadTitle(spec);

  // Tested before the state, so this exact text goes to the download even when the model is ready.
  if (prompt == title) {
    const bool started = platform::onMain(
                             store_.executor(),
                             [this, id = spec.id] {
                               if (!download_) {
                                 platform::Log("local-model").error("No download control to start " + id);
                                 return false;
                               }
                               download_(id);
                               return true;
                             },
                             stop)
                             .value_or(false);
    if (stop.stop_requested()) return;
    (void)started;
    sink(
        AgentEvent::text("Downloading " + spec.name + " (" + size +
                         "). It keeps going while you use the app, and once it's here I answer right on this "
                         "device, even offline."));
    return;
  }

  switch (selection->state.kind) {
    case Kind::downloading: {
      // The cast drops the fraction: 0.996 gives 99, not 100.
      const int percent = static_cast<int>(selection->state.fraction * 100);
      sink(AgentEvent::text(spec.name + " is still downloading (" + std::to_string(percent) +
                            "%). Ask me again when it's done."));
      return;
    }
    case Kind::verifying:
      sink(AgentEvent::text(spec.name + " is downloaded and I'm checking the files. One moment."));
      return;
    case Kind::notDownloaded:
    case Kind::failed:
      sink(AgentEvent::text(
          "To answer that here on your device I need " + spec.name + ", a " + size +
          " download. After that it runs fully offline and nothing you type leaves this device."));
      sink(AgentEvent::actions({core::Action(title)}));
      return;
    case Kind::ready:
      local_->reply(
          prompt,
          [&](const AgentEvent& event) {
            // The local agent may still emit an event after a stop, and this filter drops it.
            if (!stop.stop_requested()) sink(event);
          },
          stop);
      return;
  }
}

}  // namespace brisel::model
