/*
 * Converts pool records to and from the JSON kept in the disk cache, and hashes them. Writing
 * leaves out absent optional fields, and reading turns a missing or null one back into an absent
 * value, so a record survives the round trip. A missing required field or a wrong type throws a
 * JSON exception, which may leave the target partly filled.
 */
#include "wallet/market/EarnData.h"

#include <functional>

namespace brisel::wallet::EarnData {

namespace {

// Writes no key at all for an absent value, rather than a null.
template <class T>
void put(nlohmann::json& json, const char* key, const std::optional<T>& value) {
  if (value) json[key] = *value;
}

template <class T>
void take(const nlohmann::json& json, const char* key, std::optional<T>& value) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) {
    // Clears the field explicitly, since the target may already hold a value from earlier use.
    value.reset();
    return;
  }
  value = it->template get<T>();
}

// A number that must be a JSON number (text or a Boolean fails).
double number(const nlohmann::json& json, const char* key) {
  // A missing key throws here, so callers with an optional number must look for it first.
  const auto& value = json.at(key);
  if (!value.is_number())
    throw nlohmann::json::type_error::create(302, std::string(key) + " is not a number", &value);
  return value.get<double>();
}

}  // namespace

void to_json(nlohmann::json& json, const Pool& pool) {
  // Replaces whatever the target held, so no old keys remain beside the new ones.
  json = nlohmann::json::object();
  json["pool"] = pool.pool;
  json["chain"] = pool.chain;
  json["project"] = pool.project;
  json["symbol"] = pool.symbol;
  json["tvlUsd"] = pool.tvlUsd;
  json["apy"] = pool.apy;
  put(json, "apyBase", pool.apyBase);
  put(json, "apyReward", pool.apyReward);
  put(json, "apyMean30d", pool.apyMean30d);
  json["stablecoin"] = pool.stablecoin;
  put(json, "ilRisk", pool.ilRisk);
  put(json, "exposure", pool.exposure);
  put(json, "poolMeta", pool.poolMeta);
}

void from_json(const nlohmann::json& json, Pool& pool) {
  if (!json.is_object()) throw nlohmann::json::type_error::create(302, "a pool is not an object", &json);
  pool.pool = json.at("pool").get<std::string>();
  pool.chain = json.at("chain").get<std::string>();
  pool.project = json.at("project").get<std::string>();
  pool.symbol = json.at("symbol").get<std::string>();
  pool.tvlUsd = number(json, "tvlUsd");
  pool.apy = number(json, "apy");
  // The optional numbers share one loop and go through number once known to be present, so an
  // error names the key at fault.
  for (auto [key, field] : {std::pair{"apyBase", &pool.apyBase}, std::pair{"apyReward", &pool.apyReward},
                            std::pair{"apyMean30d", &pool.apyMean30d}}) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) {
      field->reset();
    } else {
      *field = number(json, key);
    }
  }
  pool.stablecoin = json.at("stablecoin").get<bool>();
  take(json, "ilRisk", pool.ilRisk);
  take(json, "exposure", pool.exposure);
  take(json, "poolMeta", pool.poolMeta);
}

}  // namespace brisel::wallet::EarnData

// Mixes the same fields that the defaulted equality compares, so equal pools give equal hashes; a
// field added to Pool belongs here as well.
std::size_t std::hash<brisel::wallet::EarnData::Pool>::operator()(
    const brisel::wallet::EarnData::Pool& pool) const noexcept {
  std::size_t seed = 0;
  // Each step depends on the seed so far, so swapping two fields' values generally changes the
  // result.
  const auto mix = [&seed](std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
  const std::hash<std::string> text;
  const std::hash<double> real;
  for (const auto* t : {&pool.pool, &pool.chain, &pool.project, &pool.symbol}) mix(text(*t));
  mix(real(pool.tvlUsd));
  mix(real(pool.apy));
  for (const auto* d : {&pool.apyBase, &pool.apyReward, &pool.apyMean30d})
    mix(d->has_value() ? real(**d) : 1);
  mix(pool.stablecoin);
  for (const auto* t : {&pool.ilRisk, &pool.exposure, &pool.poolMeta}) mix(t->has_value() ? text(**t) : 1);
  return seed;
}
