/*
 * Tests certificate parsing, signature links, chain rules and PEM splitting, first on the
 * published Intel root and a real PCK chain, then on certificates generated for each case.
 * Generated ones come from an options struct and a key, with an optional issuer, and malformed
 * ones are built by taking a good certificate apart and joining its DER pieces again. Parse
 * results are reduced to short strings, so tables can name the part that failed. Linking,
 * anchoring and dates are separate rules, and the tests show that one can hold while another
 * fails.
 */
#include "cloud/attestation/IntelRoot.h"
#include "cloud/attestation/TDXQuote.h"
#include "cloud/attestation/X509Lite.h"
#include "cloud/support/Fixture.h"

#include "platform/AtomicFile.h"
#include "support/TempHome.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace brisel::cloud {
namespace {

using platform::Bytes;
using platform::Date;
using test::CertOptions;
using test::concat;
using test::makeCertificate;
using test::TestKey;
using test::tlv;

Bytes fileBytes(const std::string& name) { return test::fixture(name); }

// Maps a parse to one string: "parsed", the DER failure's reason, or "key rejected" when the
// structure is readable but the public key is not accepted.
std::string reasonOf(const Bytes& der) {
  try {
    X509Lite cert(der);
    return "parsed";
  } catch (const DER::Failure& f) {
    return f.reason();
  } catch (const P256Error&) {
    return "key rejected";
  }
}

TEST(IntelRoot, IsThePublishedCertificate) {
  const auto& der = IntelRoot::der();
  // Stops the test on a mismatch, since the later checks say little about a different certificate.
  ASSERT_EQ(der.size(), 659u);
  EXPECT_EQ(platform::hexEncode(platform::sha256(der)),
            "44a0196b2b99f889b8e149e95b807a350e7424964399e885a7cbb8ccfab674d3");
  const auto pem = X509Lite::pemCertificates(fileBytes("intel-sgx-root-ca.pem"));
  ASSERT_EQ(pem.size(), 1u);
  // Ties the root built into the code to the PEM fixture byte for byte.
  EXPECT_EQ(pem[0], der);

  const X509Lite root(der);
  EXPECT_EQ(root.commonName, "Intel SGX Root CA");
  EXPECT_EQ(root.notBefore, Date::fromUnix(1526899510));  // 2018-05-21 10:45:10 UTC
  EXPECT_EQ(root.notAfter, Date::fromUnix(2524607999));   // 2049-12-31 23:59:59 UTC
  EXPECT_EQ(root.issuer, root.subject);
  EXPECT_TRUE(root.isCA);
  // Equal names do not prove a self-signed certificate; the signature must also verify under the
  // certificate's own key.
  EXPECT_TRUE(root.isSigned(root));
  // The key's standard SPKI fingerprint, as `openssl pkey -pubin -outform der | sha256sum` gives it.
  EXPECT_EQ(platform::hexEncode(platform::sha256(X509Lite::spki(der))),
            "a0af031289f5d5d4132f9186068a7fc13628633ba235777472e29b6b6c67a49e");
}

TEST(X509Lite, ReadsTheRealPCKChain) {
  const TDXQuote quote(fileBytes("tdx-quote-v4.dat"));
  const auto ders = X509Lite::pemCertificates(quote.pckChainPEM());
  // Must stop the test here, because the lines below index three certificates.
  ASSERT_EQ(ders.size(), 3u);
  // Constructs an X509Lite from each DER block, so a certificate that does not parse throws and
  // fails the test.
  std::vector<X509Lite> chain(ders.begin(), ders.end());
  EXPECT_EQ(chain[0].commonName, "Intel SGX PCK Certificate");
  EXPECT_EQ(chain[1].commonName, "Intel SGX PCK Platform CA");
  EXPECT_FALSE(chain[0].isCA);
  EXPECT_TRUE(chain[1].isCA);
  EXPECT_EQ(chain[0].notBefore, Date::fromUnix(1663680031));  // 2022-09-20 13:20:31 UTC
  EXPECT_EQ(chain[0].notAfter, Date::fromUnix(1884604831));   // 2029-09-20 13:20:31 UTC
  EXPECT_EQ(platform::hexEncode(platform::sha256(X509Lite::spki(ders[0]))),
            "c9485386ab966732cb87f305ce3a12b644f06a4aa18792ea68a475ef4b6df562");
  EXPECT_TRUE(chain[0].isSigned(chain[1]));
  EXPECT_TRUE(chain[1].isSigned(chain[2]));
  EXPECT_FALSE(chain[0].isSigned(chain[2]));  // names the platform CA, not the root
  // The platform CA is issued by the root, so it is not its own issuer, unlike the root in the
  // test above.
  EXPECT_FALSE(chain[1].isSigned(chain[1]));
  // Linking looks at neighbours in the chain and anchoring at its end; a chain needs both to lead
  // to the Intel root.
  EXPECT_TRUE(X509Lite::chainIsLinked(chain));
  EXPECT_TRUE(X509Lite::chainIsAnchored(chain, IntelRoot::der()));
}

TEST(X509Lite, TimesFollowTheirEncoding) {
  struct Case {
    std::uint8_t tag;
    std::string text;
    std::optional<double> unix;  // none: fails with "time <text>"
  };
  // Tag 0x17 is UTCTime with a two-digit year and 0x18 is GeneralizedTime with four digits. Both
  // must end in Z and have seconds. Fractions, offsets, a digit count that does not fit the tag,
  // month 13, 30 February and hour 24 are refused, while 29 February is taken in the leap year
  // 2024.
  const Case cases[] = {
      {0x17, "250101000000Z", 1735689600},
      {0x17, "491231235959Z", 2524607999},  // two-digit years below 50 are 20xx
      {0x17, "500101000000Z", -631152000},  // and from 50 on, 19xx
      {0x18, "20491231235959Z", 2524607999},
      {0x18, "20240229120000Z", 1709208000},
      {0x18, "20250101000000.5Z", std::nullopt},
      {0x17, "250101000000+0000", std::nullopt},
      {0x18, "20250101000000", std::nullopt},
      {0x17, "20250101000000Z", std::nullopt},  // four-digit year in a UTCTime
      {0x18, "250101000000Z", std::nullopt},
      {0x18, "20251301000000Z", std::nullopt},
      {0x18, "20250230000000Z", std::nullopt},
      {0x18, "20250101240000Z", std::nullopt},
  };
  // One key serves all the cases, since just the dates differ.
  const auto key = TestKey::p256();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CertOptions o;
    o.notBeforeTag = c.tag;
    o.notBefore = c.text;
    const auto cert = makeCertificate(o, key);
    if (c.unix) {
      EXPECT_EQ(X509Lite(cert.der).notBefore, Date::fromUnix(*c.unix));
    } else {
      // The reason repeats the text as it was encoded, so the message shows which date was bad.
      EXPECT_EQ(reasonOf(cert.der), "time " + c.text);
    }
  }
  CertOptions nonAscii;
  // Eleven digits and a two-byte character make 13 bytes, the same length as a good UTCTime, so a
  // length check alone would not catch it. The reason leaves the text out when it is not ASCII.
  nonAscii.notAfter = "35010100000\xC3\x9A";
  EXPECT_EQ(reasonOf(makeCertificate(nonAscii, key).der), "time");
}

TEST(X509Lite, CommonNameIsTheFirstCNInNameOrder) {
  const auto key = TestKey::p256();
  const auto cn = [](std::string_view value, std::uint8_t tag = 0x0C) {
    return tlv(0x31, tlv(0x30, concat({tlv(0x06, {0x55, 0x04, 0x03}), tlv(tag, test::text(value))})));
  };
  const auto org =
      tlv(0x31, tlv(0x30, concat({tlv(0x06, {0x55, 0x04, 0x0A}), tlv(0x0C, test::text("Org"))})));
  // A name without a usable common name gives an empty string and does not fail the parse. With
  // two of them the first wins.
  const std::pair<Bytes, std::string> cases[] = {
      {tlv(0x30, org), ""},
      {tlv(0x30, concat({org, cn("first"), cn("second")})), "first"},
      {tlv(0x30, cn("printable", 0x13)), "printable"},
      {tlv(0x30, cn("caf\xC3\xA9")), "caf\xC3\xA9"},
      {tlv(0x30, cn("bad \xC3")), ""},                                       // not UTF-8
      {tlv(0x30, tlv(0x31, tlv(0x30, tlv(0x06, {0x55, 0x04, 0x03})))), ""},  // CN without a value
  };
  for (const auto& [name, expected] : cases) {
    CertOptions o;
    // Replaces the whole encoded subject, so commonName in the options plays no part here.
    o.subjectName = name;
    EXPECT_EQ(X509Lite(makeCertificate(o, key).der).commonName, expected);
  }
}

TEST(X509Lite, VersionsExtensionsAndTrailingBytes) {
  const auto key = TestKey::p256();
  CertOptions v1;
  v1.version3 = false;
  v1.commonName = "Old";
  const X509Lite old(makeCertificate(v1, key).der);
  EXPECT_EQ(old.commonName, "Old");
  // A certificate without version 3 extensions carries no basic constraints and so does not count
  // as a CA.
  EXPECT_FALSE(old.isCA);

  CertOptions v3;
  v3.basicConstraintsCA = true;
  // Puts a second extension beside the basic constraints, so the CA flag has to be found among
  // several.
  v3.ipAddresses = {"127.0.0.1"};
  auto der = makeCertificate(v3, key).der;
  EXPECT_TRUE(X509Lite(der).isCA);
  const auto spki = X509Lite::spki(der);
  EXPECT_EQ(spki, key.spki());  // OpenSSL's own encoding of the key
  // Bytes after the outer SEQUENCE are kept in der, but they lie outside the signed part and the
  // key, so the signature and the SPKI come out the same.
  der.insert(der.end(), {0x00, 0x01, 0x02});
  const X509Lite padded(der);
  EXPECT_EQ(padded.der, der);
  EXPECT_TRUE(padded.isSigned(padded));
  EXPECT_EQ(X509Lite::spki(der), spki);
}

TEST(X509Lite, KeysOtherThanP256AreRejectedButTheirSPKIIsRead) {
  const auto ca = makeCertificate({.commonName = "CA"}, TestKey::p256());
  for (const auto& key : {TestKey::rsa2048(), TestKey::ed25519()}) {
    // Signed by a P-256 CA, so the leaf's own RSA or Ed25519 key is the one thing that can be
    // rejected.
    const auto leaf = makeCertificate({.commonName = "Leaf"}, key, &ca);
    EXPECT_EQ(reasonOf(leaf.der), "key rejected");
    // Reading the SPKI copies out the encoded key without using it, so it works for key types that
    // the constructor refuses.
    EXPECT_EQ(X509Lite::spki(leaf.der), key.spki());
  }
}

TEST(X509Lite, StructuralFailuresNameTheirPart) {
  const auto key = TestKey::p256();
  const auto good = makeCertificate({}, key).der;
  // The three parts of a certificate: index 0 is the signed body, 1 the signature algorithm and 2
  // the signature.
  const auto top = DER::children(DER::read(good, 0).body);
  const auto tbs = DER::children(top[0].body);  // version, serial, alg, issuer, validity, subject, spki, ext?
  // Wraps changed parts into a certificate with the old signature. That signature no longer fits,
  // which does not matter here because parsing does not verify it.
  const auto rebuildTBS = [&](std::vector<Bytes> parts) {
    Bytes body;
    for (const auto& p : parts) body.insert(body.end(), p.begin(), p.end());
    return tlv(0x30, concat({tlv(0x30, body), top[1].raw, top[2].raw}));
  };
  std::vector<Bytes> raw;
  for (const auto& n : tbs) raw.push_back(n.raw);

  auto noSubject = raw;
  // Leaves version, serial, algorithm, issuer and validity, so the body ends before the subject.
  noSubject.erase(noSubject.begin() + 5, noSubject.end());
  auto threeDates = raw;
  // Repeats notBefore, giving three well-formed dates where exactly two are allowed.
  threeDates[4] = tlv(0x30, concat({DER::children(tbs[4].body)[0].raw, DER::children(tbs[4].body)[0].raw,
                                    DER::children(tbs[4].body)[1].raw}));
  auto keyWithoutBits = raw;
  // Tag 0x04 is an OCTET STRING, where the key must be a BIT STRING, tag 0x03.
  keyWithoutBits[6] = tlv(0x30, concat({DER::children(tbs[6].body)[0].raw, tlv(0x04, {0x00, 0x04})}));
  auto compressedKey = raw;
  // A proper BIT STRING with no unused bits whose point starts with 0x02, the mark of a compressed
  // point. The structure passes and the key itself is refused.
  compressedKey[6] = tlv(0x30, concat({DER::children(tbs[6].body)[0].raw, tlv(0x03, {0x00, 0x02, 0x01})}));

  // The first three have too few parts, a signature of the wrong type and one part too many. The
  // bytes 30 05 02 promise five bytes of content and bring one.
  const std::pair<Bytes, std::string> cases[] = {
      {tlv(0x30, concat({top[0].raw, top[1].raw})), "certificate"},
      {tlv(0x30, concat({top[0].raw, top[1].raw, tlv(0x04, {0x00})})), "certificate"},
      {tlv(0x30, concat({top[0].raw, top[1].raw, top[2].raw, top[2].raw})), "certificate"},
      {rebuildTBS(noSubject), "tbsCertificate"},
      {rebuildTBS(threeDates), "validity"},
      {rebuildTBS(keyWithoutBits), "public key"},
      {rebuildTBS(compressedKey), "key rejected"},
      {Bytes{0x30, 0x05, 0x02}, "element runs past the end"},
      {Bytes{}, "short element"},
  };
  for (const auto& [der, reason] : cases) EXPECT_EQ(reasonOf(der), reason);

  // The SPKI reader walks the certificate on its own, so it needs its own failure cases. In 30 81
  // the second byte says that one length byte follows, and none does.
  for (const auto& [der, reason] : {std::pair<Bytes, std::string>{{0x30, 0x00}, "certificate"},
                                    {rebuildTBS(noSubject), "tbsCertificate"},
                                    {{0x30, 0x81}, "bad length"}}) {
    try {
      X509Lite::spki(der);
      // Reached only if nothing was thrown, which would otherwise pass unnoticed.
      ADD_FAILURE() << reason;
    } catch (const DER::Failure& f) {
      EXPECT_EQ(f.reason(), reason);
    }
  }
}

TEST(X509Lite, SignedMeansSameNameBytesAndAValidSignature) {
  const auto rootKey = TestKey::p256();
  const auto root = makeCertificate({.commonName = "Root", .basicConstraintsCA = true}, rootKey);
  const auto leaf = makeCertificate({.commonName = "Leaf"}, TestKey::p256(), &root);
  EXPECT_TRUE(X509Lite(leaf.der).isSigned(X509Lite(root.der)));

  // The same issuer key under a name that differs only in its string type.
  auto printableRoot =
      makeCertificate({.commonName = "Root", .nameStringTag = 0x13, .basicConstraintsCA = true}, rootKey);
  const auto leafOfPrintable = makeCertificate({.commonName = "Leaf"}, TestKey::p256(), &printableRoot);
  // The key is the same, so the signature itself would verify. The link fails because issuer and
  // subject are compared as encoded bytes, and the tags 0x0C and 0x13 differ.
  EXPECT_FALSE(X509Lite(leafOfPrintable.der).isSigned(X509Lite(root.der)));
  EXPECT_TRUE(X509Lite(leafOfPrintable.der).isSigned(X509Lite(printableRoot.der)));

  // Same name, other key.
  const auto impostor = makeCertificate({.commonName = "Root", .basicConstraintsCA = true}, TestKey::p256());
  // The reverse of the case above: the names match and the signature does not.
  EXPECT_FALSE(X509Lite(leaf.der).isSigned(X509Lite(impostor.der)));

  // A changed letter in the signed bytes (the subject's "Leaf" becomes "Loaf").
  auto tampered = leaf.der;
  const auto at = std::search(tampered.begin(), tampered.end(), std::begin("Leaf"), std::end("Leaf") - 1);
  ASSERT_NE(at, tampered.end());
  // Swaps one letter for another, so the DER lengths still hold and the certificate parses; only
  // its signature can reveal the change. The issuer is named "Root", so the first match is the
  // subject.
  at[1] = 'o';
  EXPECT_EQ(X509Lite(tampered).commonName, "Loaf");
  EXPECT_FALSE(X509Lite(tampered).isSigned(X509Lite(root.der)));
}

TEST(X509Lite, ChainRulesRequireCAIssuersAndTheAnchor) {
  const auto rootKey = TestKey::p256();
  const auto root = makeCertificate({.commonName = "Root", .basicConstraintsCA = true}, rootKey);
  struct Case {
    const char* name;
    // An empty value leaves the basic constraints out altogether, which is not the same input as
    // an explicit false but must have the same effect.
    std::optional<bool> intermediateCA;
    bool linked;
  };
  const Case cases[] = {
      {"CA intermediate", true, true},
      {"intermediate says cA false", false, false},
      {"intermediate without basic constraints", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto mid = makeCertificate({.commonName = "Mid", .basicConstraintsCA = c.intermediateCA},
                                     TestKey::p256(), &root);
    const auto leaf = makeCertificate({.commonName = "Leaf"}, TestKey::p256(), &mid);
    const std::vector<X509Lite> chain{X509Lite(leaf.der), X509Lite(mid.der), X509Lite(root.der)};
    EXPECT_TRUE(chain[0].isSigned(chain[1]));  // the signature alone is fine in every case
    EXPECT_EQ(X509Lite::chainIsLinked(chain), c.linked);
    // Holds even where linking failed, because anchoring does not judge the intermediate. A caller
    // that checked this alone would accept a non-CA issuer.
    EXPECT_TRUE(X509Lite::chainIsAnchored(chain, root.der));
    EXPECT_FALSE(X509Lite::chainIsAnchored(chain, IntelRoot::der()));
  }
  // A self-signed anchor must itself be a CA.
  const auto plainRoot = makeCertificate({.commonName = "Root"}, rootKey);
  const std::vector<X509Lite> lone{X509Lite(plainRoot.der)};
  // The certificate equals the anchor byte for byte and is still refused for lacking the CA flag.
  EXPECT_FALSE(X509Lite::chainIsAnchored(lone, plainRoot.der));
  // An empty chain has no last certificate to compare and must give false.
  EXPECT_FALSE(X509Lite::chainIsAnchored({}, plainRoot.der));
}

TEST(X509Lite, InDateIncludesBothEnds) {
  const auto cert =
      makeCertificate({.notBefore = "250101000000Z", .notAfter = "260101000000Z"}, TestKey::p256());
  const std::vector<X509Lite> chain{X509Lite(cert.der)};
  // The bounds are 2025-01-01 and 2026-01-01 UTC. Both exact seconds count as in date, and one
  // second outside either does not.
  const std::pair<double, bool> cases[] = {{1735689600 - 1, false},
                                           {1735689600, true},
                                           {1751328000, true},
                                           {1767225600, true},
                                           {1767225600 + 1, false}};
  for (const auto& [unix, expected] : cases)
    EXPECT_EQ(X509Lite::chainIsInDate(chain, Date::fromUnix(unix)), expected) << unix;
}

TEST(X509Lite, PEMBlocksAreSplitAndBadOnesSkipped) {
  const auto a = makeCertificate({.commonName = "A"}, TestKey::p256());
  const auto b = makeCertificate({.commonName = "B"}, TestKey::p256());
  auto corrupted = b.pem();
  // The BEGIN line with its newline takes 28 characters, so index 40 falls in the first base64
  // line, where '*' is not a valid character.
  corrupted[40] = '*';
  auto crlf = a.pem();
  // After the insert the newline has moved to at + 1, so the search resumes at at + 2. Starting
  // one earlier would find the same newline again and never end.
  for (std::size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2))
    crlf.insert(at, "\r");
  // Takes the first 64-character base64 line after the 28-character header and adds no END marker.
  const std::string noEnd = "-----BEGIN CERTIFICATE-----\n" + a.pem().substr(28, 64) + "\n";
  struct Case {
    const char* name;
    std::string text;
    std::vector<Bytes> expected;
  };
  // A bad block costs only itself: the good ones around it are still returned, in order. An
  // unfinished block must not swallow the BEGIN marker of the next one.
  const Case cases[] = {
      {"empty", "", {}},
      {"two good blocks after a preamble", "subject=A\n" + a.pem() + b.pem(), {a.der, b.der}},
      {"corrupted base64 line", a.pem() + corrupted, {a.der}},
      {"CRLF line ends", crlf, {a.der}},
      {"block without end marker", noEnd + b.pem(), {b.der}},
      {"trailing block without end marker", b.pem() + noEnd, {b.der}},
      {"no blocks", "hello", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(X509Lite::pemCertificates(test::text(c.text)), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace brisel::cloud
