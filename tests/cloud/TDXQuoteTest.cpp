/*
 * Tests the TDX quote parser and its chain verification against one recorded production quote. The
 * cases take that quote's bytes, alter, cut or extend them at known offsets, and compare the parse
 * error or the verification flags with what is expected. The helpers turn a parse attempt into
 * text and swap in rebuilt certificate chains. The recorded bytes are shared by the tests, so
 * changes are made on copies. Verification is given fixed times, so results do not depend on the
 * day the tests run.
 */
#include "platform/Hex.h"
#include "cloud/attestation/TDXQuote.h"
#include "cloud/attestation/X509Lite.h"
#include "cloud/support/Fixture.h"

#include "platform/AtomicFile.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace brisel::cloud {
namespace {

using platform::Bytes;
using platform::Date;

// The fixture: a real TDX v4 quote from a production host, QE auth data of 32 bytes and a PCK chain
// of 3677 bytes (PCK certificate, PCK Platform CA, Intel SGX Root CA), then 39 bytes of padding.
constexpr std::size_t kAuth = 32, kChainAt = 1226 + kAuth, kChainSize = 3677;
// Lies between the two bounds below, so a case that fails at this time fails for a reason other
// than the PCK certificate's dates.
const Date kCheckTime = Date::fromUnix(1797465600);     // 2026-12-17
const Date kPCKNotBefore = Date::fromUnix(1663680031);  // 2022-09-20 13:20:31 UTC
const Date kPCKNotAfter = Date::fromUnix(1884604831);   // 2029-09-20 13:20:31 UTC

// Loads the fixture on first use and hands out the same object from then on. The reference is
// const, so a case that changes bytes has to copy first, as flip does.
const Bytes& realQuote() {
  static const Bytes bytes = test::fixture("tdx-quote-v4.dat");
  return bytes;
}

// Returns "parsed" or the failure's reason, so a table can hold both outcomes as text. Another
// exception type is not caught here and fails the calling test.
std::string failureOf(const Bytes& bytes) {
  try {
    TDXQuote q(bytes);
    return "parsed";
  } catch (const TDXQuote::Failure& f) {
    // Runs at each failure in the tables below, which holds what() to the fixed prefix plus the
    // reason.
    EXPECT_EQ(std::string(f.what()), "Malformed quote: " + f.reason());
    return f.reason();
  }
}

// The real quote with its PCK chain replaced (the size field follows).
Bytes withChain(const std::string& pem) {
  // Keeps bytes 0 to 1257 and drops the old chain with its padding. The signed part and the QE
  // data stay as they were, so only results that depend on the certificates can change.
  Bytes q(realQuote().begin(), realQuote().begin() + kChainAt);
  const auto n = static_cast<std::uint32_t>(pem.size());
  // The size sits right before the chain, at 1254 to 1257, lowest byte first: the real 3677 is
  // 0x0E5D and is stored as 5D 0E 00 00.
  for (int i = 0; i < 4; ++i) q[kChainAt - 4 + i] = static_cast<std::uint8_t>(n >> (8 * i));
  q.insert(q.end(), pem.begin(), pem.end());
  return q;
}

std::vector<Bytes> realChain() {
  const TDXQuote q(realQuote());
  return X509Lite::pemCertificates(q.pckChainPEM());
}

// Joins the blocks in the order given. A good chain has the leaf first and the root last, and some
// cases break exactly that order.
std::string pemOf(std::initializer_list<Bytes> ders) {
  std::string out;
  for (const auto& d : ders) out += test::TestCertificate{d, {}, {}}.pem();
  return out;
}

TEST(TDXQuote, ParsesTheRealQuote) {
  const TDXQuote q(realQuote());
  EXPECT_EQ(q.version(), 4);
  EXPECT_EQ(q.teeType(), 0x81u);
  EXPECT_TRUE(q.isTDXv4());
  EXPECT_FALSE(q.debug());
  // These are the eight bytes at 168. The lowest bit of the first one is the debug bit; it is
  // clear here, in agreement with debug() above.
  EXPECT_EQ(platform::hexEncode(q.tdAttributes()), "0000004000000000");
  EXPECT_EQ(
      platform::hexEncode(q.mrTD()),
      "6363b8043668a3ad953278e10389574d326c6749fb78aa810ecd9336923db86f22fc00b8dcd404bc10d5e119d7215cbb");
  EXPECT_EQ(platform::hexEncode(q.reportData()),
            "6c62dec1b8191749a31dab490be532a35944dea47caef1f980863993d9899545eb7406a38d1eed313b987a467dacead6"
            "f0c87a6d766c"
            "66f6f29f8acb281f1113");
  EXPECT_EQ(platform::hexEncode(q.mrConfigID()), std::string(96, '0'));
  // Register i takes 48 bytes from 376 + 48 * i, so the last one covers 520 to 567.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(q.rtmr()[i], Bytes(realQuote().begin() + 376 + 48 * i, realQuote().begin() + 424 + 48 * i));
  }
  EXPECT_EQ(q.quoteSignature().size(), 64u);
  EXPECT_EQ(q.attestationKey().size(), 64u);
  EXPECT_EQ(q.qeReport().size(), 384u);
  EXPECT_EQ(q.qeReportSignature().size(), 64u);
  EXPECT_EQ(q.qeAuthData().size(), kAuth);
  EXPECT_EQ(q.pckChainPEM().size(), kChainSize);
  // The whole input is kept, including the padding that no parsed field covers.
  EXPECT_EQ(q.raw(), realQuote());
}

TEST(TDXQuote, RealQuoteVerifiesToTheIntelRoot) {
  const auto r = TDXQuote(realQuote()).verifyChain(kCheckTime);
  EXPECT_TRUE(r.quoteSigned);
  EXPECT_TRUE(r.keyBoundToQE);
  EXPECT_TRUE(r.qeSignedByPCK);
  EXPECT_TRUE(r.chainToIntelRoot);
  EXPECT_TRUE(r.certificatesInDate);
  EXPECT_FALSE(r.debugTD);
  EXPECT_EQ(r.pckName, "Intel SGX PCK Certificate");
  // A failed check shows in its flag alone; error is for input that stops verification early, as
  // the mutation table shows.
  EXPECT_EQ(r.error, std::nullopt);
  EXPECT_TRUE(r.allPassed());
}

// One change to the real quote (or the check time) and the flags it must flip.
TEST(TDXQuote, EachSingleMutationFlipsExactlyItsCheck) {
  // The defaults describe the unchanged quote, so a case names just the fields its change affects.
  struct Expect {
    bool quoteSigned = true, keyBoundToQE = true, qeSignedByPCK = true, chainToIntelRoot = true,
         certificatesInDate = true, debugTD = false;
    std::optional<std::string> error{};
    std::string pckName = "Intel SGX PCK Certificate";
  };
  struct Case {
    const char* name;
    // Called when the case runs. Some of the lambdas hold the certificates above by reference, so
    // the table must not outlive this test body.
    std::function<Bytes()> quote;
    Date time;
    Expect expect;
  };
  // Gives back a function that XORs one byte in a fresh copy. The default mask toggles the lowest
  // bit, so 0x00 becomes 0x01; mask 0 changes nothing and serves the cases that vary only the
  // time.
  const auto flip = [](std::size_t at, std::uint8_t mask = 0x01) {
    return [=] {
      auto q = realQuote();
      q[at] ^= mask;
      return q;
    };
  };
  const auto chain = realChain();
  auto leafBadSignature = chain[0];
  leafBadSignature[leafBadSignature.size() - 3] ^= 0x01;  // inside s of the leaf's signature
  // Carries the real root's common name but its own key, so comparing names would not tell the two
  // apart.
  const auto otherRoot = test::makeCertificate(
      {.commonName = "Intel SGX Root CA", .basicConstraintsCA = true}, test::TestKey::p256());
  auto truncatedLeaf = chain[0];
  // The outer DER length still counts the ten missing bytes, so the parser meets an element longer
  // than its input.
  truncatedLeaf.resize(truncatedLeaf.size() - 10);

  // Bytes 0 to 631 are what the attestation key signs, 636 to 699 hold that signature, 700 to 763
  // the key, 770 to 1153 the QE report and 1154 to 1217 its signature. The QE report data starts
  // at 770 + 320 = 1090, and its first 32 bytes hold the hash of key and auth data. A change at
  // 1090 therefore breaks the binding and the PCK signature, one at 1122 the PCK signature alone.
  // A key off the curve stops verification with the remaining flags still false.
  const Case cases[] = {
      {"unchanged", flip(0, 0), kCheckTime, {}},
      {"header byte", flip(10), kCheckTime, {.quoteSigned = false}},
      {"report data byte", flip(600), kCheckTime, {.quoteSigned = false}},
      {"RTMR3 byte", flip(520), kCheckTime, {.quoteSigned = false}},
      {"quote signature r", flip(636), kCheckTime, {.quoteSigned = false}},
      {"quote signature s", flip(699), kCheckTime, {.quoteSigned = false}},
      {"debug attribute", flip(168), kCheckTime, {.quoteSigned = false, .debugTD = true}},
      {"attestation key off the curve",
       flip(763),
       kCheckTime,
       {false, false, false, false, false, false, "invalid P-256 public key", ""}},
      {"QE auth data byte (the binding)", flip(1220), kCheckTime, {.keyBoundToQE = false}},
      {"QE report data, bound half",
       flip(770 + 320),
       kCheckTime,
       {.keyBoundToQE = false, .qeSignedByPCK = false}},
      {"QE report data, second half", flip(770 + 352), kCheckTime, {.qeSignedByPCK = false}},
      {"QE report body byte", flip(770), kCheckTime, {.qeSignedByPCK = false}},
      {"QE report signature byte", flip(1154), kCheckTime, {.qeSignedByPCK = false}},
      {"bytes after the chain", flip(realQuote().size() - 1), kCheckTime, {}},
      {"a second before the PCK certificate",
       flip(0, 0),
       kPCKNotBefore.adding(-1),
       {.certificatesInDate = false}},
      {"at the PCK certificate's first second", flip(0, 0), kPCKNotBefore, {}},
      {"at the PCK certificate's last second", flip(0, 0), kPCKNotAfter, {}},
      {"a second after the PCK certificate",
       flip(0, 0),
       kPCKNotAfter.adding(1),
       {.certificatesInDate = false}},
      {"chain without its intermediate",
       [&] {
         // The leaf names the platform CA as its issuer, so it does not link to the root placed
         // after it. Its key is intact, so the QE report still verifies.
         return withChain(pemOf({chain[0], chain[2]}));
       },
       kCheckTime,
       {.chainToIntelRoot = false}},
      {"broken leaf signature",
       [&] {
         // Damages what the issuer signed over the leaf, not the leaf's own key: the QE report
         // check passes and the link to the issuer fails.
         return withChain(pemOf({leafBadSignature, chain[1], chain[2]}));
       },
       kCheckTime,
       {.chainToIntelRoot = false}},
      {"a look-alike root",
       [&] {
         return withChain(pemOf({chain[0], chain[1], otherRoot.der}));
       },
       kCheckTime,
       {.chainToIntelRoot = false}},
      {"root first",
       [&] {
         // The right three certificates are not enough: each has to be followed by its issuer.
         return withChain(pemOf({chain[0], chain[2], chain[1]}));
       },
       kCheckTime,
       {.chainToIntelRoot = false}},
      {"intermediate as the last link",
       [&] {
         // The one link holds, but the chain ends in a certificate that is not the Intel root.
         return withChain(pemOf({chain[0], chain[1]}));
       },
       kCheckTime,
       {.chainToIntelRoot = false}},
      {"leaf alone",
       [&] { return withChain(pemOf({chain[0]})); },
       kCheckTime,
       {.qeSignedByPCK = false,
        .chainToIntelRoot = false,
        .certificatesInDate = false,
        .error = "PCK chain has 1 certificates",
        .pckName = ""}},
      {"no PEM block",
       [&] { return withChain("not a chain"); },
       kCheckTime,
       {.qeSignedByPCK = false,
        .chainToIntelRoot = false,
        .certificatesInDate = false,
        .error = "PCK chain has 0 certificates",
        .pckName = ""}},
      {"truncated leaf DER",
       [&] {
         return withChain(pemOf({truncatedLeaf, chain[1], chain[2]}));
       },
       kCheckTime,
       {.qeSignedByPCK = false,
        .chainToIntelRoot = false,
        .certificatesInDate = false,
        .error = "malformed(\"element runs past the end\")",
        .pckName = ""}},
  };
  for (const auto& c : cases) {
    // Names the case in the output of any check that fails in this iteration.
    SCOPED_TRACE(c.name);
    const auto r = TDXQuote(c.quote()).verifyChain(c.time);
    EXPECT_EQ(r.quoteSigned, c.expect.quoteSigned);
    EXPECT_EQ(r.keyBoundToQE, c.expect.keyBoundToQE);
    EXPECT_EQ(r.qeSignedByPCK, c.expect.qeSignedByPCK);
    EXPECT_EQ(r.chainToIntelRoot, c.expect.chainToIntelRoot);
    EXPECT_EQ(r.certificatesInDate, c.expect.certificatesInDate);
    EXPECT_EQ(r.debugTD, c.expect.debugTD);
    EXPECT_EQ(r.error, c.expect.error);
    EXPECT_EQ(r.pckName, c.expect.pckName);
    const Expect& e = c.expect;
    // Derives the verdict from the expected flags: the five checks must hold and the debug flag
    // must be clear. One wrong flag in a case must therefore turn the verdict.
    EXPECT_EQ(r.allPassed(), e.quoteSigned && e.keyBoundToQE && e.qeSignedByPCK && e.chainToIntelRoot &&
                                 e.certificatesInDate && !e.debugTD);
  }
}

TEST(TDXQuote, TruncationAtEveryBoundaryNamesTheField) {
  // 1258 + 3677 = 4935, the end of the chain. A prefix of this length parses, so the padding is
  // not required.
  const std::size_t full = kChainAt + kChainSize;
  // Pairs sit on both sides of a field's edge. The signature needs bytes 636 to 699, so length 699
  // still fails at 636 while 700 gets past it and fails at the key. Lengths 764 to 769 cut the six
  // bytes of type and size and are reported as a wrong type, and so are 1252 to 1257 for the inner
  // header.
  const std::pair<std::size_t, std::string> cases[] = {
      {0, "too short (0 bytes)"},
      {636, "too short (636 bytes)"},
      {637, "field at 636 runs past the end"},
      {699, "field at 636 runs past the end"},
      {700, "field at 700 runs past the end"},
      {763, "field at 700 runs past the end"},
      {764, "expected QE report certification data (type 6)"},
      {769, "expected QE report certification data (type 6)"},
      {770, "field at 770 runs past the end"},
      {1153, "field at 770 runs past the end"},
      {1154, "field at 1154 runs past the end"},
      {1217, "field at 1154 runs past the end"},
      {1218, "QE auth data"},
      {1219, "QE auth data"},
      {1220, "field at 1220 runs past the end"},
      {1220 + kAuth - 1, "field at 1220 runs past the end"},
      {1220 + kAuth, "expected PCK certificate chain (type 5)"},
      {kChainAt - 1, "expected PCK certificate chain (type 5)"},
      {kChainAt, "field at 1258 runs past the end"},
      {full - 1, "field at 1258 runs past the end"},
      {full, "parsed"},
  };
  for (const auto& [length, reason] : cases) {
    EXPECT_EQ(
        failureOf(Bytes(realQuote().begin(), realQuote().begin() + static_cast<std::ptrdiff_t>(length))),
        reason)
        << length;
  }
  // Every other prefix fails cleanly as well.
  for (std::size_t n = 0; n < full; ++n) {
    // Any exception other than the parser's own would escape failureOf, so this loop also pins the
    // failure type.
    EXPECT_NE(failureOf(Bytes(realQuote().begin(), realQuote().begin() + static_cast<std::ptrdiff_t>(n))),
              "parsed")
        << n;
  }
}

TEST(TDXQuote, CertificationTypesAndLengths) {
  // A synthetic quote: the real fixed part, then chosen QE auth data, inner type and chain.
  const auto build = [](std::uint16_t outerType, std::size_t authSize, std::uint16_t innerType,
                        std::uint32_t chainSize, std::size_t chainBytes) {
    // Stops just before the QE auth data size, so the lambda writes that size and what follows
    // itself. The bytes signed by the attestation key stay real.
    Bytes q(realQuote().begin(), realQuote().begin() + 1218);
    q[764] = static_cast<std::uint8_t>(outerType);
    q[765] = static_cast<std::uint8_t>(outerType >> 8);
    q.push_back(static_cast<std::uint8_t>(authSize));
    q.push_back(static_cast<std::uint8_t>(authSize >> 8));
    q.insert(q.end(), authSize, 0xAB);
    q.push_back(static_cast<std::uint8_t>(innerType));
    q.push_back(static_cast<std::uint8_t>(innerType >> 8));
    // Writes the claimed size, which may differ from the number of bytes appended next.
    for (int i = 0; i < 4; ++i) q.push_back(static_cast<std::uint8_t>(chainSize >> (8 * i)));
    q.insert(q.end(), chainBytes, 'x');
    return q;
  };
  EXPECT_EQ(failureOf(build(7, 32, 5, 4, 4)), "expected QE report certification data (type 6)");
  EXPECT_EQ(failureOf(build(6, 32, 4, 4, 4)), "expected PCK certificate chain (type 5)");
  // With no auth data the chain starts at 1220 + 6 = 1226. It claims five bytes and has four.
  EXPECT_EQ(failureOf(build(6, 0, 5, 5, 4)), "field at 1226 runs past the end");
  // In 32-bit arithmetic 1226 + 0xFFFFFFFF wraps to 1225, which would look like an end inside the
  // input. The size must be rejected all the same.
  EXPECT_EQ(failureOf(build(6, 0, 5, 0xFFFFFFFF, 4)), "field at 1226 runs past the end");
  // 65535 is the largest auth size its two-byte field can hold.
  EXPECT_EQ(failureOf(build(6, 65535, 5, 1, 1)), "parsed");

  const TDXQuote empty(build(6, 0, 5, 4, 4));
  EXPECT_TRUE(empty.qeAuthData().empty());
  EXPECT_EQ(empty.pckChainPEM(), (Bytes{'x', 'x', 'x', 'x'}));
  const auto r = empty.verifyChain(kCheckTime);
  // The first 632 bytes, the key and the signature are the real ones, so this check passes
  // although the rest is made up.
  EXPECT_TRUE(r.quoteSigned);
  // The QE report still holds the hash over the original 32 bytes of auth data, which are gone
  // here.
  EXPECT_FALSE(r.keyBoundToQE);
  EXPECT_EQ(r.error, "PCK chain has 0 certificates");
}

TEST(TDXQuote, DebugAndVersionFlags) {
  // Only bit 0 counts: 0x03 has it set and is debug, while 0xFE has the other seven bits set and
  // is not.
  const std::pair<std::uint8_t, bool> debug[] = {
      {0x00, false}, {0x10, false}, {0x01, true}, {0x03, true}, {0xFE, false}};
  for (const auto& [first, expected] : debug) {
    auto bytes = realQuote();
    bytes[168] = first;
    EXPECT_EQ(TDXQuote(bytes).debug(), expected) << int(first);
    EXPECT_EQ(TDXQuote(bytes).verifyChain(kCheckTime).debugTD, expected) << int(first);
  }
  auto v5 = realQuote();
  // The version is little-endian in bytes 0 and 1, so changing the first byte turns 4 into 5.
  v5[0] = 5;
  EXPECT_FALSE(TDXQuote(v5).isTDXv4());
  auto sgx = realQuote();
  // The TEE type fills bytes 4 to 7 with the lowest first; clearing 0x81 there leaves zero.
  sgx[4] = 0x00;
  EXPECT_EQ(TDXQuote(sgx).teeType(), 0u);
  EXPECT_FALSE(TDXQuote(sgx).isTDXv4());
}

}  // namespace
}  // namespace brisel::cloud
