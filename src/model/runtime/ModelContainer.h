#pragma once

#include "model/runtime/LanguageModel.h"
#include "model/runtime/ModelConfiguration.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace brisel::runtime {

class ThreadPool;
class TokenizerBridge;

// What a loaded model offers its users: the model, its configuration, its tokenizer (when a
// tokenizer loader was given) and the folder it came from.
struct ModelContext {
  std::shared_ptr<LanguageModel> model;
  ModelConfiguration configuration;
  std::shared_ptr<const TokenizerBridge> tokenizer;
  std::filesystem::path directory;
};

// A loaded model behind a lock: perform() runs a function with exclusive access to the context,
// so two generations never run through one model at once.
class ModelContainer {
 public:
  explicit ModelContainer(ModelContext context) : context_(std::move(context)) {}

  template <class Function>
  decltype(auto) perform(Function&& function) {
    std::lock_guard lock(mutex_);
    return std::forward<Function>(function)(context_);
  }

  // Fixed at load; readable without the lock.
  const ModelConfiguration& configuration() const { return context_.configuration; }

 private:
  std::mutex mutex_;
  ModelContext context_;
};

// Reads a model folder's tokenizer; its errors propagate out of the load.
using TokenizerLoader = std::function<std::shared_ptr<const TokenizerBridge>(const std::filesystem::path&)>;

// Makes model containers from model folders (config.json, the weights in model.safetensors or the
// shards of its index, generation_config.json). Every model it loads runs its loops on `pool`, which
// must outlive them.
class ModelFactory {
 public:
  explicit ModelFactory(ThreadPool& pool) : pool_(pool) {}

  ThreadPool& pool() const { return pool_; }

  // Throws RuntimeError for a folder that cannot be loaded, and whatever the tokenizer loader throws.
  std::shared_ptr<ModelContainer> loadContainer(const std::filesystem::path& directory,
                                                const TokenizerLoader& tokenizerLoader = {}) const;

 private:
  ThreadPool& pool_;
};

}  // namespace brisel::runtime
