/*
 * Reads DER certificates down to the fields that chain checks need, and holds the rules for
 * linking, anchoring and dating a chain. The constructor walks the DER tree by position and throws
 * on a shape it does not expect, while the common name and CA readers absorb read errors and fall
 * back to an empty name or "not a CA". The chain functions work on parsed certificates listed leaf
 * first. None of the three implies another, so a full verdict needs them together.
 */
#include "cloud/attestation/X509Lite.h"

#include "platform/Base64.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace brisel::cloud {
namespace {

using platform::Bytes;

// Both constants include the tag and length bytes (06 03), so they must be compared with a node's
// raw bytes, not with its body.
constexpr std::array<std::uint8_t, 5> kCommonNameOID{0x06, 0x03, 0x55, 0x04, 0x03};        // 2.5.4.3
constexpr std::array<std::uint8_t, 5> kBasicConstraintsOID{0x06, 0x03, 0x55, 0x1D, 0x13};  // 2.5.29.19

bool equalBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool isValidUTF8(std::span<const std::uint8_t> s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::uint8_t c = s[i];
    std::size_t n;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      // n counts the continuation bytes that follow, and cp starts with the payload bits of the
      // lead byte.
      n = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // The sequence needs n + 1 bytes: with n = 2 and two bytes left it is cut off, and the loop
    // below would read past the end.
    if (s.size() - i <= n) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      cp = cp << 6 | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

// A BIT STRING's contents without the octet that counts its unused bits.
Bytes droppingFirst(const Bytes& b) { return b.empty() ? Bytes{} : Bytes(b.begin() + 1, b.end()); }

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count towards the previous year, so the year starts in March and a leap
  // day comes last. For 2000-03-01, era is 5 and yoe, doy and doe are 0, giving 5 * 146097 -
  // 719468 = 11017.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted by 399 to round down: January
  // of year 0 becomes y = -1, which gives era -1 and yoe 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // The month term gives the days before a month counted from March: April is 1, and (153 + 2) / 5
  // = 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

unsigned daysInMonth(std::int64_t y, unsigned m) {
  static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The month must be 1 to 12, since it indexes the table. By the century rule 2000 is a leap year
  // and 1900 is not.
  return m == 2 && leap ? 29 : days[m - 1];
}

// Drops the explicit [0] version element that version-2 and -3 certificates carry.
std::vector<DER::Node> tbsElements(std::span<const std::uint8_t> tbsBody) {
  auto t = DER::children(tbsBody);
  // With the version gone, positions are the same for all versions: serial number 0, signature
  // algorithm 1, issuer 2, validity 3, subject 4, public key 5. Callers index up to 5 without
  // checking again, hence the minimum of six.
  if (!t.empty() && t[0].tag == 0xA0) t.erase(t.begin());
  if (t.size() < 6) throw DER::Failure("tbsCertificate");
  return t;
}

}  // namespace

X509Lite::X509Lite(std::span<const std::uint8_t> input) : der(input.begin(), input.end()) {
  const auto cert = DER::read(input, 0);
  const auto c = DER::children(cert.body);
  // The three elements are the signed part, the algorithm identifier and the signature, which must
  // be a BIT STRING (tag 0x03).
  if (c.size() != 3 || c[2].tag != 0x03) throw DER::Failure("certificate");
  tbs = c[0].raw;
  signature = droppingFirst(c[2].body);

  const auto t = tbsElements(c[0].body);
  issuer = t[2].raw;
  const auto v = DER::children(t[3].body);
  if (v.size() != 2) throw DER::Failure("validity");
  notBefore = time(v[0]);
  notAfter = time(v[1]);
  subject = t[4].raw;

  const auto k = DER::children(t[5].body);
  if (k.size() != 2 || k[1].tag != 0x03) throw DER::Failure("public key");
  publicKey = P256PublicKey::fromX963(droppingFirst(k[1].body));

  commonName = commonNameOf(t[4].body);
  // Six elements are certain here, so the tail can be empty but not out of range. An empty tail
  // means no extensions and therefore no CA.
  isCA = basicConstraintsCA(std::span(t).subspan(6));
}

platform::Date X509Lite::time(const DER::Node& node) {
  // Bytes outside ASCII are refused first, because the later failures quote the text in their
  // message.
  for (const auto b : node.body) {
    if (b >= 0x80) throw DER::Failure("time");
  }
  const std::string text(node.body.begin(), node.body.end());
  // UTCTime (tag 0x17) must have 13 characters, YYMMDDHHMMSSZ. Other tags are read with a
  // four-digit year and 15 characters. Fractions and zone offsets fail the length or digit tests.
  const bool utc = node.tag == 0x17;
  const std::size_t yearDigits = utc ? 2 : 4;
  const auto bad = [&] { return DER::Failure("time " + text); };
  if (text.size() != yearDigits + 11 || text.back() != 'Z') throw bad();
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') throw bad();
  }
  const auto number = [&](std::size_t at, std::size_t digits) {
    int v = 0;
    for (std::size_t i = 0; i < digits; ++i) v = v * 10 + (text[at + i] - '0');
    return v;
  };
  std::int64_t year = number(0, yearDigits);
  // Year 49 becomes 2049 and year 50 becomes 1950.
  if (utc) year += year < 50 ? 2000 : 1900;  // RFC 5280's window for two-digit years
  const auto p = yearDigits;
  const int month = number(p, 2), day = number(p + 2, 2), hour = number(p + 4, 2), minute = number(p + 6, 2),
            second = number(p + 8, 2);
  // The month range is tested before daysInMonth uses the month as an index; short-circuiting
  // keeps that order. A leap second, 60, is refused.
  if (month < 1 || month > 12 || day < 1 ||
      static_cast<unsigned>(day) > daysInMonth(year, static_cast<unsigned>(month)) || hour > 23 ||
      minute > 59 || second > 59)
    throw bad();
  const auto days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  const double unix = static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second);
  return platform::Date::fromUnix(unix);
}

std::string X509Lite::commonNameOf(std::span<const std::uint8_t> nameBody) {
  std::vector<DER::Node> rdns;
  try {
    rdns = DER::children(nameBody);
  } catch (const DER::Failure&) {
    return {};
  }
  // A Name is a sequence of RDN sets, and each set holds attributes made of an OID and a value. An
  // unreadable set or attribute is skipped, and the search goes on with the next.
  for (const auto& rdn : rdns) {
    std::vector<DER::Node> attributes;
    try {
      attributes = DER::children(rdn.body);
    } catch (const DER::Failure&) {
      continue;
    }
    for (const auto& attribute : attributes) {
      std::vector<DER::Node> fields;
      try {
        fields = DER::children(attribute.body);
      } catch (const DER::Failure&) {
        continue;
      }
      if (fields.size() == 2 && equalBytes(fields[0].raw, kCommonNameOID)) {
        const auto& value = fields[1].body;
        // The first common name settles the result: if it is not valid UTF-8 the name is empty,
        // even when another follows.
        return isValidUTF8(value) ? std::string(value.begin(), value.end()) : std::string();
      }
    }
  }
  return {};
}

// Extensions ([3]) -> SEQUENCE OF Extension { extnID, critical BOOLEAN DEFAULT FALSE, extnValue OCTET
// STRING }; basicConstraints' value is SEQUENCE { cA BOOLEAN DEFAULT FALSE, pathLen INTEGER OPTIONAL }.
// Anything unreadable counts as "not a CA": the certificate then simply cannot issue others.
bool X509Lite::basicConstraintsCA(std::span<const DER::Node> tbsTail) {
  try {
    for (const auto& element : tbsTail) {
      // Optional unique identifiers may stand before the extensions, so the tail is searched by
      // tag.
      if (element.tag != 0xA3) continue;
      const auto outer = DER::children(element.body);
      if (outer.size() != 1 || outer[0].tag != 0x30) return false;
      for (const auto& extension : DER::children(outer[0].body)) {
        const auto fields = DER::children(extension.body);
        // An extension has two fields, or three when the critical flag is written out, so the
        // value is taken from the back.
        if (fields.size() < 2 || !equalBytes(fields[0].raw, kBasicConstraintsOID)) continue;
        const auto& value = fields.back();
        if (value.tag != 0x04) return false;
        const auto constraints = DER::children(value.body);
        if (constraints.size() != 1 || constraints[0].tag != 0x30) return false;
        const auto members = DER::children(constraints[0].body);
        // DER encodes TRUE as the single byte FF, and other values do not count. A missing cA
        // leaves the sequence empty or starting with the path length INTEGER, and both give false.
        return !members.empty() && members[0].tag == 0x01 && members[0].body.size() == 1 &&
               members[0].body[0] == 0xFF;
      }
    }
  } catch (const DER::Failure&) {}
  return false;
}

bool X509Lite::isSigned(const X509Lite& candidate) const {
  // The signature and signed bytes are this certificate's, the key is the candidate's. The name
  // comparison comes first and spares the signature check for unrelated certificates.
  if (issuer != candidate.subject) return false;
  return candidate.publicKey.verifyDER(signature, tbs);
}

std::vector<platform::Bytes> X509Lite::pemCertificates(std::span<const std::uint8_t> pem) {
  static constexpr std::string_view begin = "-----BEGIN CERTIFICATE-----";
  static constexpr std::string_view end = "-----END CERTIFICATE-----";
  const std::string_view text(reinterpret_cast<const char*>(pem.data()), pem.size());
  std::vector<platform::Bytes> out;
  auto at = text.find(begin);
  while (at != std::string_view::npos) {
    const auto start = at + begin.size();
    const auto next = text.find(begin, start);
    // A block reaches at most to the next begin marker, so one that lacks its end marker is
    // dropped without swallowing the certificate after it.
    const auto part =
        text.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
    if (const auto stop = part.find(end); stop != std::string_view::npos) {
      if (auto bytes = platform::base64DecodeIgnoringWhiteSpace(part.substr(0, stop)))
        out.push_back(std::move(*bytes));
    }
    at = next;
  }
  return out;
}

platform::Bytes X509Lite::spki(std::span<const std::uint8_t> der) {
  const auto cert = DER::read(der, 0);
  const auto c = DER::children(cert.body);
  if (c.empty()) throw DER::Failure("certificate");
  // The key element is returned whole and not decoded, so keys on other curves or of other types
  // work here although the constructor would refuse them.
  return tbsElements(c[0].body)[5].raw;
}

bool X509Lite::chainIsLinked(std::span<const X509Lite> chain) {
  // Writing i + 1 < size() avoids the wrap of size() - 1 on an empty chain. Chains of zero or one
  // certificate have no link to check and count as linked.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    if (!chain[i + 1].isCA || !chain[i].isSigned(chain[i + 1])) return false;
  }
  return true;
}

bool X509Lite::chainIsAnchored(std::span<const X509Lite> chain, std::span<const std::uint8_t> anchorDer) {
  if (chain.empty()) return false;
  const auto& root = chain.back();
  // The byte comparison ties the root to the caller's anchor. The links below the root are left to
  // chainIsLinked.
  return equalBytes(root.der, anchorDer) && root.isCA && root.isSigned(root);
}

bool X509Lite::chainIsInDate(std::span<const X509Lite> chain, platform::Date time) {
  // An empty chain passes, as all_of is true on an empty range; chainIsAnchored is the check that
  // refuses it.
  return std::all_of(chain.begin(), chain.end(),
                     [&](const X509Lite& c) { return c.notBefore <= time && time <= c.notAfter; });
}

}  // namespace brisel::cloud
