/*
 * Builds a random model from a seed, writes it as config.json plus safetensors, and computes the
 * logits that a correct runtime should come close to. Each generated number is encoded into tensor
 * bytes by store, and the decoded result goes into values_, so the reference pass works with
 * exactly what a reader of the file sees. The constructor draws all tensors from one random stream
 * and then writes the folder; referenceLogits afterwards reads only values_ and options_, never
 * the disk.
 */
#include "support/TinyModel.h"

#include "model/runtime/DType.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace brisel::runtime::test {

namespace {

// Rounds to nearest with ties to even: the addend is 0x7FFF, or 0x8000 when the lowest kept bit is
// set, so an exact half carries only from an odd value. 0x3F808000 gives 0x3F80, while 0x3F818000
// gives 0x3F82.
std::uint16_t toBf16(float value) {
  std::uint32_t word;
  std::memcpy(&word, &value, 4);
  word += 0x7FFFu + ((word >> 16) & 1u);
  return std::uint16_t(word >> 16);
}
double fromBf16(std::uint16_t bits) {
  std::uint32_t word = std::uint32_t(bits) << 16;
  float value;
  std::memcpy(&value, &word, 4);
  return value;
}
// Only normal halves are produced here (values well inside the range).
std::uint16_t toF16(float value) {
  std::uint32_t word;
  std::memcpy(&word, &value, 4);
  std::uint32_t sign = (word >> 16) & 0x8000u;
  // Moves the exponent from the bias of 127 to that of 15.
  int exponent = int((word >> 23) & 0xFF) - 127 + 15;
  std::uint32_t mantissa = word & 0x7FFFFFu;
  // Zero has to leave here, because its rebiased exponent would be -112 and would spoil the
  // shifted bits below.
  if (value == 0.0f) return std::uint16_t(sign);
  std::uint32_t half = sign | (std::uint32_t(exponent) << 10) | (mantissa >> 13);
  // The 13 dropped bits decide the rounding, and an exact half (0x1000) goes to the even
  // neighbour. 1 + 2^-11 is such a tie and stays 0x3C00. A carry out of the mantissa runs into the
  // exponent, which is the right next value.
  if ((mantissa & 0x1FFFu) > 0x1000u || ((mantissa & 0x1FFFu) == 0x1000u && (half & 1u))) ++half;
  return std::uint16_t(half);
}
double fromF16(std::uint16_t h) {
  int exponent = (h >> 10) & 0x1F;
  double mantissa = h & 0x3FF;
  // Exponent 0 has no implicit leading one, so the mantissa counts steps of 2^-24.
  double value = exponent == 0 ? mantissa * std::ldexp(1.0, -24)
                               : (1.0 + mantissa / 1024.0) * std::ldexp(1.0, exponent - 15);
  return (h & 0x8000) ? -value : value;
}

// Stores `value` as `dtype` and returns what a reader decodes.
double store(std::string& bytes, const std::string& dtype, double value) {
  if (dtype == "F32") {
    float f = float(value);
    bytes.append(reinterpret_cast<const char*>(&f), 4);
    return f;
  }
  if (dtype == "BF16") {
    std::uint16_t bits = toBf16(float(value));
    bytes.append(reinterpret_cast<const char*>(&bits), 2);
    return fromBf16(bits);
  }
  if (dtype == "F16") {
    std::uint16_t bits = toF16(float(value));
    bytes.append(reinterpret_cast<const char*>(&bits), 2);
    return fromF16(bits);
  }
  // "U32" ends here too: packed codes are not single values, and addMatrix writes their bytes
  // itself.
  throw std::logic_error("unknown dtype " + dtype);
}

// Scales x in place to unit root mean square, then by weight, which needs at least as many
// elements as x. With eps inside the root, an all-zero x stays zero and doesn't divide by zero.
void rmsNorm(std::vector<double>& x, const std::vector<double>& weight, double eps) {
  double sum = 0;
  for (double v : x) sum += v * v;
  double scale = 1.0 / std::sqrt(sum / double(x.size()) + eps);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = x[i] * scale * weight[i];
}

// Product of a row-major rows x cols matrix and a vector of at least cols elements.
std::vector<double> apply(const std::vector<double>& w, int rows, int cols, const std::vector<double>& x) {
  std::vector<double> out(static_cast<std::size_t>(rows), 0.0);
  for (int r = 0; r < rows; ++r) {
    double sum = 0;
    for (int c = 0; c < cols; ++c)
      sum += w[std::size_t(r) * std::size_t(cols) + std::size_t(c)] * x[std::size_t(c)];
    out[std::size_t(r)] = sum;
  }
  return out;
}

}  // namespace

// Offsets count from the end of the header and leave no gaps, so the bytes must follow in the same
// order: tensors of 16 and 8 bytes get [0,16] and [16,24]. The padding is spaces, which JSON
// allows after the closing brace.
std::string headerJson(const std::vector<RawTensor>& tensors) {
  nlohmann::ordered_json header = nlohmann::ordered_json::object();
  header["__metadata__"] = {{"format", "mlx"}};
  std::size_t offset = 0;
  for (const auto& t : tensors) {
    header[t.name] = {
        {"dtype", t.dtype}, {"shape", t.shape}, {"data_offsets", {offset, offset + t.bytes.size()}}};
    offset += t.bytes.size();
  }
  std::string text = header.dump();
  while (text.size() % 8 != 0) text += ' ';
  return text;
}

void writeSafetensors(const std::filesystem::path& file, const std::vector<RawTensor>& tensors) {
  std::string header = headerJson(tensors);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::uint64_t length = header.size();
  // Written byte by byte, lowest first, so the length is little-endian on any host.
  for (int i = 0; i < 8; ++i) out.put(char((length >> (8 * i)) & 0xFF));
  out << header;
  for (const auto& t : tensors) out << t.bytes;
  // Stream errors stick, so this one test also catches a failed open.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string tinyConfigJson(const TinyOptions& o) {
  nlohmann::json config = {{"model_type", o.type},           {"hidden_size", o.hidden},
                           {"num_hidden_layers", o.layers},  {"intermediate_size", o.intermediate},
                           {"num_attention_heads", o.heads}, {"num_key_value_heads", o.kvHeads},
                           {"vocab_size", o.vocab},          {"rms_norm_eps", 1e-6},
                           {"rope_theta", o.ropeTheta},      {"tie_word_embeddings", o.tied},
                           {"max_position_embeddings", 4096}};
  // Left out for qwen2, where the constructor sets the head size to hidden / heads.
  if (o.type == "qwen3") config["head_dim"] = o.headDim;
  if (o.bits) config["quantization"] = {{"group_size", o.groupSize}, {"bits", o.bits}};
  if (!o.eos.empty()) config["eos_token_id"] = o.eos;
  return config.dump(2);
}

// The same options give the same model. Every add call advances rng_, so inserting or reordering
// one changes the values of all tensors after it.
TinyModel::TinyModel(const std::filesystem::path& directory, const TinyOptions& options)
    : options_(options), rng_(options.seed * 0x9E3779B97F4A7C15ull + 1) {
  if (options_.type == "qwen2") options_.headDim = options_.hidden / options_.heads;
  const auto& o = options_;
  // With the defaults the queries are 4 * 32 = 128 wide and the keys and values 2 * 32 = 64.
  int qDim = o.heads * o.headDim, kvDim = o.kvHeads * o.headDim;
  addMatrix("model.embed_tokens", o.vocab, o.hidden, false);
  for (int i = 0; i < o.layers; ++i) {
    std::string p = "model.layers." + std::to_string(i) + ".";
    bool bias = o.type == "qwen2";
    addMatrix(p + "self_attn.q_proj", qDim, o.hidden, bias);
    addMatrix(p + "self_attn.k_proj", kvDim, o.hidden, bias);
    addMatrix(p + "self_attn.v_proj", kvDim, o.hidden, bias);
    addMatrix(p + "self_attn.o_proj", o.hidden, qDim, false);
    if (o.type == "qwen3") {
      addVector(p + "self_attn.q_norm.weight", o.headDim, 1.0, 0.2);
      addVector(p + "self_attn.k_norm.weight", o.headDim, 1.0, 0.2);
    }
    addMatrix(p + "mlp.gate_proj", o.intermediate, o.hidden, false);
    addMatrix(p + "mlp.up_proj", o.intermediate, o.hidden, false);
    addMatrix(p + "mlp.down_proj", o.hidden, o.intermediate, false);
    addVector(p + "input_layernorm.weight", o.hidden, 1.0, 0.2);
    addVector(p + "post_attention_layernorm.weight", o.hidden, 1.0, 0.2);
  }
  addVector("model.norm.weight", o.hidden, 1.0, 0.2);
  if (!o.tied) addMatrix("lm_head", o.vocab, o.hidden, false);

  std::filesystem::create_directories(directory);
  std::ofstream(directory / "config.json") << tinyConfigJson(o);
  if (!o.sharded) {
    writeSafetensors(directory / "model.safetensors", tensors_);
  } else {
    // Cuts by tensor count, not by layer. The default options make 54 tensors, so the first file
    // takes 27 and layer 0's last norm falls into the second: a reader has to go by the index.
    std::size_t split = tensors_.size() / 2;
    std::vector<RawTensor> first(tensors_.begin(), tensors_.begin() + std::ptrdiff_t(split));
    std::vector<RawTensor> second(tensors_.begin() + std::ptrdiff_t(split), tensors_.end());
    writeSafetensors(directory / "model-00001-of-00002.safetensors", first);
    writeSafetensors(directory / "model-00002-of-00002.safetensors", second);
    nlohmann::json index = {{"metadata", {{"total_size", 0}}}, {"weight_map", nlohmann::json::object()}};
    for (const auto& t : first) index["weight_map"][t.name] = "model-00001-of-00002.safetensors";
    for (const auto& t : second) index["weight_map"][t.name] = "model-00002-of-00002.safetensors";
    std::ofstream(directory / "model.safetensors.index.json") << index.dump(2);
  }
}

void TinyModel::addVector(const std::string& name, int size, double centre, double spread) {
  RawTensor t{name, "F32", {size}, {}};
  std::vector<double> values;
  for (int i = 0; i < size; ++i) {
    rng_ = rng_ * 6364136223846793005ull + 1442695040888963407ull;
    // The top 53 bits scaled by 2^-53 give u in [0, 1), so centre 1.0 with spread 0.2 yields
    // values from 0.8 to 1.2.
    double u = double(rng_ >> 11) * 0x1.0p-53;
    values.push_back(store(t.bytes, "F32", centre + spread * (2 * u - 1)));
  }
  values_[name] = values;
  tensors_.push_back(std::move(t));
}

void TinyModel::addMatrix(const std::string& prefix, int rows, int cols, bool withBias) {
  const auto& o = options_;
  auto uniform = [&] {
    rng_ = rng_ * 6364136223846793005ull + 1442695040888963407ull;
    return double(rng_ >> 11) * 0x1.0p-53;
  };
  // A uniform value within ±a has variance a²/3, so cols products with inputs of unit variance sum
  // to about 1.7²/3 ≈ 0.96 whatever the width. This keeps activations from growing from layer to
  // layer.
  double amplitude = 1.7 / std::sqrt(double(cols));
  if (prefix == "model.embed_tokens") amplitude = 1.0;
  Matrix values(std::size_t(rows) * std::size_t(cols));
  if (o.bits == 0) {
    RawTensor t{prefix + ".weight", o.denseType, {rows, cols}, {}};
    for (auto& v : values) v = store(t.bytes, o.denseType, amplitude * (2 * uniform() - 1));
    tensors_.push_back(std::move(t));
  } else {
    int levels = (1 << o.bits) - 1;
    // cols must be a multiple of groupSize; the defaults give 128 / 64 = 2 and 192 / 64 = 3
    // groups.
    int groups = cols / o.groupSize;
    // The shape counts 32-bit words, not elements: 128 columns of 4 bits are 16 words a row.
    RawTensor weight{prefix + ".weight", "U32", {rows, cols * o.bits / 32}, {}};
    RawTensor scales{prefix + ".scales", o.scaleType, {rows, groups}, {}};
    RawTensor biases{prefix + ".biases", o.scaleType, {rows, groups}, {}};
    std::vector<std::uint32_t> words(std::size_t(rows) * std::size_t(cols) * std::size_t(o.bits) / 32, 0);
    for (int r = 0; r < rows; ++r) {
      for (int g = 0; g < groups; ++g) {
        // A group's codes span 1.5 to 2.5 amplitudes, starting from a bias near -amplitude, so the
        // decoded values lie on both sides of zero. Both numbers are taken as stored, after
        // rounding to scaleType.
        double scale = store(scales.bytes, o.scaleType, amplitude * (1.5 + uniform()) / levels);
        double bias = store(biases.bytes, o.scaleType, -amplitude * (0.8 + 0.4 * uniform()));
        for (int i = 0; i < o.groupSize; ++i) {
          int c = g * o.groupSize + i;
          auto code = std::uint32_t(uniform() * (levels + 1)) & std::uint32_t(levels);
          std::size_t bit = (std::size_t(r) * std::size_t(cols) + std::size_t(c)) * std::size_t(o.bits);
          // Codes are packed from the low bit up: at 4 bits, column 9 of row 0 starts at bit 36,
          // which is word 1, shift 4. A code is never split over two words, so bits must divide
          // 32.
          words[bit / 32] |= code << (bit % 32);
          values[std::size_t(r) * std::size_t(cols) + std::size_t(c)] = scale * code + bias;
        }
      }
    }
    weight.bytes.assign(reinterpret_cast<const char*>(words.data()), words.size() * 4);
    tensors_.push_back(std::move(weight));
    tensors_.push_back(std::move(scales));
    tensors_.push_back(std::move(biases));
  }
  values_[prefix + ".weight"] = std::move(values);
  // Stays F32 and unquantised, whatever the matrix uses.
  if (withBias) addVector(prefix + ".bias", rows, 0.0, 0.3);
}

// Needs at least one token, and each id must be below vocab, as it picks a row of the embedding.
std::vector<double> TinyModel::referenceLogits(const std::vector<std::int32_t>& tokens) const {
  const auto& o = options_;
  const double eps = 1e-6;
  const int qDim = o.heads * o.headDim, kvDim = o.kvHeads * o.headDim, half = o.headDim / 2;
  const auto& embed = values_.at("model.embed_tokens.weight");
  std::size_t n = tokens.size();
  std::vector<std::vector<double>> h(n);
  for (std::size_t t = 0; t < n; ++t) {
    h[t].assign(embed.begin() + std::ptrdiff_t(std::size_t(tokens[t]) * std::size_t(o.hidden)),
                embed.begin() + std::ptrdiff_t(std::size_t(tokens[t] + 1) * std::size_t(o.hidden)));
  }
  // Rotates element i together with i + half, not with its neighbour. For headDim 32 and theta
  // 10000, pair 8 turns by 0.01 radians per position; position 0 leaves x unchanged.
  auto rope = [&](double* x, std::size_t position) {
    for (int i = 0; i < half; ++i) {
      double angle = double(position) * std::pow(o.ropeTheta, -2.0 * i / o.headDim);
      double a = x[i], b = x[i + half];
      x[i] = a * std::cos(angle) - b * std::sin(angle);
      x[i + half] = a * std::sin(angle) + b * std::cos(angle);
    }
  };
  for (int l = 0; l < o.layers; ++l) {
    std::string p = "model.layers." + std::to_string(l) + ".";
    auto get = [&](const std::string& name) -> const std::vector<double>& { return values_.at(p + name); };
    std::vector<std::vector<double>> q(n), k(n), v(n);
    for (std::size_t t = 0; t < n; ++t) {
      // A copy, because h[t] must stay unnormalised for the residual sum below.
      auto x = h[t];
      rmsNorm(x, get("input_layernorm.weight"), eps);
      q[t] = apply(get("self_attn.q_proj.weight"), qDim, o.hidden, x);
      k[t] = apply(get("self_attn.k_proj.weight"), kvDim, o.hidden, x);
      v[t] = apply(get("self_attn.v_proj.weight"), kvDim, o.hidden, x);
      if (o.type == "qwen2") {
        for (int i = 0; i < qDim; ++i) q[t][std::size_t(i)] += get("self_attn.q_proj.bias")[std::size_t(i)];
        for (int i = 0; i < kvDim; ++i) k[t][std::size_t(i)] += get("self_attn.k_proj.bias")[std::size_t(i)];
        for (int i = 0; i < kvDim; ++i) v[t][std::size_t(i)] += get("self_attn.v_proj.bias")[std::size_t(i)];
      }
      for (int head = 0; head < o.heads; ++head) {
        // The norm weight is headDim long and shared by all heads, so each head is normalised
        // alone, before its rotation.
        if (o.type == "qwen3") {
          std::vector<double> part(q[t].begin() + head * o.headDim, q[t].begin() + (head + 1) * o.headDim);
          rmsNorm(part, get("self_attn.q_norm.weight"), eps);
          std::copy(part.begin(), part.end(), q[t].begin() + head * o.headDim);
        }
        rope(q[t].data() + head * o.headDim, t);
      }
      for (int head = 0; head < o.kvHeads; ++head) {
        if (o.type == "qwen3") {
          std::vector<double> part(k[t].begin() + head * o.headDim, k[t].begin() + (head + 1) * o.headDim);
          rmsNorm(part, get("self_attn.k_norm.weight"), eps);
          std::copy(part.begin(), part.end(), k[t].begin() + head * o.headDim);
        }
        rope(k[t].data() + head * o.headDim, t);
      }
      // Has to come after the rotation, since rotated keys are what gets rounded. Queries keep
      // full precision.
      for (auto* stored : {&k[t], &v[t]}) {
        for (double& x : *stored) x = bf16ToFloat(floatToBf16(float(x)));
      }
    }
    // Runs once the layer's keys and values exist for all positions, so h[t] can be updated in
    // place without disturbing later ones.
    for (std::size_t t = 0; t < n; ++t) {
      std::vector<double> attended(static_cast<std::size_t>(qDim), 0.0);
      for (int head = 0; head < o.heads; ++head) {
        // Neighbouring query heads share a key-value head: with 4 and 2, heads 0 and 1 use 0,
        // heads 2 and 3 use 1. heads must be a multiple of kvHeads.
        int kvHead = head / (o.heads / o.kvHeads);
        std::vector<double> scores(t + 1);
        double best = -1e300;
        // Stops at t, so no position attends to a later one.
        for (std::size_t j = 0; j <= t; ++j) {
          double s = 0;
          for (int d = 0; d < o.headDim; ++d)
            s += q[t][std::size_t(head * o.headDim + d)] * k[j][std::size_t(kvHead * o.headDim + d)];
          scores[j] = s / std::sqrt(double(o.headDim));
          best = std::max(best, scores[j]);
        }
        double total = 0;
        // Subtracting the largest score makes the largest exponential 1, which rules out overflow
        // and a zero total; the quotients don't change.
        for (auto& s : scores) total += (s = std::exp(s - best));
        for (std::size_t j = 0; j <= t; ++j) {
          for (int d = 0; d < o.headDim; ++d) {
            attended[std::size_t(head * o.headDim + d)] +=
                scores[j] / total * v[j][std::size_t(kvHead * o.headDim + d)];
          }
        }
      }
      auto out = apply(get("self_attn.o_proj.weight"), o.hidden, qDim, attended);
      for (int i = 0; i < o.hidden; ++i) h[t][std::size_t(i)] += out[std::size_t(i)];
      auto x = h[t];
      rmsNorm(x, get("post_attention_layernorm.weight"), eps);
      auto g = apply(get("mlp.gate_proj.weight"), o.intermediate, o.hidden, x);
      auto u = apply(get("mlp.up_proj.weight"), o.intermediate, o.hidden, x);
      // x * sigmoid(x) on the gate, multiplied elementwise by the other projection.
      for (std::size_t i = 0; i < g.size(); ++i) g[i] = g[i] / (1 + std::exp(-g[i])) * u[i];
      auto down = apply(get("mlp.down_proj.weight"), o.hidden, o.intermediate, g);
      for (int i = 0; i < o.hidden; ++i) h[t][std::size_t(i)] += down[std::size_t(i)];
    }
  }
  auto x = h[n - 1];
  rmsNorm(x, values_.at("model.norm.weight"), eps);
  // A tied model has no lm_head; the embedding has the same vocab x hidden layout and serves as
  // the output matrix.
  const auto& head = o.tied ? embed : values_.at("lm_head.weight");
  return apply(head, o.vocab, o.hidden, x);
}

}  // namespace brisel::runtime::test
