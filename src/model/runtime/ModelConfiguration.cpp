#include "model/runtime/ModelConfiguration.h"

#include "model/runtime/ModelFileBounds.h"
#include "model/runtime/RuntimeError.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace brisel::runtime {

namespace {

// The largest size of each kind that a configuration may give: well past today's largest models
// (hidden sizes of 16,384, intermediate sizes of 53,248, 126 layers, 128 heads of 256 dimensions),
// and small enough that the products the forward pass takes of them (a layer's query width, heads by
// head dimension) stay far inside an int.
constexpr std::int64_t kMaxHidden = std::int64_t(1) << 16;
constexpr std::int64_t kMaxIntermediate = std::int64_t(1) << 18;
constexpr std::int64_t kMaxLayers = 1024;
constexpr std::int64_t kMaxHeads = 1024;
constexpr std::int64_t kMaxHeadDim = 1024;

// A size the configuration gives: an integer from 1 to `ceiling`, or `fallback` when the key is
// missing (which must then be within the same bounds).
int positiveInt(const nlohmann::json& config, const char* key, std::int64_t ceiling,
                std::optional<int> fallback = std::nullopt) {
  auto it = config.find(key);
  if (it == config.end() || it->is_null()) {
    if (!fallback) throw RuntimeError(std::string("The model's config.json has no \"") + key + "\".");
    if (*fallback <= 0 || *fallback > ceiling)
      throw RuntimeError(std::string("The model's config.json has no \"") + key +
                         "\", and its other sizes give " + std::to_string(*fallback) + ".");
    return *fallback;
  }
  if (!it->is_number_integer() || it->get<std::int64_t>() <= 0)
    throw RuntimeError(std::string("The model's config.json has an invalid \"") + key + "\".");
  if (it->get<std::int64_t>() > ceiling)
    throw RuntimeError(std::string("The model's config.json gives \"") + key + "\" a value larger than " +
                       std::to_string(ceiling) + ".");
  return int(it->get<std::int64_t>());
}

// Ids of a token or a list of them (lists of lists too); ids outside the vocabulary of `size` tokens,
// which the model can never produce, are left out.
void addTokenIds(const nlohmann::json& value, int size, std::set<std::int32_t>& ids) {
  if (value.is_number_integer()) {
    auto id = value.get<std::int64_t>();
    if (id >= 0 && id < size) ids.insert(std::int32_t(id));
  } else if (value.is_array()) {
    // As deep as the file's nesting, which its reading bounds.
    for (const auto& element : value) addTokenIds(element, size, ids);
  }
}

}  // namespace

ModelConfiguration ModelConfiguration::load(const std::filesystem::path& directory) {
  auto json = readModelJson(directory / "config.json");
  if (!json) throw RuntimeError("The model folder has no config.json.");
  if (json->is_discarded() || !json->is_object())
    throw RuntimeError("The model's config.json is not a JSON object.");
  const auto& config = *json;
  ModelConfiguration out;
  auto type = config.find("model_type");
  if (type == config.end() || !type->is_string())
    throw RuntimeError("The model's config.json has no \"model_type\".");
  out.modelType = type->get<std::string>();
  if (out.modelType == "qwen2") {
    out.architecture = Architecture::qwen2;
    out.attentionBias = true;
    out.qkNorm = false;
  } else if (out.modelType == "qwen3") {
    out.architecture = Architecture::qwen3;
    auto bias = config.find("attention_bias");
    out.attentionBias = bias != config.end() && bias->is_boolean() && bias->get<bool>();
    out.qkNorm = true;
  } else {
    throw RuntimeError("The model type \"" + out.modelType + "\" is not supported.");
  }
  out.hiddenSize = positiveInt(config, "hidden_size", kMaxHidden);
  out.layerCount = positiveInt(config, "num_hidden_layers", kMaxLayers);
  out.intermediateSize = positiveInt(config, "intermediate_size", kMaxIntermediate);
  out.attentionHeads = positiveInt(config, "num_attention_heads", kMaxHeads);
  out.kvHeads = positiveInt(config, "num_key_value_heads", kMaxHeads, out.attentionHeads);
  out.vocabularySize = positiveInt(config, "vocab_size", kMaxVocabulary);
  if (out.architecture == Architecture::qwen2 && out.hiddenSize % out.attentionHeads != 0) {
    throw RuntimeError("The model's hidden size is not a multiple of its head count.");
  }
  out.headDim = positiveInt(config, "head_dim", kMaxHeadDim, out.hiddenSize / out.attentionHeads);
  if (out.headDim % 2 != 0) throw RuntimeError("The model's head dimension is odd.");
  if (out.attentionHeads % out.kvHeads != 0) {
    throw RuntimeError("The model's attention heads are not a multiple of its key-value heads.");
  }
  if (auto it = config.find("rms_norm_eps"); it != config.end() && it->is_number())
    out.rmsNormEps = it->get<double>();
  if (auto it = config.find("rope_theta"); it != config.end() && it->is_number())
    out.ropeTheta = it->get<double>();
  if (!std::isfinite(out.ropeTheta) || !(out.ropeTheta > 0) || !std::isfinite(out.rmsNormEps) ||
      !(out.rmsNormEps >= 0))
    throw RuntimeError("The model's config.json has invalid norm or rotary settings.");
  if (auto it = config.find("tie_word_embeddings"); it != config.end() && it->is_boolean())
    out.tieWordEmbeddings = it->get<bool>();
  if (auto it = config.find("quantization"); it != config.end() && it->is_object()) {
    if (auto g = it->find("group_size"); g != it->end() && g->is_number_integer() &&
                                         g->get<std::int64_t>() > 0 && g->get<std::int64_t>() <= 4096) {
      out.quantizationGroupSize = int(g->get<std::int64_t>());
    }
    if (auto b = it->find("bits"); b != it->end() && b->is_number_integer() && b->get<std::int64_t>() > 0 &&
                                   b->get<std::int64_t>() <= 32) {
      out.quantizationBits = int(b->get<std::int64_t>());
    }
  }
  if (auto it = config.find("eos_token_id"); it != config.end())
    addTokenIds(*it, out.vocabularySize, out.eosTokenIds);
  // A generation_config.json that is not JSON adds nothing, as a missing one; one past the bounds of a
  // model file is refused like config.json.
  if (auto generation = readModelJson(directory / "generation_config.json");
      generation && generation->is_object()) {
    if (auto it = generation->find("eos_token_id"); it != generation->end())
      addTokenIds(*it, out.vocabularySize, out.eosTokenIds);
  }
  return out;
}

}  // namespace brisel::runtime
