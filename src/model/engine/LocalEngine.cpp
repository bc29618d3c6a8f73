/*
 * Loads one model at a time and generates text with it, remembering which tokens the model's
 * prompt cache holds so that a prompt with the same beginning feeds just its new part. loadMutex_
 * puts loads and unloads in sequence, runMutex_ lets one generation run and guards prompt_, and
 * mutex_ covers briefly held state such as the container, the current run and the interruption.
 * They are taken in that order, and mutex_ is released before waiting for either of the others. A
 * stop reaches a generation through its Run, while a changed container tells a queued one to give
 * up.
 */
#include "model/engine/LocalEngine.h"

#include "core/agent/EventStream.h"
#include "model/store/ModelCatalog.h"
#include "model/runtime/BufferCache.h"
#include "model/runtime/ModelFileBounds.h"
#include "model/runtime/RuntimeError.h"
#include "model/runtime/TokenizerBridge.h"
#include "platform/AtomicFile.h"
#include "platform/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <set>
#include <utility>

namespace brisel::model {

namespace fs = std::filesystem;
using Family = core::BriselPrompt::Family;

namespace {

// Strict check: overlong forms, surrogates, codes past U+10FFFF and sequences cut off at the end
// are rejected. For C3 A9 the lead byte announces one more byte, and the code becomes (3 << 6) |
// 0x29 = 0xE9.
bool validUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || (extra == 1 && c < 0xC2) || (extra == 3 && c > 0xF4)) return false;
    if (i + extra >= text.size()) return false;
    std::uint32_t code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 0x2) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))
      return false;
    i += extra + 1;
  }
  return true;
}

// A model file's text, or none when it cannot be read (or is past a model file's size) or is not UTF-8.
std::optional<std::string> readText(const fs::path& file) {
  std::optional<std::string> text;
  try {
    text = runtime::readModelFile(file, runtime::kMaxModelJsonBytes);
  } catch (const runtime::RuntimeError&) {
    return std::nullopt;
  }
  if (!text || !validUtf8(*text)) return std::nullopt;
  return text;
}

// A model file's JSON object; an empty one when the file is missing, unreadable, past a model file's
// bounds or not an object.
nlohmann::json readObject(const fs::path& file) {
  try {
    if (auto value = runtime::readModelJson(file); value && value->is_object()) return std::move(*value);
  } catch (const runtime::RuntimeError&) {
    // Counts as broken: the defaults apply.
  }
  return nlohmann::json::object();
}

std::optional<double> number(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

}  // namespace

// One generation's stop handle. It is shared so that another thread can copy it under mutex_ and
// request the stop after letting the lock go.
struct LocalEngine::Run {
  explicit Run(std::stop_token caller) : stop(std::move(caller)) {}
  core::LinkedStopSource stop;  // the caller's stop, or unload's
};

LocalEngine::LocalEngine(runtime::ModelFactory& factory) : factory_(factory) {}

LocalEngine::~LocalEngine() {
  std::shared_ptr<Run> run;
  {
    std::lock_guard lock(mutex_);
    run = currentRun_;
  }
  // Asks the registered run to stop, then waits for runMutex_ so that the engine's fields aren't
  // destroyed under a generation holding it.
  if (run) run->stop.requestStop();
  std::lock_guard wait(runMutex_);
}

// ---- Loading ----

std::optional<double> LocalEngine::load(const std::string& id, const fs::path& directory) {
  std::unique_lock lock(mutex_);
  if (loadedID_ == id && container_) return std::nullopt;
  // A second caller for the same model waits on the first one's result. The lock is released
  // first, since the loading thread needs it to finish.
  if (loading_ && loading_->id == id) {
    auto joined = loading_->result;
    lock.unlock();
    joined.get();  // rethrows the load's error
    return std::nullopt;
  }
  std::promise<double> promise;
  const auto result = promise.get_future().share();
  loading_ = Loading{id, result};
  lock.unlock();

  try {
    // Success and failure both go into the promise, so the callers that joined and this one see
    // the same outcome.
    promise.set_value(performLoad(id, directory));
  } catch (...) {
    promise.set_exception(std::current_exception());
  }
  lock.lock();
  if (loading_ && loading_->id == id) loading_.reset();
  lock.unlock();
  return result.get();
}

double LocalEngine::performLoad(const std::string& id, const fs::path& directory) {
  // Loads of different models run one after the other, so the last one to start is the one that
  // stays loaded, with its own family and parameters.
  std::lock_guard serial(loadMutex_);
  // The old model is let go before the new one is read; if the load then fails, no model is
  // loaded.
  unloadLocked(std::nullopt);
  runtime::buffer_cache::setLimit(bufferCacheLimit());
  const auto start = std::chrono::steady_clock::now();
  {
    const Family detected = family(id, directory);
    std::lock_guard lock(mutex_);
    family_ = detected;
  }
  // Comes before loadContainer(), so that the tokenizer is built from a folder whose template is
  // already closed.
  closeThinkInTemplate(directory);
  auto container = factory_.loadContainer(directory, [](const fs::path& folder) {
    return std::make_shared<const runtime::TokenizerBridge>(
        runtime::TransformersTokenizerLoader{}.load(folder));
  });
  const auto loadedParameters = parameters(directory);
  {
    // Published together, so a generation can't pair the new container with the old parameters.
    std::lock_guard lock(mutex_);
    container_ = std::move(container);
    parameters_ = loadedParameters;
    loadedID_ = id;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::size_t LocalEngine::bufferCacheLimit() {
  return ModelCatalog::deviceMemoryGB() < 9 ? std::size_t(64) << 20 : std::size_t(512) << 20;
}

void LocalEngine::unload(const std::optional<std::string>& ifID) {
  std::lock_guard serial(loadMutex_);
  unloadLocked(ifID);
}

// The caller holds loadMutex_. No id unloads whatever is loaded; an id that isn't the loaded one
// does nothing.
void LocalEngine::unloadLocked(const std::optional<std::string>& ifID) {
  std::shared_ptr<Run> run;
  {
    std::lock_guard lock(mutex_);
    if (ifID && !(container_ && loadedID_ == *ifID)) return;
    run = currentRun_;
    // Generations still queued see no model and stop before they run.
    container_.reset();
    loadedID_.reset();
  }
  if (run) run->stop.requestStop();
  {
    // mutex_ must be free here: a generation takes it while holding runMutex_, and waiting with it
    // held could deadlock.
    std::lock_guard wait(runMutex_);  // the running generation has ended
    prompt_.cache.reset();
    prompt_.tokens.clear();
  }
  runtime::buffer_cache::clear();
}

// ---- Family, template and parameters ----

Family LocalEngine::family(const std::string& id, const fs::path& directory) {
  const std::string lower = platform::asciiLowercased(id);
  if (lower.find("lite") != std::string::npos) return Family::thinking;

  std::string text;
  // The template file wins over the one in the tokenizer's config; a missing, unreadable or empty
  // file falls back to that.
  if (auto jinja = readText(directory / "chat_template.jinja"); jinja && !jinja->empty()) {
    text = std::move(*jinja);
  } else {
    const auto config = readObject(directory / "tokenizer_config.json");
    if (const auto it = config.find("chat_template"); it != config.end() && it->is_string())
      text = it->get<std::string>();
  }
  if (text.find("enable_thinking") != std::string::npos) return Family::thinking;
  // A raw string: it matches a backslash followed by n, as written inside the template's source,
  // not a real line break.
  if (text.find(R"(assistant\n<think>\n\n</think>)") != std::string::npos) return Family::thinking;
  // Our own closed-think template replaces only templates that offered thinking, so a folder that
  // holds it is of that family on every later load too.
  if (text == closedThinkTemplate()) return Family::thinking;
  return Family::instruct;
}

// Opens each assistant turn, past or about to be generated, with an empty think block. family()
// compares a folder's template with this text as a whole, so after an edit here a folder rewritten
// earlier would no longer match it.
const std::string& LocalEngine::closedThinkTemplate() {
  static const std::string text =
      "{{- bos_token }}\n"
      "{%- for message in messages %}\n"
      "{%- if message.role == 'assistant' %}\n"
      "{{- '<|im_start|>assistant\n"
      "<think>\n"
      "\n"
      "</think>\n"
      "\n"
      "' + message.content + '<|im_end|>\n"
      "' }}\n"
      "{%- else %}\n"
      "{{- '<|im_start|>' + message.role + '\n"
      "' + message.content + '<|im_end|>\n"
      "' }}\n"
      "{%- endif %}\n"
      "{%- endfor %}\n"
      "{%- if add_generation_prompt %}\n"
      "{{- '<|im_start|>assistant\n"
      "<think>\n"
      "\n"
      "</think>\n"
      "\n"
      "' }}\n"
      "{%- endif %}";
  return text;
}

void LocalEngine::closeThinkInTemplate(const fs::path& directory) {
  const auto file = directory / "chat_template.jinja";
  const auto text = readText(file);
  if (!text) return;
  // Both marks are needed: the first says thinking can be switched, the second that the turns use
  // the format the replacement writes. The replacement lacks the first, so a later load leaves it
  // alone.
  if (text->find("enable_thinking") == std::string::npos || text->find("<|im_start|>") == std::string::npos)
    return;
  try {
    platform::writeFileAtomically(file, closedThinkTemplate());
  } catch (const std::exception&) {
    // The original template still renders; only the think block stays open.
  }
}

runtime::GenerateParameters LocalEngine::parameters(const fs::path& directory) {
  const auto config = readObject(directory / "generation_config.json");
  runtime::GenerateParameters p;
  p.maxTokens = 1024;
  // The file can lower temperature and top_p but not raise them past the defaults: temperature 1.0
  // becomes 0.6, 0.3 stays.
  p.temperature = static_cast<float>(std::min(number(config, "temperature").value_or(0.6), 0.6));
  p.topP = static_cast<float>(std::min(number(config, "top_p").value_or(0.9), 0.9));
  p.topK = 0;
  // The range is checked before the cast, which is undefined for a value that doesn't fit an int.
  // 40.7 gives 40; -1 keeps 0.
  if (const auto k = number(config, "top_k"); k && std::isfinite(*k) && std::trunc(*k) >= 0 &&
                                              std::trunc(*k) <= double(std::numeric_limits<int>::max())) {
    p.topK = static_cast<int>(std::trunc(*k));
  }
  // Here the default is a floor: 1.0 becomes 1.05, 1.2 stays.
  p.repetitionPenalty =
      static_cast<float>(std::max(number(config, "repetition_penalty").value_or(1.05), 1.05));
  if (const auto it = config.find("do_sample"); it != config.end() && it->is_boolean() && !it->get<bool>()) {
    p.temperature = 0;
  }
  p.minP = 0;
  p.repetitionContextSize = 256;
  return p;
}

// ---- Generation ----

void LocalEngine::generate(const std::string& prompt,
                           const std::optional<runtime::GenerateParameters>& parameters,
                           const TextCallback& onText, const InfoCallback& onInfo, std::stop_token stop) {
  std::shared_ptr<runtime::ModelContainer> container;
  runtime::GenerateParameters use;
  auto work = std::make_shared<Run>(std::move(stop));
  {
    std::lock_guard lock(mutex_);
    // A pending interruption refuses new runs until beginReply() or endReply() clears it.
    if (!container_ || interruption_ || work->stop.stopRequested()) throw GenerationCancelled();
    container = container_;
    use = parameters.value_or(parameters_);
    currentRun_ = work;
  }
  // Passing parameters marks a run that isn't a reply, such as a prefill, and leaves lastCut_
  // alone.
  const bool reply = !parameters.has_value();

  std::exception_ptr failure;
  bool cut = false;
  {
    std::lock_guard serial(runMutex_);  // queues behind the previous generation
    // Failures are kept until the bookkeeping below is done, or currentRun_ would go on pointing
    // at a finished run.
    try {
      {
        // The model may have been unloaded (or replaced) while this one waited.
        std::lock_guard lock(mutex_);
        if (container_ != container || interruption_) throw GenerationCancelled();
      }
      container->perform([&](runtime::ModelContext& context) {
        run(prompt, prompt_, use, context, onText, onInfo, work->stop.token());
      });
      cut = prompt_.cut;
    } catch (...) {
      failure = std::current_exception();
    }
  }
  {
    std::lock_guard lock(mutex_);
    // A newer generation may have registered itself since, and its entry must stay.
    if (currentRun_ == work) currentRun_.reset();
    if (reply) lastCut_ = failure ? false : cut;
  }
  if (failure) std::rethrow_exception(failure);
}

void LocalEngine::run(const std::string& prompt, PromptCache& cache,
                      const runtime::GenerateParameters& parameters, runtime::ModelContext& context,
                      const TextCallback& onText, const InfoCallback& onInfo, std::stop_token stop) {
  cache.cut = false;
  if (!context.tokenizer) throw GenerationCancelled();
  const auto& tokenizer = *context.tokenizer;
  const std::vector<std::int32_t> tokens = tokenizer.encode(prompt, false);
  if (tokens.empty()) return;

  // With 10 cached tokens and a 12-token prompt sharing the first 8, 2 are trimmed and 4 fed. An
  // identical 10-token prompt keeps 9 and feeds its last one again.
  std::size_t common = 0;
  while (common < cache.tokens.size() && common < tokens.size() && cache.tokens[common] == tokens[common])
    ++common;
  // At least one token must be fed to get the next prediction.
  std::size_t retained = common == tokens.size() ? common - 1 : common;

  // The trim must remove exactly the excess; otherwise cache and token list would disagree, so
  // both are dropped and the whole prompt is fed.
  if (cache.cache && cache.tokens.size() > retained) {
    const int excess = static_cast<int>(cache.tokens.size() - retained);
    if (runtime::canTrimPromptCache(*cache.cache) &&
        runtime::trimPromptCache(*cache.cache, excess) == excess) {
      cache.tokens.resize(retained);
    } else {
      cache.cache.reset();
      cache.tokens.clear();
      retained = 0;
    }
  }
  if (!cache.cache) {
    cache.cache = context.model->newCache();
    cache.tokens.clear();
    retained = 0;
  }
  const std::vector<std::int32_t> fresh(tokens.begin() + static_cast<std::ptrdiff_t>(retained), tokens.end());

  const std::vector<std::int32_t> stopIds = tokenizer.stopTokenIds();
  const std::set<std::int32_t> stopSet(stopIds.begin(), stopIds.end());
  runtime::StreamingDetokenizer detokenizer = tokenizer.detokenizer();
  std::vector<std::int32_t> generated;
  bool cancelled = false;

  runtime::TokenStreamOptions options;
  options.extraStopTokens = stopIds;
  // With the stop token reported, a finished reply can be told from one cut at the limit.
  options.includeStopToken = true;
  std::exception_ptr failure;
  try {
    generateTokens(
        fresh, *cache.cache, parameters, context,
        [&](const runtime::Generation& item) {
          if (stop.stop_requested()) {
            cancelled = true;
            return;
          }
          if (const auto* id = std::get_if<std::int32_t>(&item)) {
            generated.push_back(*id);
            if (stopSet.contains(*id)) return;
            const std::string text = detokenizer.append(*id);
            if (!text.empty() && onText) onText(text);
          } else if (onInfo) {
            onInfo(std::get<runtime::GenerateCompletionInfo>(item));
          }
        },
        stop, options);
  } catch (...) {
    // Held back until the token record matches the cache again, so that a failed run leaves a
    // state the next one can use.
    failure = std::current_exception();
  }
  cancelled = cancelled || stop.stop_requested();

  // With a limit of 1024, a run of 1024 tokens was cut unless the last is a stop token.
  cache.cut = !cancelled && !failure && parameters.maxTokens &&
              generated.size() >= static_cast<std::size_t>(*parameters.maxTokens) &&
              (generated.empty() || !stopSet.contains(generated.back()));

  std::vector<std::int32_t> record = cache.tokens;
  record.insert(record.end(), fresh.begin(), fresh.end());
  record.insert(record.end(), generated.begin(), generated.end());
  // The cache's offset says how many tokens it really took in. With 8 kept, 4 fed and 5 generated
  // the record has 17; at offset 16 the last one is dropped. An offset past the record can't be
  // accounted for, so the cache goes.
  if (cache.cache && !cache.cache->empty()) {
    const auto offset = static_cast<std::size_t>(cache.cache->front().offset());
    if (record.size() < offset) {
      cache.cache.reset();
      cache.tokens.clear();
    } else {
      record.resize(offset);
      cache.tokens = std::move(record);
    }
  } else {
    cache.cache.reset();
    cache.tokens.clear();
  }

  if (failure) std::rethrow_exception(failure);
  if (cancelled) throw GenerationCancelled();
}

// ---- Replies and interruptions ----

std::optional<std::string> LocalEngine::loadedID() const {
  std::lock_guard lock(mutex_);
  return loadedID_;
}

bool LocalEngine::hasModel() const {
  std::lock_guard lock(mutex_);
  return container_ != nullptr;
}

Family LocalEngine::family() const {
  std::lock_guard lock(mutex_);
  return family_;
}

runtime::GenerateParameters LocalEngine::parameters() const {
  std::lock_guard lock(mutex_);
  return parameters_;
}

bool LocalEngine::lastCut() const {
  std::lock_guard lock(mutex_);
  return lastCut_;
}

void LocalEngine::beginReply() {
  std::lock_guard lock(mutex_);
  ++replies_;
  interruption_.reset();
  lastCut_ = false;
}

LocalEngine::ReplyEnd LocalEngine::endReply() {
  std::lock_guard lock(mutex_);
  replies_ = std::max(0, replies_ - 1);
  // Read and cleared under one lock, so an interruption is reported to one reply only.
  ReplyEnd end{interruption_, lastCut_};
  interruption_.reset();
  lastCut_ = false;
  return end;
}

int LocalEngine::repliesInProgress() const {
  std::lock_guard lock(mutex_);
  return replies_;
}

void LocalEngine::interrupt(Interruption interruption) {
  std::shared_ptr<Run> run;
  {
    std::lock_guard lock(mutex_);
    // Set before the stop is requested, so that a queued generation also sees it at its check and
    // gives up.
    interruption_ = interruption;
    run = currentRun_;
  }
  if (run) run->stop.requestStop();
  // unload() waits for the running generation, so a memory interruption blocks its caller until
  // that ends.
  if (interruption == Interruption::memory) unload();
}

LocalEngine::CacheState LocalEngine::cacheState() const {
  // Waits for a running generation to end, so it must not be called from one's text callback.
  std::lock_guard lock(runMutex_);
  CacheState state;
  state.tokens = prompt_.tokens;
  state.hasCache = prompt_.cache.has_value();
  state.offset = prompt_.cache && !prompt_.cache->empty() ? prompt_.cache->front().offset() : 0;
  state.cut = prompt_.cut;
  return state;
}

}  // namespace brisel::model
