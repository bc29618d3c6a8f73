#include "model/runtime/ModelConfiguration.h"

#include "model/runtime/RuntimeError.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>
#include <sstream>

namespace brisel::runtime {

namespace {

std::optional<nlohmann::json> readJson(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) return std::nullopt;
  std::stringstream buffer;
  buffer << stream.rdbuf();
  auto json = nlohmann::json::parse(buffer.str(), nullptr, false);
  if (json.is_discarded()) return nlohmann::json();  // present but unreadable
  return json;
}

int positiveInt(const nlohmann::json& config, const char* key, std::optional<int> fallback = std::nullopt) {
  auto it = config.find(key);
  if (it == config.end() || it->is_null()) {
    if (fallback) return *fallback;
    throw RuntimeError(std::string("The model's config.json has no \"") + key + "\".");
  }
  if (!it->is_number_integer() || it->get<std::int64_t>() <= 0 || it->get<std::int64_t>() > (1 << 24)) {
    throw RuntimeError(std::string("The model's config.json has an invalid \"") + key + "\".");
  }
  return int(it->get<std::int64_t>());
}

void addTokenIds(const nlohmann::json& value, std::set<std::int32_t>& ids) {
  if (value.is_number_integer()) {
    auto id = value.get<std::int64_t>();
    if (id >= 0 && id <= std::numeric_limits<std::int32_t>::max()) ids.insert(std::int32_t(id));
  } else if (value.is_array()) {
    for (const auto& element : value) addTokenIds(element, ids);
  }
}

}  // namespace

ModelConfiguration ModelConfiguration::load(const std::filesystem::path& directory) {
  auto json = readJson(directory / "config.json");
  if (!json) throw RuntimeError("The model folder has no config.json.");
  if (!json->is_object()) throw RuntimeError("The model's config.json is not a JSON object.");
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
  out.hiddenSize = positiveInt(config, "hidden_size");
  out.layerCount = positiveInt(config, "num_hidden_layers");
  out.intermediateSize = positiveInt(config, "intermediate_size");
  out.attentionHeads = positiveInt(config, "num_attention_heads");
  out.kvHeads = positiveInt(config, "num_key_value_heads", out.attentionHeads);
  out.vocabularySize = positiveInt(config, "vocab_size");
  if (out.architecture == Architecture::qwen2 && out.hiddenSize % out.attentionHeads != 0) {
    throw RuntimeError("The model's hidden size is not a multiple of its head count.");
  }
  out.headDim = positiveInt(config, "head_dim", out.hiddenSize / out.attentionHeads);
  if (out.headDim % 2 != 0) throw RuntimeError("The model's head dimension is odd.");
  if (out.attentionHeads % out.kvHeads != 0) {
    throw RuntimeError("The model's attention heads are not a multiple of its key-value heads.");
  }
  if (auto it = config.find("rms_norm_eps"); it != config.end() && it->is_number())
    out.rmsNormEps = it->get<double>();
  if (auto it = config.find("rope_theta"); it != config.end() && it->is_number())
    out.ropeTheta = it->get<double>();
  if (!(out.ropeTheta > 0) || !(out.rmsNormEps >= 0))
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
  if (auto it = config.find("eos_token_id"); it != config.end()) addTokenIds(*it, out.eosTokenIds);
  if (auto generation = readJson(directory / "generation_config.json");
      generation && generation->is_object()) {
    if (auto it = generation->find("eos_token_id"); it != generation->end())
      addTokenIds(*it, out.eosTokenIds);
  }
  return out;
}

}  // namespace brisel::runtime
