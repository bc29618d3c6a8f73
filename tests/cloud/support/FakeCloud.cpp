/*
 * Plays the cloud and the GPU attestation service for tests: two local TLS servers whose answers
 * are built and signed with keys made here. An attestation request yields reports whose quote,
 * event log and key bindings agree with each other, so a test can bend one detail and see it
 * caught. A chat request takes the next scripted reply and stores the exact bytes of both sides,
 * which a later signature request hashes and signs. Handlers run on server threads and share their
 * state under one lock, and the servers must be stopped before that state goes away.
 */
#include "cloud/support/FakeCloud.h"

#include "platform/Base64.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/Secp256k1.h"
#include "platform/Hex.h"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace brisel::test {
namespace {

using nlohmann::json;

// Turns a failed crypto call into an exception with a short label, so a broken fixture is not
// mistaken for a failure of the code under test.
void need(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("fake cloud: ") + what);
}

std::string hexOf(std::span<const std::uint8_t> b) { return platform::hexEncode(b); }

Bytes sha256Of(std::string_view s) {
  const auto d = platform::sha256(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
  return Bytes(d.begin(), d.end());
}

// Writes little-endian, so 0x0102 becomes 02 01. There is no bounds check: the buffer must already
// reach past at + 1.
void put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The four-byte form of the same, with the same demand on the buffer's size.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

Bytes sha384(const Bytes& b) {
  const auto d = platform::sha384(b);
  return Bytes(d.begin(), d.end());
}

}  // namespace

// ---- Keys ----

EthKey EthKey::fromSeed(std::uint8_t seed) {
  // The seed fills the last byte and 0x11 the first, so the secret is never zero, even for seed 0,
  // and stays below the curve order, which begins with FF. Equal seeds give equal addresses.
  EthKey k;
  k.secret = Bytes(32, 0);
  k.secret[31] = seed;
  k.secret[0] = 0x11;
  const auto pub = platform::Secp256k1::publicKey(k.secret, false);
  need(pub.has_value(), "secp256k1 key");
  // The uncompressed key has 65 bytes and its leading format byte is not hashed. The address is
  // the last 20 of the 32 hash bytes, hence the cut at 12.
  const auto hash = platform::keccak256(std::span(*pub).subspan(1));
  k.address = "0x" + hexOf(std::span(hash).subspan(12));
  return k;
}

std::string EthKey::signPersonal(std::string_view text) const {
  // The literal is split after \x19 because the E that follows is a hex digit and would be read as
  // part of the escape. The length is the byte count in decimal, so a text of 133 bytes adds
  // "133".
  const std::string prefix =
      "\x19"
      "Ethereum Signed Message:\n" +
      std::to_string(text.size());
  Bytes message(prefix.begin(), prefix.end());
  message.insert(message.end(), text.begin(), text.end());
  const auto digest = platform::keccak256(message);
  const auto sig = platform::Secp256k1::sign(digest, secret);
  need(sig.has_value(), "secp256k1 sign");
  Bytes out(sig->rs.begin(), sig->rs.end());
  // The recovery id is stored as 27 plus its value. With r and s before it that makes 65 bytes, or
  // 130 hex digits after "0x".
  out.push_back(static_cast<std::uint8_t>(27 + sig->recid));
  return "0x" + hexOf(out);
}

// ---- Quotes ----

QuoteAuthority::QuoteAuthority()
    : root_(makeCertificate({.commonName = "Quote Test Root", .basicConstraintsCA = true}, TestKey::p256())),
      pckKey_(TestKey::p256()),
      pck_(makeCertificate({.commonName = "Test PCK Certificate", .serial = 7}, pckKey_, &root_)),
      attestationKey_(TestKey::p256()) {}

// Lays out a complete v4 quote and signs it from the inside out. The PCK key signs the QE report,
// which commits to the attestation key, and that key signs the header and the TD report. The chain
// has just two certificates, with the test root as the direct issuer of the PCK certificate.
Bytes QuoteAuthority::quote(const Fields& f) const {
  const Bytes qeAuth(32, 0x5A);
  const std::string chain = pck_.pem() + root_.pem();
  // Fixed part, auth data, six bytes of inner type and size, then the chain: 1220 + 32 + 6 = 1258
  // bytes before the chain. Fields not written below stay zero.
  Bytes q(1220 + qeAuth.size() + 6 + chain.size(), 0);
  put16(q, 0, f.version);
  put16(q, 2, 2);
  put32(q, 4, f.teeType);
  q[168] = f.tdAttributes0;
  for (std::size_t i = 0; i < 48; ++i) q[184 + i] = static_cast<std::uint8_t>(0xA0 + i % 16);  // MRTD
  std::copy(f.mrConfigID.begin(), f.mrConfigID.end(), q.begin() + 232);
  // Registers 0 to 2 get a constant fill of 1, 2 and 3, so a mix-up between them is visible. The
  // fourth comes from the caller because it has to match an event log.
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t i = 0; i < 48; ++i) q[376 + 48 * r + i] = static_cast<std::uint8_t>(r + 1);
  }
  std::copy(f.rtmr3.begin(), f.rtmr3.end(), q.begin() + 520);
  std::copy(f.reportData.begin(), f.reportData.end(), q.begin() + 568);
  // Counts what follows this field, which ends at 636.
  put32(q, 632, static_cast<std::uint32_t>(q.size() - 636));
  const auto xy = attestationKey_.rawPublicXY();
  std::copy(xy.begin(), xy.end(), q.begin() + 700);
  put16(q, 764, 6);
  // Counts from 770 to the end: QE report, its signature, auth data and chain with their headers.
  put32(q, 766, static_cast<std::uint32_t>(q.size() - 770));
  // QE report: its report data commits to the attestation key and the QE auth data.
  Bytes bound = xy;
  // The order is key first, then auth data; a verifier hashes the same concatenation.
  bound.insert(bound.end(), qeAuth.begin(), qeAuth.end());
  const auto binding = platform::sha256(bound);
  // The hash fills the first 32 bytes of the report data, and the other half stays zero.
  std::copy(binding.begin(), binding.end(), q.begin() + 770 + 320);
  // Must be copied after the hash is in place, since the PCK signature has to cover it.
  const Bytes qeReport(q.begin() + 770, q.begin() + 770 + 384);
  const auto qeSig = pckKey_.signECDSARaw(qeReport);
  std::copy(qeSig.begin(), qeSig.end(), q.begin() + 1154);
  put16(q, 1218, static_cast<std::uint16_t>(qeAuth.size()));
  std::copy(qeAuth.begin(), qeAuth.end(), q.begin() + 1220);
  const std::size_t inner = 1220 + qeAuth.size();
  put16(q, inner, 5);
  put32(q, inner + 2, static_cast<std::uint32_t>(chain.size()));
  std::copy(chain.begin(), chain.end(), q.begin() + static_cast<std::ptrdiff_t>(inner + 6));
  // Covers bytes 0 to 631, so it has to come after the header and the TD report fields are
  // written. The size at 632 and what follows lie outside the signature.
  const auto quoteSig = attestationKey_.signECDSARaw(Bytes(q.begin(), q.begin() + 632));
  std::copy(quoteSig.begin(), quoteSig.end(), q.begin() + 636);
  return q;
}

// The order matters, because the two events of register 3 are replayed in sequence to get its
// value. Their digests are filled in when the report is built.
json sampleEvents() {
  return json::array({
      {{"imr", 0}, {"event_type", 1}, {"event", "boot"}, {"event_payload", "00"}, {"digest", ""}},
      {{"imr", 3}, {"event_type", 134217729}, {"event", "compose-hash"}, {"event_payload", "c0ffee"}},
      {{"imr", 3}, {"event_type", 134217729}, {"event", "app-id"}, {"event_payload", "1234"}},
  });
}

// Builds one report whose parts support each other: the report data binds address, TLS key and
// nonce, mrConfigID holds the compose hash, and RTMR3 is what the event log replays to. These must
// be set before the quote is made, since they are signed in it.
json buildReport(const QuoteAuthority& authority, const ReportSpec& spec, const std::string& nonce) {
  QuoteAuthority::Fields f;
  // Drops the "0x" before decoding. Text that is not hex gives empty bytes and does not stop the
  // build.
  const auto key = platform::hexDecode(spec.signingAddress.substr(2)).value_or(Bytes{});
  Bytes binding;
  if (spec.tlsFingerprint) {
    // With a fingerprint the first half of the report data is SHA-256 of address then fingerprint,
    // which fits 32 bytes exactly.
    Bytes material = key;
    const auto fp =
        platform::hexDecode(*spec.tlsFingerprint, platform::HexPrefix::optional).value_or(Bytes{});
    material.insert(material.end(), fp.begin(), fp.end());
    const auto d = platform::sha256(material);
    binding.assign(d.begin(), d.end());
  } else {
    binding = key;
    // Without one, the 20 address bytes are followed by 12 zeros.
    binding.resize(32, 0);
  }
  std::copy(binding.begin(), binding.end(), f.reportData.begin());
  const auto n = platform::hexDecode(nonce, platform::HexPrefix::optional).value_or(Bytes{});
  // A nonce of another length is not copied, so the quote does not carry it although the JSON
  // still does.
  if (n.size() == 32) std::copy(n.begin(), n.end(), f.reportData.begin() + 32);
  const auto compose = sha256Of(spec.appCompose);
  // A leading 1 is followed by the 32 bytes of the compose hash, at indexes 1 to 32.
  f.mrConfigID[0] = 1;
  std::copy(compose.begin(), compose.end(), f.mrConfigID.begin() + 1);

  json events = sampleEvents();
  // The replay starts from 48 zero bytes, and each event of register 3 extends it.
  Bytes rtmr(48, 0);
  for (auto& e : events) {
    // Events of other registers stay in the log but have no effect on this value.
    if (e["imr"] != 3) continue;
    Bytes message(4, 0);
    // The digest covers the type as four little-endian bytes, a colon, the name, a colon and the
    // decoded payload. The type 134217729 is 0x08000001 and goes in as 01 00 00 08.
    put32(message, 0, e["event_type"].get<std::uint32_t>());
    message.push_back(':');
    const auto name = e["event"].get<std::string>();
    message.insert(message.end(), name.begin(), name.end());
    message.push_back(':');
    const auto payload =
        platform::hexDecode(e["event_payload"].get<std::string>(), platform::HexPrefix::optional)
            .value_or(Bytes{});
    message.insert(message.end(), payload.begin(), payload.end());
    const auto digest = sha384(message);
    // Stored in the log as well, so a reader can compare it with a digest it computes.
    e["digest"] = hexOf(digest);
    Bytes extend = rtmr;
    extend.insert(extend.end(), digest.begin(), digest.end());
    // The new value is SHA-384 over the old value followed by the digest. Swapping the two events
    // would give a different result.
    rtmr = sha384(extend);
  }
  f.rtmr3 = rtmr;

  // The event log and tcb_info are JSON texts inside the JSON, so a reader must parse them a
  // second time.
  json report = {
      {"signing_address", spec.signingAddress},
      {"signing_algo", spec.signingAlgo},
      {"request_nonce", nonce},
      {"report_data", hexOf(f.reportData)},
      {"intel_quote", hexOf(authority.quote(f))},
      {"event_log", events.dump()},
      {"info",
       {{"app_name", "vesk-test"},
        {"instance_id", "i-1"},
        {"tcb_info",
         json{{"app_compose", spec.appCompose}, {"compose_hash", hexOf(compose)}, {"os_image_hash", "0a0b"}}
             .dump()}}}};
  // Optional fields are left out when unset, so readers meet a missing key and not a null.
  if (spec.tlsFingerprint) report["tls_cert_fingerprint"] = *spec.tlsFingerprint;
  if (spec.modelName) report["model_name"] = *spec.modelName;
  if (spec.gpu) {
    json evidence = json::array();
    // The certificate and evidence are placeholders; what counts here is one entry per GPU.
    for (int i = 0; i < spec.gpuCount; ++i) evidence.push_back({{"certificate", "c"}, {"evidence", "e"}});
    report["nvidia_payload"] = json{{"nonce", nonce}, {"arch", "HOPPER"}, {"evidence_list", evidence}}.dump();
  }
  return report;
}

// ---- Tokens ----

std::string base64URL(std::span<const std::uint8_t> bytes) { return platform::base64URLEncode(bytes); }

std::string base64URL(std::string_view text) {
  return base64URL(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Creates the P-384 key and publishes its point as base64url coordinates. An uncompressed point is
// one format byte, 48 bytes of x and 48 of y, hence 97; another length would shift both
// coordinates.
TokenIssuer::TokenIssuer() {
  key_.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-384"), EVP_PKEY_free);
  need(key_ != nullptr, "P-384 keygen");
  unsigned char buf[97];
  size_t len = 0;
  need(EVP_PKEY_get_octet_string_param(key_.get(), OSSL_PKEY_PARAM_PUB_KEY, buf, sizeof buf, &len) == 1 &&
           len == 97,
       "P-384 point");
  x = base64URL(std::span<const std::uint8_t>(buf + 1, 48));
  y = base64URL(std::span<const std::uint8_t>(buf + 49, 48));
}

std::string TokenIssuer::mint(const json& claims, const json& header) const {
  // A null header picks the ordinary one; a test can pass its own to try another algorithm or key
  // id. The signature is made with ES384 either way.
  const json h = header.is_null() ? json{{"alg", "ES384"}, {"kid", kid}, {"typ", "JWT"}} : header;
  const auto signingInput = base64URL(h.dump()) + "." + base64URL(claims.dump());
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  need(EVP_DigestSignInit(md.get(), nullptr, EVP_sha384(), nullptr, key_.get()) == 1, "sign init");
  size_t len = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(signingInput.data());
  // The first call reports the largest possible size. The second writes the signature and sets len
  // to its real size, which can be smaller, so the DER parse below uses len and not the buffer's
  // size.
  need(EVP_DigestSign(md.get(), nullptr, &len, in, signingInput.size()) == 1, "sign size");
  Bytes der(len);
  need(EVP_DigestSign(md.get(), der.data(), &len, in, signingInput.size()) == 1, "sign");
  const unsigned char* p = der.data();
  ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(len));
  need(sig != nullptr, "signature DER");
  // A token carries r and s as plain 48-byte numbers, not as DER. The padding matters: an r of 47
  // bytes gets one leading zero, so that s still starts at 48.
  Bytes raw(96, 0);
  BN_bn2binpad(ECDSA_SIG_get0_r(sig), raw.data(), 48);
  BN_bn2binpad(ECDSA_SIG_get0_s(sig), raw.data() + 48, 48);
  ECDSA_SIG_free(sig);
  return signingInput + "." + base64URL(raw);
}

// Offers the single signing key under the same kid that the default header names.
json TokenIssuer::jwks() const {
  return {{"keys", json::array({{{"kid", kid}, {"kty", "EC"}, {"crv", "P-384"}, {"x", x}, {"y", y}}})}};
}

// ---- The fake cloud ----

FakeCloud::FakeCloud()
    : tlsRoot_(
          makeCertificate({.commonName = "Fake Cloud Root", .basicConstraintsCA = true}, TestKey::p256())),
      tlsKey_(TestKey::p256()),
      tlsLeaf_(makeCertificate({.commonName = "fake cloud", .ipAddresses = {"127.0.0.1"}, .serial = 2},
                               tlsKey_, &tlsRoot_)) {
  // Filled before either server exists, so no request can see it half built.
  modelsBody = {{"data", json::array({{{"id", "Qwen/Qwen3.8-27B"},
                                       {"owned_by", "veskai"},
                                       {"supported_features", {"tools"}},
                                       {"name", "Qwen 3.8 27B"}}})}};
  server_ = LocalServer::tls(tlsLeaf_, [this](httplib::Server& s) { routes(s); });
  // Remembered so that a restart can take the same port again.
  port_ = server_->port();
  nras_ = LocalServer::tls(tlsLeaf_, [this](httplib::Server& s) { nrasRoutes(s); });
}

// The handlers use this object, so the servers are stopped while its members still exist.
FakeCloud::~FakeCloud() {
  if (nras_) nras_->stop();
  if (server_) server_->stop();
}

std::string FakeCloud::host() const { return "127.0.0.1:" + std::to_string(port_); }
std::string FakeCloud::nrasHost() const { return "127.0.0.1:" + std::to_string(nras_->port()); }
std::string FakeCloud::trustedRootsPEM() const { return tlsRoot_.pem(); }
// Hashes the leaf's public key, not the certificate, and matches the value the gateway report
// carries.
std::string FakeCloud::tlsFingerprint() const { return hexOf(platform::sha256(tlsKey_.spki())); }

int FakeCloud::completionCount() {
  std::lock_guard guard(lock);
  return static_cast<int>(completionBodies.size());
}

// Starts counting again, so the next chat reply gets the id ending in 0 and replaces an exchange
// stored under it earlier. Recorded request bodies are kept.
void FakeCloud::play(std::vector<Reply> replies) {
  std::lock_guard guard(lock);
  script = std::move(replies);
  next_ = 0;
}

void FakeCloud::restartWithNewKey() {
  // Comes first because handlers read the key that is replaced below, and because the new server
  // needs the port.
  server_->stop();
  tlsKey_ = TestKey::p256();
  // The issuer stays the same, so a client that trusts the root still accepts the certificate;
  // only the key fingerprint gives the change away.
  tlsLeaf_ = makeCertificate({.commonName = "fake cloud", .ipAddresses = {"127.0.0.1"}, .serial = 3}, tlsKey_,
                             &tlsRoot_);
  server_ = LocalServer::tls(
      tlsLeaf_, [this](httplib::Server& s) { routes(s); }, port_);
}

void FakeCloud::routes(httplib::Server& s) {
  s.Get("/v1/models", [this](const httplib::Request&, httplib::Response& res) {
    std::lock_guard guard(lock);
    res.set_content(modelsBody.dump(), "application/json");
  });
  s.Get("/v1/attestation/report", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard guard(lock);
    const auto nonce = req.get_param_value("nonce");
    // Recorded before the error branch, so requests that are answered with a failure count too.
    attestationNonces.push_back(nonce);
    // Either a status other than 200 or a preset body replaces the generated report.
    if (attestationStatus != 200 || !attestationRawBody.empty()) {
      res.status = attestationStatus;
      res.set_content(attestationRawBody, "application/json");
      return;
    }
    const bool withTLS = req.get_param_value("include_tls_fingerprint") == "true";
    // The gateway's report binds the TLS key when asked to. The model's report carries no
    // fingerprint.
    json body = {
        {"gateway_attestation",
         buildReport(authority_,
                     {.signingAddress = gatewayKey.address,
                      .tlsFingerprint =
                          withTLS ? std::optional(hexOf(platform::sha256(tlsKey_.spki()))) : std::nullopt},
                     nonce)},
        {"model_attestations",
         json::array({buildReport(
             authority_, {.signingAddress = modelKey.address, .modelName = modelName, .gpu = modelGPU},
             nonce)})}};
    // Runs after the quotes are signed, so edits to the JSON no longer agree with them unless the
    // hook rebuilds the report. The lock is held during the call.
    if (bendAttestation) bendAttestation(body, nonce);
    res.set_content(body.dump(), "application/json");
  });
  // Chooses the answer from the key alone and touches no shared state, so it needs no lock. The
  // keys stand for a yes, a no, an empty 204, an HTML page, 402 and 500; an unknown one gets 401.
  s.Post("/v1/check_api_key", [](const httplib::Request& req, httplib::Response& res) {
    const auto auth = req.get_header_value("Authorization");
    if (auth == "Bearer sk-good" || auth == "Bearer sk-good-key") {
      res.set_content(R"({"valid":true})", "application/json");
    } else if (auth == "Bearer sk-false") {
      res.set_content(R"({"valid":false})", "application/json");
    } else if (auth == "Bearer sk-empty") {
      res.status = 204;
    } else if (auth == "Bearer sk-html") {
      res.set_content("<html>welcome</html>", "text/html");
    } else if (auth == "Bearer sk-broke") {
      res.status = 402;
    } else if (auth == "Bearer sk-error") {
      res.status = 500;
    } else {
      res.status = 401;
    }
  });
  s.Post("/v1/chat/completions", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard guard(lock);
    completionBodies.push_back(req.body);
    completionKeys.push_back(req.get_header_value("Authorization"));
    const auto index = static_cast<std::size_t>(next_++);
    // Once the script has run out, or if none was set, the reply is a plain "Done.".
    const Reply reply = index < script.size() ? script[index] : Reply{.content = "Done."};
    const auto id = "chatcmpl-" + std::to_string(index);
    std::string body = reply.rawBody;
    // A preset body is sent as it is, so it may be malformed or lack the id. Its exchange is still
    // stored under the generated id.
    if (body.empty()) {
      json message = {{"role", "assistant"}, {"content", reply.content}};
      if (!reply.toolCalls.is_null()) {
        message["tool_calls"] = reply.toolCalls;
        // A reply with tool calls has null content, so the scripted text is dropped in that case.
        message["content"] = nullptr;
      }
      body = json{{"id", id},
                  {"object", "chat.completion"},
                  {"choices",
                   json::array({{{"index", 0}, {"message", message}, {"finish_reason", reply.finish}}})}}
                 .dump();
    }
    res.status = reply.status;
    if (reply.closeConnection) res.set_header("Connection", "close");
    // Keeps the bytes as received and as sent, because the signed text contains their hashes;
    // dumping the JSON again could change them.
    exchanges_[id] = {req.body, body};
    replies_[id] = reply;
    res.set_content(body, "application/json");
  });
  s.Get(R"(/v1/signature/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard guard(lock);
    // Counts requests for unknown ids as well.
    ++signatureRequests;
    const auto id = req.matches[1].str();
    const auto it = exchanges_.find(id);
    if (it == exchanges_.end() || replies_[id].signatureKind == "none") {
      res.status = 404;
      res.set_content(R"({"error_code":"not_found"})", "application/json");
      return;
    }
    const auto& reply = replies_[id];
    const bool gateway = reply.signatureKind == "gateway";
    // A model signature covers "name:request hash:response hash", a gateway signature the two
    // hashes alone.
    const auto text = (gateway ? std::string() : modelName + ":") + hexOf(sha256Of(it->second.first)) + ":" +
                      hexOf(sha256Of(it->second.second));
    // With wrongSigner the signature is well formed but made by a third key, while the answer
    // still claims the expected address. Only recovering the signer shows the mismatch.
    const EthKey& signer = reply.wrongSigner ? strangerKey : (gateway ? gatewayKey : modelKey);
    const EthKey& claimed = gateway ? gatewayKey : modelKey;
    res.set_content(json{{"text", text},
                         {"signature", signer.signPersonal(text)},
                         {"signing_address", claimed.address},
                         {"signing_algo", "ecdsa"},
                         {"signature_kind", reply.signatureKind}}
                        .dump(),
                    "application/json");
  });
}

void FakeCloud::nrasRoutes(httplib::Server& s) {
  s.Post("/v3/attest/gpu", [this](const httplib::Request& req, httplib::Response& res) {
    std::function<void()> hook;
    {
      std::lock_guard guard(lock);
      // Copied under the lock and called after it is released, so the hook can use methods that
      // take the lock themselves.
      hook = onNRAS;
    }
    if (hook) hook();
    std::lock_guard guard(lock);
    if (nrasStatus != 200) {
      res.status = nrasStatus;
      return;
    }
    // Parsing without exceptions: a body that is not JSON yields no object, and the nonce claim
    // becomes empty.
    const auto evidence = json::parse(req.body, nullptr, false);
    const auto now = static_cast<double>(std::time(nullptr));
    // Valid from five seconds ago until five minutes from now. The issuer is this server's own
    // address.
    json claims = {{"iss", "https://" + nrasHost()},
                   {"nbf", now - 5},
                   {"exp", now + 300},
                   {"eat_nonce", evidence.is_object() ? evidence.value("nonce", "") : ""},
                   {"x-nvidia-overall-att-result", true}};
    // Runs before the token is signed, so changed claims carry a good signature and have to be
    // caught by their content.
    if (bendClaims) bendClaims(claims);
    // The token sits in a nested array, as [["JWT", token]].
    res.set_content(json::array({json::array({"JWT", issuer_.mint(claims)})}).dump(), "application/json");
  });
  s.Get("/.well-known/jwks.json", [this](const httplib::Request&, httplib::Response& res) {
    std::lock_guard guard(lock);
    // Lets a test make the key set unavailable while tokens are still issued.
    res.status = keysStatus;
    if (keysStatus == 200) res.set_content(issuer_.jwks().dump(), "application/json");
  });
}

}  // namespace brisel::test
