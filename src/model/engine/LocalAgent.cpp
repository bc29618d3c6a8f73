/*
 * Runs a reply in a fixed order: read the ready model on the main executor, open the reply on the
 * engine, load the model if needed, let the chat generate through an EngineGenerator, then close
 * the reply and send at most one closing notice. Warm-up, prefills and unloads after a deletion
 * run as tasks in tasks_, beside replies, and meet them at the engine's locks. mutex_ guards the
 * toolbox and the thermal source, which a reply copies out before use. The store's deletion
 * handler reaches the agent through a shared link that the destructor clears.
 */
#include "model/engine/LocalAgent.h"

#include "core/tools/BriselPrompt.h"
#include "model/engine/EngineGenerator.h"
#include "platform/MainActor.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <utility>

namespace brisel::model {

namespace {

const platform::Log& log() {
  static const platform::Log instance("local-model");
  return instance;
}

core::ToolChat::Config chatConfig() {
  core::ToolChat::Config config(core::BriselPrompt::Family::instruct, core::BriselPrompt::toolLines());
  config.maxRounds = 5;
  config.maxCallsPerTurn = 6;
  config.maxPromptChars = 22000;
  return config;
}

// A trailing newline doesn't disturb stoll; a missing file, text without a leading number or an
// overflow gives none.
std::optional<long long> readNumber(const std::filesystem::path& file) {
  const auto text = platform::readFile(file);
  if (!text) return std::nullopt;
  try {
    return std::stoll(*text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

LocalAgent::LocalAgent(ModelStore& store, runtime::ModelFactory& factory,
                       std::shared_ptr<core::AgentToolbox> toolbox, StatsCallback onStats)
    : store_(store),
      engine_(std::make_shared<LocalEngine>(factory)),
      chat_(core::BriselPrompt::system(core::BriselPrompt::agentSystem(), "", {}), chatConfig()),
      onStats_(std::move(onStats)),
      toolbox_(std::move(toolbox)),
      thermal_(&LocalAgent::systemThermalState),
      deleteLink_(std::make_shared<DeleteLink>()) {
  deleteLink_->agent = this;
  // Unloading waits for a running generation, so it never runs on the main executor itself: it is
  // background work of the agent, joined with the rest when the agent goes.
  store_.onDelete([link = deleteLink_](const std::string& id) {
    // Held until the task is spawned, so the destructor can't get past its own lock while the
    // handler still uses the agent.
    std::lock_guard lock(link->mutex);
    if (!link->agent) return;
    std::weak_ptr<LocalEngine> weak = link->agent->engine_;
    link->agent->background([weak, id](std::stop_token) {
      if (auto engine = weak.lock()) engine->unload(id);
    });
  });
}

LocalAgent::~LocalAgent() {
  {
    // Cleared before the tasks are stopped, so no deletion can add a task once the wait below has
    // begun.
    std::lock_guard lock(deleteLink_->mutex);
    deleteLink_->agent = nullptr;
  }
  tasks_.requestStop();
  tasks_.wait();
}

std::string LocalAgent::systemPrompt() { return core::BriselPrompt::agentSystem(); }

std::string LocalAgent::instructions(const std::string& name, const std::vector<std::string>& memory) {
  return core::BriselPrompt::system(core::BriselPrompt::agentSystem(), name, memory);
}

std::shared_ptr<core::AgentToolbox> LocalAgent::toolbox() const {
  std::lock_guard lock(mutex_);
  return toolbox_;
}

void LocalAgent::setToolbox(std::shared_ptr<core::AgentToolbox> toolbox) {
  std::lock_guard lock(mutex_);
  toolbox_ = std::move(toolbox);
}

void LocalAgent::setThermalSource(ThermalSource source) {
  std::lock_guard lock(mutex_);
  thermal_ = std::move(source);
}

// Finished tasks are joined by the next one, so context changes over a long session leave no
// threads behind.
void LocalAgent::background(std::function<void(std::stop_token)> work) { tasks_.spawn(std::move(work)); }

void LocalAgent::waitForBackgroundWork() { tasks_.wait(); }

// One token generated over the system message alone, so that the engine's cache holds the system
// prompt and the tool list that every reply's prompt begins with. Errors are of no interest.
void LocalAgent::prefill(std::stop_token stop) {
  // Rendered as every reply's prompt is (approval word included), or the cache would not match it.
  const std::string prompt = chat_.systemTurn();
  auto parameters = engine_->parameters();
  parameters.maxTokens = 1;
  try {
    // Explicit parameters keep this run from touching the engine's cut flag, which belongs to
    // replies.
    engine_->generate(prompt, parameters, nullptr, nullptr, stop);
  } catch (const std::exception&) {}
}

void LocalAgent::warmUp() {
  background([this](std::stop_token stop) {
    const auto ready = platform::onMain(
        store_.executor(), [this] { return store_.readyModel(); }, stop);
    if (!ready || !*ready) return;
    const auto& model = **ready;
    try {
      // No value means the model was already loaded or another caller was loading it, and the
      // warm-up ends there.
      if (!engine_->load(model.spec.id, model.directory)) return;
    } catch (const std::exception&) {
      return;
    }
    chat_.setFamily(engine_->family());
    prefill(stop);
  });
}

void LocalAgent::reset() { chat_.reset(); }

void LocalAgent::setContext(const std::string& name, const std::vector<std::string>& memory) {
  const std::string system = instructions(name, memory);
  chat_.setSystem(system);
  // With a conversation under way, a prefill would trim the cached conversation back to the system
  // turn; without a model there is nothing to fill.
  if (!chat_.history().empty() || !engine_->hasModel()) return;
  background([this](std::stop_token stop) { prefill(stop); });
}

void LocalAgent::reply(const std::string& prompt, const core::AgentEventSink& sink, std::stop_token stop) {
  using core::AgentEvent;
  const auto ready = platform::onMain(
      store_.executor(), [this] { return store_.readyModel(); }, stop);
  if (!ready) return;  // the consumer left before the store answered
  if (!*ready) {
    sink(AgentEvent::text("The on-device model isn't downloaded yet."));
    return;
  }
  const auto& model = **ready;
  // Clears an interruption left from earlier and counts the reply. The returns above come first,
  // so they need no matching endReply().
  engine_->beginReply();

  std::optional<double> loadTime;
  std::optional<std::string> loadError;
  if (!(engine_->loadedID() == model.spec.id && engine_->hasModel())) {
    sink(AgentEvent::status("Waking up " + model.spec.name + "…"));
    try {
      // Stays empty when a load already under way, such as the warm-up's, was joined, so the stats
      // then show no load part.
      loadTime = engine_->load(model.spec.id, model.directory);
    } catch (const std::exception& e) {
      loadError = e.what();
    } catch (...) {
      loadError = "unknown error";
    }
  }

  if (!loadError) {
    chat_.setFamily(engine_->family());
    ThermalSource thermal;
    {
      // Copied so that the source, which may read many files, runs without the lock.
      std::lock_guard lock(mutex_);
      thermal = thermal_;
    }
    const ThermalState state = thermal ? thermal() : ThermalState::nominal;
    const bool hot = state == ThermalState::serious || state == ThermalState::critical;
    sink(AgentEvent::status(hot ? "Thinking, slower while this device is hot…" : "Thinking…"));
    EngineGenerator generator(engine_, onStats_, loadTime);
    // This shared pointer keeps the tools alive for the whole reply, even if setToolbox() replaces
    // them meanwhile.
    const auto tools = toolbox();
    chat_.reply(prompt, generator, tools.get(), sink, stop);
  }

  // Called even after a stop, or the engine would go on counting this reply as in progress.
  const auto end = engine_->endReply();
  if (stop.stop_requested()) return;
  // An interruption outranks a load error, and both outrank the length limit, so one cause is
  // reported.
  if (end.interruption) {
    sink(AgentEvent::block(core::TextBlock{
        *end.interruption == LocalEngine::Interruption::memory
            ? "Stopped because this device ran low on memory. The model was unloaded. Ask again to wake it."
            : "Stopped because Brisel left the screen. Ask again."}));
  } else if (loadError) {
    log().error("on-device model failed to start: " + *loadError);
    sink(AgentEvent::steps(0));
    sink(AgentEvent::text(
        "The model couldn't start. Close some apps and ask again. If it keeps failing, download it again in "
        "Settings, Models."));
  } else if (end.cut) {
    sink(AgentEvent::block(core::TextBlock{"That reply hit the length limit."}));
    core::Action next("Continue");
    next.ask = "Continue";
    sink(AgentEvent::block(core::ActionsBlock{{next}}));
  }
}

LocalAgent::ThermalState LocalAgent::systemThermalState() {
  namespace fs = std::filesystem;
  std::error_code error;
  ThermalState worst = ThermalState::nominal;
  // With an error code instead of exceptions, a missing directory ends the loop before it starts
  // and the result stays nominal.
  for (fs::directory_iterator it("/sys/class/thermal", error), end; !error && it != end;
       it.increment(error)) {
    const auto zone = it->path();
    if (zone.filename().string().rfind("thermal_zone", 0) != 0) continue;
    const auto temperature = readNumber(zone / "temp");
    if (!temperature) continue;
    // Trip points are numbered from 0, and the first one without a type file ends the zone's scan.
    for (int trip = 0; trip < 16; ++trip) {
      const auto type = platform::readFile(zone / ("trip_point_" + std::to_string(trip) + "_type"));
      if (!type) break;
      const auto limit = readNumber(zone / ("trip_point_" + std::to_string(trip) + "_temp"));
      // Both values use the same unit: 81000 against a passive limit of 80000 counts as reached,
      // while a limit of zero or less is ignored.
      if (!limit || *limit <= 0 || *temperature < *limit) continue;
      // Matched by prefix because the file's text may end in a newline. The result only rises: a
      // later passive trip can't lower critical.
      if (type->rfind("critical", 0) == 0)
        worst = ThermalState::critical;
      else if ((type->rfind("hot", 0) == 0 || type->rfind("passive", 0) == 0) &&
               worst != ThermalState::critical)
        worst = ThermalState::serious;
    }
  }
  return worst;
}

}  // namespace brisel::model
