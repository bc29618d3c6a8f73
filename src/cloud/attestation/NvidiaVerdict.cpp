// The GPU verdict of NVIDIA's remote attestation service: its token is checked here (ES384 signature
// under NVIDIA's published key, issuer, validity window, nonce) before its verdict is believed.
#include "cloud/client/VeskAICloud.h"

#include "platform/Base64.h"
#include "platform/Text.h"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <cctype>
#include <cmath>
#include <memory>

namespace brisel::cloud {
namespace {

using nlohmann::json;

// Splits at every separator and keeps empty pieces, so "a..b" gives "a", "" and "b", and empty
// text gives one empty piece. nrasVerdict depends on this when it insists on exactly three parts.
std::vector<std::string> splitKeepingEmpty(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const auto at = text.find(separator, start);
    parts.emplace_back(
        text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

struct PKeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using PKey = std::unique_ptr<EVP_PKEY, PKeyFree>;

// The P-384 public key with the affine coordinates x and y; none when the point is not on the curve.
PKey p384Key(const platform::Bytes& x, const platform::Bytes& y) {
  // 0x04 marks an uncompressed point. The coordinates are joined without padding, so the caller
  // must pass full 48-byte values, which makes 97 bytes in all; nrasVerdict checks both sizes
  // first.
  platform::Bytes point{0x04};
  point.insert(point.end(), x.begin(), x.end());
  point.insert(point.end(), y.begin(), y.end());
  OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
  if (!build) return nullptr;
  OSSL_PARAM_BLD_push_utf8_string(build, OSSL_PKEY_PARAM_GROUP_NAME, "secp384r1", 0);
  // The builder keeps only a pointer to these bytes, so point has to stay alive and unchanged
  // until OSSL_PARAM_BLD_to_param has copied them. After that the builder can be freed.
  OSSL_PARAM_BLD_push_octet_string(build, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size());
  OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
  OSSL_PARAM_BLD_free(build);
  if (!params) return nullptr;
  EVP_PKEY* key = nullptr;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
  const bool made = ctx && EVP_PKEY_fromdata_init(ctx) == 1 &&
                    EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params) == 1;
  EVP_PKEY_CTX_free(ctx);
  OSSL_PARAM_free(params);
  PKey owned(made ? key : nullptr);
  if (!owned) return nullptr;
  // The finished key gets a public-key check in a context of its own. When the check fails, owned
  // frees the key on return.
  EVP_PKEY_CTX* check = EVP_PKEY_CTX_new_from_pkey(nullptr, owned.get(), nullptr);
  const bool onCurve = check && EVP_PKEY_public_check(check) == 1;
  EVP_PKEY_CTX_free(check);
  return onCurve ? std::move(owned) : nullptr;
}

// r ‖ s (48 bytes each) as a DER ECDSA-Sig-Value; none when the halves are no valid integers.
std::optional<platform::Bytes> derSignature(const platform::Bytes& raw) {
  // A JWT carries an ECDSA signature as two fixed-width numbers, while EVP_DigestVerify expects
  // DER, hence this conversion. The code reads 96 bytes without testing the size, so the caller
  // must have checked it.
  ECDSA_SIG* sig = ECDSA_SIG_new();
  if (!sig) return std::nullopt;
  BIGNUM* r = BN_bin2bn(raw.data(), 48, nullptr);
  BIGNUM* s = BN_bin2bn(raw.data() + 48, 48, nullptr);
  // ECDSA_SIG_set0 takes ownership of r and s only when it succeeds. On this failure path they are
  // still ours and are freed one by one; afterwards ECDSA_SIG_free releases them too, and freeing
  // them again would be a double free.
  if (!r || !s || ECDSA_SIG_set0(sig, r, s) != 1) {
    BN_free(r);
    BN_free(s);
    ECDSA_SIG_free(sig);
    return std::nullopt;
  }
  unsigned char* der = nullptr;
  // With der null, i2d_ECDSA_SIG allocates the buffer itself, so it must go back through
  // OPENSSL_free once copied.
  const int n = i2d_ECDSA_SIG(sig, &der);
  ECDSA_SIG_free(sig);
  if (n <= 0) return std::nullopt;
  platform::Bytes out(der, der + n);
  OPENSSL_free(der);
  return out;
}

// EVP_DigestVerify returns 1 for a match, 0 for a mismatch and possibly a negative value for an
// error. Comparing with 1 turns errors into false; a plain truth test would accept the negative
// ones.
bool verifies(EVP_PKEY* key, const platform::Bytes& der, std::string_view message) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  const bool ok =
      ctx && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha384(), nullptr, key) == 1 &&
      EVP_DigestVerify(ctx, der.data(), der.size(), reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) == 1;
  EVP_MD_CTX_free(ctx);
  return ok;
}

}  // namespace

// Decodes the second non-empty part as a JSON object. No signature is checked here, so the claims
// are only what the token says until nrasVerdict has verified it.
std::optional<json> VeskAICloud::jwtClaims(std::string_view token) {
  std::vector<std::string> parts;
  for (auto& p : splitKeepingEmpty(token, '.')) {
    if (!p.empty()) parts.push_back(std::move(p));
  }
  if (parts.size() < 2) return std::nullopt;
  const auto bytes = platform::base64URLDecode(parts[1]);
  if (!bytes) return std::nullopt;
  try {
    auto claims = json::parse(bytes->begin(), bytes->end());
    if (claims.is_object()) return claims;
  } catch (const json::exception&) {}
  return std::nullopt;
}

// Works from the outside in: token form, algorithm, key, signature, and only then the claims. The
// first check that fails supplies the text, and every failure here is a definite false, not the
// empty verdict that nvidiaVerdict uses for an unreachable service.
VeskAICloud::Verdict VeskAICloud::nrasVerdict(std::string_view token, std::span<const std::uint8_t> keys,
                                              std::string_view nonce, platform::Date at,
                                              std::string_view issuer) {
  const auto fail = [](const char* text) { return Verdict{false, text}; };
  const auto parts = splitKeepingEmpty(token, '.');
  if (parts.size() != 3) return fail("Unreadable NRAS token");
  json header;
  {
    const auto bytes = platform::base64URLDecode(parts[0]);
    if (!bytes) return fail("Unreadable NRAS token");
    try {
      header = json::parse(bytes->begin(), bytes->end());
    } catch (const json::exception&) {
      return fail("Unreadable NRAS token");
    }
    if (!header.is_object()) return fail("Unreadable NRAS token");
  }
  const auto claims = jwtClaims(token);
  if (!claims) return fail("Unreadable NRAS token");
  // The algorithm is fixed here and not taken from the token, so a header naming another one, or
  // "none", is refused before a key is looked up.
  if (!header.contains("alg") || header["alg"] != "ES384" || !header.contains("kid") ||
      !header["kid"].is_string()) {
    return fail("NRAS token isn't signed with ES384");
  }
  const auto kid = header["kid"].get<std::string>();

  json keyObject;
  {
    json set;
    try {
      set = json::parse(keys.begin(), keys.end());
    } catch (const json::exception&) {}
    if (set.is_object() && set.contains("keys") && set["keys"].is_array()) {
      // A single entry that is not an object rules out the whole key set. keyObject then stays
      // null, and the lookup ends as an unknown key, as it does for a set that fails to parse.
      bool allObjects = true;
      for (const auto& k : set["keys"]) allObjects = allObjects && k.is_object();
      if (allObjects) {
        for (const auto& k : set["keys"]) {
          // The first key with the token's kid wins; a later duplicate is not tried, even if the
          // first turns out unusable.
          if (k.contains("kid") && k["kid"].is_string() && k["kid"] == kid) {
            keyObject = k;
            break;
          }
        }
      }
    }
  }
  if (!keyObject.is_object()) return fail("NRAS token key isn't one of NVIDIA's");
  PKey key;
  {
    const auto text = [&](const char* name) {
      return keyObject.contains(name) && keyObject[name].is_string() ? keyObject[name].get<std::string>()
                                                                     : std::string();
    };
    if (text("kty") != "EC" || text("crv") != "P-384") return fail("NRAS token key isn't one of NVIDIA's");
    const auto x = platform::base64URLDecode(text("x")), y = platform::base64URLDecode(text("y"));
    // Exactly 48 bytes each, because p384Key joins the coordinates as they are. A value with its
    // leading zero bytes stripped is refused, not padded.
    if (!x || !y || x->size() != 48 || y->size() != 48) return fail("NRAS token key isn't one of NVIDIA's");
    key = p384Key(*x, *y);
    if (!key) return fail("NRAS token key isn't one of NVIDIA's");
  }
  const auto raw = platform::base64URLDecode(parts[2]);
  // 96 bytes are two 48-byte halves, r then s. derSignature relies on this test for its reads.
  if (!raw || raw->size() != 96) return fail("NRAS token signature doesn't verify");
  const auto der = derSignature(*raw);
  if (!der) return fail("NRAS token signature doesn't verify");
  // The signature covers the encoded header and payload with the dot between them, exactly as
  // received. Re-encoding the parsed JSON could change the bytes and break verification.
  if (!verifies(key.get(), *der, parts[0] + "." + parts[1]))
    return fail("NRAS token signature doesn't verify");

  const auto& c = *claims;
  if (!c.contains("iss") || !c["iss"].is_string() || c["iss"].get<std::string>() != issuer) {
    return fail("NRAS token isn't from NVIDIA's issuer");
  }
  if (!c.contains("exp") || !c["exp"].is_number() || !c.contains("nbf") || !c["nbf"].is_number()) {
    return fail("NRAS token is out of date");
  }
  const double now = at.unixSeconds(), nbf = c["nbf"].get<double>(), exp = c["exp"].get<double>();
  // Allows 60 seconds of clock difference at both ends. With nbf 1000 and exp 4600, a time of 940
  // passes and 4660 does not.
  if (!(nbf - 60 <= now && now < exp + 60)) return fail("NRAS token is out of date");
  if (!c.contains("eat_nonce") || !c["eat_nonce"].is_string() ||
      !platform::equalsIgnoringAsciiCase(c["eat_nonce"].get<std::string>(), nonce)) {
    return fail("NRAS token is for another request's nonce");
  }
  // Only a JSON boolean true counts. A missing claim, the string "true" or the number 1 all end in
  // the false verdict below.
  const auto result = c.find("x-nvidia-overall-att-result");
  if (result != c.end() && result->is_boolean() && result->get<bool>()) {
    return {true,
            "Verdict from NVIDIA NRAS: overall attestation true. Token signed by NVIDIA for this request's "
            "nonce"};
  }
  return fail("NVIDIA NRAS verdict: false");
}

// Posts the evidence, takes the token from the reply, fetches the signing keys and lets
// nrasVerdict decide. The result has three states: an empty verdict when either request throws,
// false when the service answered with something unusable or negative, and true only from
// nrasVerdict.
VeskAICloud::Verdict VeskAICloud::nvidiaVerdict(const std::string& evidence, const std::string& nonce,
                                                std::stop_token stop) const {
  platform::HttpRequest request{.method = "POST", .url = options_.endpoints.nras()};
  request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
  request.body.assign(evidence.begin(), evidence.end());
  request.timeout = std::chrono::seconds(60);
  // The evidence is no secret and the verdict is a signed token checked below, wherever it came from.
  request.followRedirects = true;
  platform::HttpResponse response;
  try {
    response = session_->send(request, stop);
  } catch (const std::exception&) {
    return {std::nullopt, "NVIDIA NRAS unreachable"};
  }
  if (response.status != 200) return {false, "NVIDIA NRAS answered " + std::to_string(response.status)};
  std::string token;
  try {
    const auto body = json::parse(response.body.begin(), response.body.end());
    // The expected shape is an array whose first entry is a two-element array with the token
    // second. Later entries are ignored.
    if (!body.is_array() || body.empty() || !body[0].is_array() || body[0].size() != 2 ||
        !body[0][1].is_string()) {
      return {false, "NVIDIA NRAS answered 200"};
    }
    token = body[0][1].get<std::string>();
  } catch (const json::exception&) {
    return {false, "NVIDIA NRAS answered 200"};
  }
  platform::Bytes keys;
  try {
    keys = get(options_.endpoints.nrasKeys(), {}, std::chrono::seconds(30), stop);
  } catch (const std::exception&) {
    return {std::nullopt, "NVIDIA's token keys unreachable"};
  }
  // The clock is read after both requests, so time spent waiting on the network counts against the
  // token's expiry.
  return nrasVerdict(token, keys, nonce, platform::Date::now(), options_.endpoints.nrasIssuer);
}

}  // namespace brisel::cloud
