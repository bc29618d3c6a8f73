// Wallet records and the wallet index: coding, the loading rules, and what happens to an index file
// that cannot be read.

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "support/TempHome.h"
#include "wallet/Chain.h"
#include "wallet/keys/WalletIndex.h"
#include "wallet/keys/WalletRecord.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

// The number must be a single digit, because it completes the last group of the UUID and the parse
// result is dereferenced unchecked. Odd numbers give a backed-up keychain wallet with 24 words,
// even ones a secureEnclave wallet with 12 words and no backup.
WalletRecord sample(int n, bool withVesk = true) {
  WalletRecord r;
  r.id = *platform::Uuid::parse("0C3E8A4B-55A4-4D8E-9F0B-6F0D1A2B3C4" + std::to_string(n));
  // The outer spaces are deliberate test data: a round trip that trimmed names would no longer
  // compare equal.
  r.name = "  Main wallet " + std::to_string(n) + " ";
  // The fraction of a second would expose a coder that rounds dates.
  r.created = platform::Date{787654321.123456 + n};
  r.protection = n % 2 ? Protection::keychain : Protection::secureEnclave;
  r.wordCount = n % 2 ? 24 : 12;
  r.evmAddress = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
  r.solanaAddress = "9WzDXwBbmkg8ZTbNMqUxvQRAyrZzDsGYdLVL9zYtAWWM";
  r.backedUp = n % 2 == 1;
  if (withVesk) r.veskAccount = std::string(64, 'a');
  return r;
}

std::string text(const platform::Bytes& b) { return std::string(b.begin(), b.end()); }
platform::Bytes bytes(const std::string& s) { return platform::Bytes(s.begin(), s.end()); }

TEST(WalletRecord, ProtectionNames) {
  struct Case {
    Protection protection;
    std::string raw, label;
  };
  for (const auto& c : std::vector<Case>{
           {Protection::secureEnclave, "secureEnclave", "Sealed on this computer"},
           {Protection::keychain, "keychain", "Keyring (wallet folder unavailable)"},
           {Protection::memoryOnly, "memoryOnly", "Memory only (test)"},
       }) {
    // The raw value is what the index file stores, so changing one would make existing files
    // unreadable. The label is display text and takes no part in decoding.
    EXPECT_EQ(rawValue(c.protection), c.raw);
    EXPECT_EQ(label(c.protection), c.label);
    EXPECT_EQ(protectionFromRawValue(c.raw), c.protection);
  }
  // The lookup is case-sensitive: "keychain" is known, "Keychain" is not.
  EXPECT_FALSE(protectionFromRawValue("Keychain"));
  EXPECT_FALSE(protectionFromRawValue(""));
}

TEST(WalletRecord, EqualityAndHash) {
  const WalletRecord a = sample(1);
  WalletRecord composed = a, decomposed = a;
  // One name holds a single "é", the other an "e" followed by a combining accent, so their bytes
  // differ.
  composed.name = "Caf\u00e9";
  decomposed.name = "Cafe\u0301";
  // Names compare as text, so the two spellings of the same name are the same record.
  EXPECT_EQ(composed, decomposed);
  // Equal records must hash equally, or hashed containers would treat them as different; the hash
  // therefore has to normalise the name just as the comparison does.
  EXPECT_EQ(std::hash<WalletRecord>{}(composed), std::hash<WalletRecord>{}(decomposed));

  // Every field counts.
  const std::vector<std::function<void(WalletRecord&)>> edits = {
      [](WalletRecord& r) { r.id = platform::Uuid::random(); },
      [](WalletRecord& r) { r.name += "x"; },
      [](WalletRecord& r) { r.created = r.created.adding(0.001); },
      [](WalletRecord& r) { r.protection = Protection::memoryOnly; },
      [](WalletRecord& r) { r.wordCount = 15; },
      [](WalletRecord& r) { r.evmAddress = ""; },
      [](WalletRecord& r) { r.solanaAddress = ""; },
      [](WalletRecord& r) { r.backedUp = !r.backedUp; },
      [](WalletRecord& r) { r.veskAccount.reset(); },
  };
  // Each edit works on a new copy, so one field at a time differs from the original. A field added
  // to the record needs its own entry in the list, or leaving it out of the comparison would go
  // unnoticed.
  for (std::size_t i = 0; i < edits.size(); ++i) {
    WalletRecord changed = a;
    edits[i](changed);
    EXPECT_FALSE(changed == a) << i;
  }
}

TEST(WalletRecord, AddressPerFamily) {
  const WalletRecord withVesk = sample(1);
  const WalletRecord without = sample(2, false);
  EXPECT_EQ(withVesk.address(Chain::ethereum()), withVesk.evmAddress);
  // Networks of one family share an address: main and test EVM chains both return evmAddress.
  EXPECT_EQ(withVesk.address(Chain::baseSepolia()), withVesk.evmAddress);
  EXPECT_EQ(withVesk.address(Chain::solanaDevnet()), withVesk.solanaAddress);
  EXPECT_EQ(withVesk.address(Chain::vesk()), std::string(64, 'a'));
  // A record without an account gives an empty string here, so callers must handle an empty
  // address.
  EXPECT_EQ(without.address(Chain::vesk()), "");
}

TEST(WalletIndex, RoundTripKeepsOrderAndPrecision) {
  const std::vector<WalletRecord> records = {sample(1), sample(2, false), sample(3)};
  const platform::Bytes encoded = wallet_index::encode(records);
  const auto decoded = wallet_index::decode(encoded);
  EXPECT_EQ(decoded, records);
  // The seconds are compared as exact doubles, so the number written to JSON must carry enough
  // digits to read back unchanged.
  EXPECT_EQ(decoded[0].created.secondsSinceReferenceDate, records[0].created.secondsSinceReferenceDate);

  // Compact, one object per record; no "veskAccount" (not even null) on the record without one.
  const core::Json json = core::Json::parse(text(encoded));
  ASSERT_TRUE(json.is_array());
  EXPECT_EQ(text(encoded).find('\n'), std::string::npos);
  EXPECT_TRUE(json[0].contains("veskAccount"));
  EXPECT_FALSE(json[1].contains("veskAccount"));
  EXPECT_EQ(json[0]["id"], "0C3E8A4B-55A4-4D8E-9F0B-6F0D1A2B3C41");
  EXPECT_EQ(json[1]["protection"], "secureEnclave");
  EXPECT_TRUE(json[0]["created"].is_number_float());

  // An empty list is a valid index and decodes to no records, unlike empty input, which is
  // refused.
  EXPECT_EQ(wallet_index::decode(wallet_index::encode({})), std::vector<WalletRecord>{});
}

TEST(WalletIndex, DecodingRules) {
  const std::string base = text(wallet_index::encode({sample(2, false)}));
  // Parsing the base text anew on each call keeps the edits from piling up. The base holds a
  // single record, so j[0] is the one changed.
  const auto patched = [&](const std::function<void(core::Json&)>& edit) {
    core::Json j = core::Json::parse(base);
    edit(j[0]);
    return bytes(j.dump());
  };

  // Accepted: null account, extra keys (dropped on the next save), the keychain case.
  auto nullAccount = wallet_index::decode(patched([](core::Json& r) { r["veskAccount"] = nullptr; }));
  EXPECT_FALSE(nullAccount[0].veskAccount);
  auto extra = wallet_index::decode(patched([](core::Json& r) { r["color"] = "blue"; }));
  // Comparing the text shows more than the loss of the extra key: the remaining keys and values
  // also come out in the same order and form.
  EXPECT_EQ(text(wallet_index::encode(extra)), base);
  auto keychain = wallet_index::decode(patched([](core::Json& r) { r["protection"] = "keychain"; }));
  EXPECT_EQ(keychain[0].protection, Protection::keychain);

  // Refused: each makes the whole index unreadable.
  const std::vector<std::pair<std::string, std::function<void(core::Json&)>>> refused = {
      {"missing name", [](core::Json& r) { r.erase("name"); }},
      {"null backedUp", [](core::Json& r) { r["backedUp"] = nullptr; }},
      {"unknown protection", [](core::Json& r) { r["protection"] = "cloud"; }},
      {"bad uuid", [](core::Json& r) { r["id"] = "not-a-uuid"; }},
      {"date as text", [](core::Json& r) { r["created"] = "2024-01-01"; }},
      {"flag as number", [](core::Json& r) { r["backedUp"] = 1; }},
      {"count as text", [](core::Json& r) { r["wordCount"] = "12"; }},
      {"account as number", [](core::Json& r) { r["veskAccount"] = 5; }},
  };
  // The name of the edit is printed on failure, since the lambda itself cannot say which rule was
  // broken.
  for (const auto& [what, edit] : refused) {
    EXPECT_THROW(wallet_index::decode(patched(edit)), core::DecodingError) << what;
  }
  // These fail at different levels: no input, an object in place of the array, cut-off text, an
  // element that is not an object, null, and bytes that are not UTF-8. All must surface as
  // DecodingError, so errors from the JSON parser may not escape in their own type.
  for (const std::string bad : {"", "{}", "[", "[1]", "null", "\xff\xfe"}) {
    EXPECT_THROW(wallet_index::decode(bytes(bad)), core::DecodingError) << bad;
  }
}

TEST(WalletIndex, LoadingRules) {
  int setAsideCalls = 0;
  // The callback stands for moving the file away; load uses the text it returns as the notice. The
  // counter shows when it runs.
  const auto setAside = [&] {
    ++setAsideCalls;
    return std::string("kept aside");
  };

  // No value means there is no index yet, as on a first start, so the list is empty and nothing is
  // reported.
  auto first = wallet_index::load(std::nullopt, setAside);
  EXPECT_TRUE(first.records.empty());
  EXPECT_FALSE(first.notice);

  auto good = wallet_index::load(wallet_index::encode({sample(1)}), setAside);
  EXPECT_EQ(good.records, std::vector<WalletRecord>{sample(1)});
  EXPECT_FALSE(good.notice);
  EXPECT_EQ(setAsideCalls, 0);

  // This is valid JSON but not a valid record: the id is a number and the other fields are absent.
  // Instead of throwing, load returns an empty list and calls the callback exactly once.
  auto bad = wallet_index::load(bytes("[{\"id\":1}]"), setAside);
  EXPECT_TRUE(bad.records.empty());
  EXPECT_EQ(bad.notice, "kept aside");
  EXPECT_EQ(setAsideCalls, 1);
}

// The index file of the desktop store: an unreadable wallets.json is moved aside before anything
// else is written there, and the user gets a sentence about it.
TEST(WalletIndex, UnreadableFileIsKeptNotOverwritten) {
  test::TempHome home;
  const std::filesystem::path file = platform::paths::applicationSupport() / "wallets.json";
  // The text breaks off inside a string, like a file that was only partly written.
  const std::string damaged = "[{\"id\":\"0C3E8A4B-55A4-4D8E-9F0B-6F0D1A2B3C41\",\"name\":\"Sav";
  platform::writeFileAtomically(file, damaged);

  // Declared outside the callback so that the new path is still known for the check at the end.
  std::filesystem::path aside;
  // The first lambda is called on the spot and passes bytes or nothing, while the second is handed
  // over uncalled and runs only if decoding fails.
  auto loaded = wallet_index::load(
      [&]() -> std::optional<platform::Bytes> {
        auto t = platform::readFile(file);
        if (!t) return std::nullopt;
        return bytes(*t);
      }(),
      [&] {
        // The file is moved before the sentence is built, because the sentence names the file it
        // was moved to.
        aside = platform::moveAsideCorrupt(file);
        return "Your wallet list couldn't be read. It was kept as " + aside.filename().string() + ".";
      });
  EXPECT_TRUE(loaded.records.empty());
  ASSERT_TRUE(loaded.notice);
  EXPECT_NE(loaded.notice->find("wallets.json.corrupt-"), std::string::npos);

  // The next save writes a fresh index; the damaged bytes stay where they were put.
  platform::writeFileAtomically(file, text(wallet_index::encode({sample(3)})));
  // Both files are read back: the one set aside must match the damaged text byte for byte, and the
  // original path must hold just the new record.
  EXPECT_EQ(platform::readFile(aside), damaged);
  EXPECT_EQ(wallet_index::decode(bytes(*platform::readFile(file))), std::vector<WalletRecord>{sample(3)});
}

}  // namespace
}  // namespace brisel::wallet
