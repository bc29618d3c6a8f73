#pragma once

// The one owner of the on-device language model: loads a downloaded model folder, keeps the
// sampling settings the folder asks for and the key-value cache of the last prompt, and turns a
// rendered prompt into text pieces. Between turns of a conversation the prompt only grows at its
// end, so each generation feeds the model just the tokens after what the cache already holds.

#include "core/tools/BriselPrompt.h"
#include "model/runtime/GenerateParameters.h"
#include "model/runtime/KVCache.h"
#include "model/runtime/ModelContainer.h"
#include "model/runtime/TokenGenerator.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::model {

// A generation that did not run or did not finish: no model was loaded, the engine was
// interrupted, or the caller stopped it.
class GenerationCancelled : public std::runtime_error {
 public:
  GenerationCancelled() : std::runtime_error("The generation was cancelled.") {}
};

// The processed prompt, shared by the engine and its generations. Either `cache` is none and
// `tokens` is empty, or `tokens` holds exactly the positions the caches hold.
struct PromptCache {
  std::optional<std::vector<runtime::KVCache>> cache;
  std::vector<std::int32_t> tokens;
  bool cut = false;  // the latest generation stopped at its token limit
};

class LocalEngine {
 public:
  enum class Interruption { background, memory };

  using TextCallback = std::function<void(const std::string& text)>;
  using InfoCallback = std::function<void(const runtime::GenerateCompletionInfo& info)>;

  // Loads models through `factory`, which must outlive the engine.
  explicit LocalEngine(runtime::ModelFactory& factory);
  ~LocalEngine();
  LocalEngine(const LocalEngine&) = delete;
  LocalEngine& operator=(const LocalEngine&) = delete;

  // Makes the model `id` stored in `directory` the loaded one. Returns the seconds this call's own
  // load took, or none when nothing had to be loaded (already loaded, or this call joined a load of
  // the same id in flight). Throws what loading throws (RuntimeError, TokenizerError); the previous
  // model is gone either way. Loads of different ids run one after the other.
  std::optional<double> load(const std::string& id, const std::filesystem::path& directory);

  // Drops the loaded model (with an id: only when that id is the loaded one). Stops the running
  // generation and waits for it, then empties the prompt cache.
  void unload(const std::optional<std::string>& ifID = std::nullopt);

  // Generates a continuation of `prompt`. `onText` gets each new piece of text and `onInfo` the
  // runtime's summary, on the calling thread, in order. Without `parameters` this is a reply: the
  // engine's own parameters are used and lastCut() is updated. Generations never overlap: a second
  // one waits for the first. Throws GenerationCancelled when no model is loaded, an interruption is
  // pending or `stop` is requested; runtime failures propagate.
  void generate(const std::string& prompt, const std::optional<runtime::GenerateParameters>& parameters,
                const TextCallback& onText, const InfoCallback& onInfo, std::stop_token stop = {});

  // ---- What the local agent reads ----
  std::optional<std::string> loadedID() const;
  bool hasModel() const;
  core::BriselPrompt::Family family() const;
  runtime::GenerateParameters parameters() const;
  bool lastCut() const;

  // A reply starts: one more in progress, no pending interruption, lastCut false.
  void beginReply();
  struct ReplyEnd {
    std::optional<Interruption> interruption;
    bool cut = false;
  };
  // A reply ends: one fewer in progress (never below zero); hands back and clears the pending
  // interruption and lastCut.
  ReplyEnd endReply();
  int repliesInProgress() const;

  // Stops the running generation and refuses new ones until the next reply starts. A memory
  // interruption also unloads the model.
  void interrupt(Interruption interruption);

  // A copy of the prompt cache's token record, its first cache's offset (0 without a cache) and
  // its cut flag.
  struct CacheState {
    std::vector<std::int32_t> tokens;
    int offset = 0;
    bool hasCache = false;
    bool cut = false;
  };
  CacheState cacheState() const;

  // ---- Loading helpers, each given the model folder ----
  static core::BriselPrompt::Family family(const std::string& id, const std::filesystem::path& directory);
  // Replaces a thinking-capable ChatML template with one whose assistant turns open with a closed,
  // empty think block. Never creates the file; a failed write is ignored.
  static void closeThinkInTemplate(const std::filesystem::path& directory);
  static runtime::GenerateParameters parameters(const std::filesystem::path& directory);
  // The template that closeThinkInTemplate writes.
  static const std::string& closedThinkTemplate();

  // The buffer-cache limit set before each load: 64 MiB under 9 GB of memory, else 512 MiB.
  static std::size_t bufferCacheLimit();

 private:
  struct Run;
  struct Loading {
    std::string id;
    std::shared_future<double> result;
  };

  double performLoad(const std::string& id, const std::filesystem::path& directory);
  void unloadLocked(const std::optional<std::string>& ifID);
  static void run(const std::string& prompt, PromptCache& cache,
                  const runtime::GenerateParameters& parameters, runtime::ModelContext& context,
                  const TextCallback& onText, const InfoCallback& onInfo, std::stop_token stop);

  runtime::ModelFactory& factory_;
  mutable std::mutex mutex_;  // guards the fields below except `prompt_`
  std::shared_ptr<runtime::ModelContainer> container_;
  std::optional<std::string> loadedID_;
  runtime::GenerateParameters parameters_;
  core::BriselPrompt::Family family_ = core::BriselPrompt::Family::instruct;
  std::shared_ptr<Run> currentRun_;
  bool lastCut_ = false;
  std::optional<Loading> loading_;
  std::optional<Interruption> interruption_;
  int replies_ = 0;

  std::mutex loadMutex_;         // one load or unload at a time
  mutable std::mutex runMutex_;  // one generation at a time; guards `prompt_`
  PromptCache prompt_;
};

}  // namespace brisel::model
