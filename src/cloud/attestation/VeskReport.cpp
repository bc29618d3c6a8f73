/*
 * Turns the JSON of an attestation response into typed reports and recomputes a measurement
 * register from a report's event log. AttestationBundle::parse checks the outer object, then
 * builds one VeskReport for the gateway and one for each model entry. The report constructor
 * throws when one of three required strings is missing and leaves optional fields empty when they
 * are absent or of another type. replayRTMR3 works from the stored events alone, in log order, and
 * changes nothing in the report.
 */
#include "cloud/attestation/VeskReport.h"

#include "platform/Hex.h"

namespace brisel::cloud {
namespace {

using nlohmann::json;

std::optional<std::string> stringAt(const json& object, const char* key) {
  // Null and other non-objects give none just like a missing key, so the constructor can pass its
  // tcb value here even when tcb_info was absent.
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// A value that may arrive as itself or as JSON text holding it.
json unwrapped(const json& value) {
  // One layer of text is removed. Text that does not parse becomes null, which the callers'
  // is_array and is_object tests then treat as absent.
  if (!value.is_string()) return value;
  try {
    return json::parse(value.get_ref<const std::string&>());
  } catch (const json::exception&) {
    return json();
  }
}

std::vector<VeskReport::Event> readEvents(const json& object) {
  std::vector<VeskReport::Event> events;
  const auto it = object.find("event_log");
  if (it == object.end()) return events;
  const json log = unwrapped(*it);
  if (!log.is_array()) return events;
  // The whole log is checked before the first event is built: one entry that is not an object
  // empties the list instead of leaving a gap in the replay order.
  for (const auto& e : log) {
    if (!e.is_object()) return {};
  }
  for (const auto& e : log) {
    VeskReport::Event event;
    // Without a numeric imr the event keeps -1, so replayRTMR3 passes over it.
    if (const auto imr = e.find("imr"); imr != e.end() && imr->is_number()) {
      event.imr =
          imr->is_number_float() ? static_cast<std::int64_t>(imr->get<double>()) : imr->get<std::int64_t>();
    }
    if (const auto type = e.find("event_type"); type != e.end() && type->is_number()) {
      event.eventType = type->is_number_float() ? static_cast<std::uint32_t>(type->get<double>())
                                                : static_cast<std::uint32_t>(type->get<std::int64_t>());
    }
    event.event = stringAt(e, "event").value_or("");
    event.payload = stringAt(e, "event_payload").value_or("");
    event.digest = stringAt(e, "digest").value_or("");
    events.push_back(std::move(event));
  }
  return events;
}

}  // namespace

VeskReport::Failure::Failure(std::string key)
    : std::runtime_error("The report has no " + key), key_(std::move(key)) {}

VeskReport::VeskReport(const json& object) {
  // The failure names the first missing key in this order. Past this loop the three lookups below
  // cannot be empty.
  for (const char* key : {"signing_address", "signing_algo", "intel_quote"}) {
    if (!stringAt(object, key)) throw Failure(key);
  }
  signingAddress = *stringAt(object, "signing_address");
  signingAlgo = *stringAt(object, "signing_algo");
  auto quote = platform::hexDecode(*stringAt(object, "intel_quote"), platform::HexPrefix::optional);
  // Text that does not decode is reported like a missing quote, under the same key.
  if (!quote) throw Failure("intel_quote");
  intelQuote = std::move(*quote);

  modelName = stringAt(object, "model_name");
  requestNonce = stringAt(object, "request_nonce");
  reportDataHex = stringAt(object, "report_data");
  tlsFingerprint = stringAt(object, "tls_cert_fingerprint");
  events = readEvents(object);

  if (const auto info = object.find("info"); info != object.end() && info->is_object()) {
    json tcb;
    if (const auto t = info->find("tcb_info"); t != info->end()) tcb = unwrapped(*t);
    if (!tcb.is_object()) tcb = json();
    appCompose = stringAt(tcb, "app_compose");
    appName = stringAt(*info, "app_name");
    instanceID = stringAt(*info, "instance_id");
    // The key's presence in info decides, not its type: a compose_hash there that is not a string
    // gives none, without falling back to tcb_info. The OS image hash follows the same rule.
    composeHash =
        info->contains("compose_hash") ? stringAt(*info, "compose_hash") : stringAt(tcb, "compose_hash");
    osImageHash =
        info->contains("os_image_hash") ? stringAt(*info, "os_image_hash") : stringAt(tcb, "os_image_hash");
  }

  if (const auto nv = object.find("nvidia_payload"); nv != object.end()) {
    // Text is kept exactly as it came, even when it is not JSON. A payload sent as an object
    // leaves nvidiaPayload empty, but its nonce, arch and evidence count are still read below.
    if (nv->is_string()) nvidiaPayload = nv->get<std::string>();
    const json payload = unwrapped(*nv);
    if (payload.is_object()) {
      gpuNonce = stringAt(payload, "nonce");
      gpuArch = stringAt(payload, "arch");
      if (const auto list = payload.find("evidence_list"); list != payload.end() && list->is_array()) {
        gpuCount = static_cast<std::int64_t>(list->size());
      }
    }
  }
}

std::optional<platform::Bytes> VeskReport::replayRTMR3() const {
  // The register starts as 48 zero bytes, and that is also the result when no event has imr 3.
  platform::Bytes value(48, 0);
  for (const auto& e : events) {
    if (e.imr != 3) continue;
    platform::Bytes message;
    // The event type goes in as four bytes, lowest first. Type 0x01020304 with name "ab" and
    // payload "ff" hashes 04 03 02 01 3A 61 62 3A FF, where 3A is the colon.
    for (int i = 0; i < 4; ++i) message.push_back(static_cast<std::uint8_t>(e.eventType >> (8 * i)));
    message.push_back(':');
    message.insert(message.end(), e.event.begin(), e.event.end());
    message.push_back(':');
    if (const auto payload = platform::hexDecode(e.payload, platform::HexPrefix::optional)) {
      message.insert(message.end(), payload->begin(), payload->end());
    }
    const auto digest = platform::sha384(message);
    // A stated digest is compared but not used: the extension below takes the digest computed
    // here. The four-iterator std::equal also compares lengths, so a truncated digest ends the
    // replay with none.
    if (!e.digest.empty()) {
      const auto stated = platform::hexDecode(e.digest, platform::HexPrefix::optional);
      if (!stated || !std::equal(stated->begin(), stated->end(), digest.begin(), digest.end()))
        return std::nullopt;
    }
    // The new value is SHA-384 over old register and digest, 48 + 48 = 96 bytes. Each value
    // depends on the one before, so reordering events changes the result.
    platform::Bytes extend = value;
    extend.insert(extend.end(), digest.begin(), digest.end());
    const auto next = platform::sha384(extend);
    value.assign(next.begin(), next.end());
  }
  return value;
}

AttestationBundle AttestationBundle::parse(std::span<const std::uint8_t> body) {
  const json top = json::parse(body.begin(), body.end());
  if (!top.is_object()) throw VeskReport::Failure("gateway_attestation");
  const auto gw = top.find("gateway_attestation");
  if (gw == top.end() || !gw->is_object()) throw VeskReport::Failure("gateway_attestation");
  AttestationBundle bundle{VeskReport(*gw), {}, body.size()};
  if (const auto models = top.find("model_attestations"); models != top.end() && models->is_array()) {
    // One entry that is not an object leaves models empty, while an object lacking a required key
    // throws and fails the whole parse.
    bool allObjects = true;
    for (const auto& m : *models) allObjects = allObjects && m.is_object();
    if (allObjects) {
      for (const auto& m : *models) bundle.models.emplace_back(m);
    }
  }
  return bundle;
}

}  // namespace brisel::cloud
