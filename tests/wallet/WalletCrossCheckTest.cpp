// Cross-check against independent implementations under Node (@scure/bip39, @scure/bip32,
// @noble/curves, @noble/hashes, ethers): a few hundred random phrases, passphrases and derivation
// paths from a fixed seed must give the same phrases, seeds, keys, addresses, signatures and Keccak
// digests. Missing node or packages fail the test; they are part of the test setup.

#include "platform/crypto/Ed25519.h"
#include "support/SecretCopies.h"
#include "wallet/solana/Base58.h"
#include "wallet/Bytes.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/keys/HD.h"
#include "wallet/Hash.h"
#include "wallet/keys/Mnemonic.h"
#include "wallet/keys/Secp256k1.h"
#include "support/NodePeer.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace brisel::wallet {
namespace {

// Seed stretching is slow in pure JavaScript, so each phrase is used for three sets of paths.
constexpr int kPhrases = 100;
constexpr int kCases = 300;

// The digest is signed as it stands, while the data is only hashed with Keccak; the two are
// unrelated.
struct Case {
  Bytes entropy;
  std::string passphrase;
  std::string secpPath, solanaPath, veskPath;
  Bytes digest, data;
};

Bytes randomBytes(std::mt19937_64& rng, std::size_t n) {
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

// The depth runs from 0 to maxDepth inclusive, so a bare "m" is a possible result. With
// allHardened set, each component gets an apostrophe, as Ed25519 derivation requires.
std::string randomPath(std::mt19937_64& rng, bool allHardened, int maxDepth) {
  std::string path = "m";
  const int depth = static_cast<int>(rng() % static_cast<unsigned>(maxDepth + 1));
  for (int i = 0; i < depth; ++i) {
    // Mostly small indices as wallets use them, sometimes anywhere up to 2^31 - 1.
    const std::uint64_t index = rng() % 4 == 0 ? rng() % 0x80000000u : rng() % 20;
    // The index stays below 2^31 because the upper half of the 32-bit range stands for hardened
    // children, which the path text marks with an apostrophe instead.
    path += "/" + std::to_string(index);
    if (allHardened || rng() % 2 == 0) path += "'";
  }
  return path;
}

std::vector<Case> makeCases() {
  // One generator feeds all the random values, so adding, removing or moving a draw changes the
  // cases after it.
  std::mt19937_64 rng(0x6272697365ULL);
  // The empty passphrase is listed twice to be drawn more often. Two entries spell the same word
  // with a composed and a decomposed "ä", and the last has compatibility characters, so a side
  // that skips the NFKD normalisation of BIP-39 gives a different seed.
  const std::vector<std::string> passphrases = {
      "", "", "TREZOR", "correct horse", "p\u00e4ssw\u00f6rd", "pa\u0308ssw\u00f6rd", "\u2167 \uff21"};
  const int wordCounts[] = {12, 15, 18, 21, 24};
  std::vector<std::pair<Bytes, std::string>> phrases;
  for (int i = 0; i < kPhrases; ++i) {
    // Three words carry 4 bytes of entropy plus one checksum bit: 12 words need 16 bytes and 24
    // words need 32.
    phrases.emplace_back(randomBytes(rng, static_cast<std::size_t>(wordCounts[rng() % 5] / 3 * 4)),
                         passphrases[rng() % passphrases.size()]);
  }
  std::vector<Case> cases;
  for (int i = 0; i < kCases; ++i) {
    Case c;
    // Cases 0, 100 and 200 share a phrase and passphrase and differ in their digest, data and
    // paths.
    c.entropy = phrases[static_cast<std::size_t>(i % kPhrases)].first;
    c.passphrase = phrases[static_cast<std::size_t>(i % kPhrases)].second;
    // The wallet's own paths for the first cases, random ones afterwards.
    if (i < 20) {
      c.secpPath = "m/44'/60'/0'/0/" + std::to_string(i);
      c.solanaPath = "m/44'/501'/" + std::to_string(i) + "'/0'";
      c.veskPath = "m/44'/397'/" + std::to_string(i) + "'";
    } else {
      c.secpPath = randomPath(rng, false, 6);
      c.solanaPath = randomPath(rng, true, 5);
      c.veskPath = randomPath(rng, true, 4);
    }
    c.digest = randomBytes(rng, 32);
    // The length ranges from 0 to 299 bytes, so the inputs can be shorter or longer than the
    // 136-byte block of Keccak-256.
    c.data = randomBytes(rng, rng() % 300);
    cases.push_back(std::move(c));
  }
  return cases;
}

// Runs the Node script on `input` and returns its standard output; fails the test on any error.
std::string runNode(const std::filesystem::path& input) {
  const std::string script = std::string(BRISEL_SOURCE_DIR) + "/tests/peers/wallet-crosscheck.mjs";
  // Standard error is merged into the output so that a failure message can show it. The price is
  // that a successful run must print nothing but the JSON, or parsing fails.
  const std::string command = brisel::test::nodeCommand() + " '" + script + "' '" + input.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    // ADD_FAILURE is used because FAIL returns without a value and cannot be used in a function
    // that returns a string. The empty result then stops the caller.
    ADD_FAILURE() << "cannot start node";
    return {};
  }
  std::string out;
  char buffer[65536];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  // The exit code means something only if the process ended normally, so WIFEXITED is tested
  // before WEXITSTATUS. A signal counts as a failure too.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "node failed (are the test peers and their Node in tests/peers/node_modules? "
                     "scripts/setup --tests installs them):\n"
                  << out.substr(0, 2000);
    return {};
  }
  return out;
}

TEST(WalletCrossCheck, IndependentLibrariesAgree) {
  const std::vector<Case> cases = makeCases();

  nlohmann::json input = nlohmann::json::array();
  for (const auto& c : cases) {
    input.push_back({{"entropy", platform::hexEncode(c.entropy)},
                     {"passphrase", c.passphrase},
                     {"secpPath", c.secpPath},
                     {"solanaPath", c.solanaPath},
                     {"veskPath", c.veskPath},
                     {"digest", platform::hexEncode(c.digest)},
                     {"data", platform::hexEncode(c.data)}});
  }
  // The process id keeps test processes running at the same time from sharing an input file.
  const auto file = std::filesystem::temp_directory_path() /
                    ("brisel-wallet-crosscheck-" + std::to_string(::getpid()) + ".json");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // Node opens the file.
  std::ofstream(file) << input.dump();
  const std::string output = runNode(file);
  // Removal comes before the assertions, so a failed check does not leave the file behind.
  std::filesystem::remove(file);
  ASSERT_FALSE(output.empty());
  const nlohmann::json expected = nlohmann::json::parse(output);
  ASSERT_EQ(expected.size(), cases.size());

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const nlohmann::json& e = expected[i];
    SCOPED_TRACE("case " + std::to_string(i) + " " + c.secpPath + " " + c.solanaPath + " " + c.veskPath);

    const std::string phrase = support::textOf(Mnemonic::phraseUTF8(c.entropy));
    // Phrase and seed are asserted, not merely expected: every key below derives from them, and
    // one early mismatch would otherwise repeat in each later check.
    ASSERT_EQ(phrase, e.at("phrase"));
    const Bytes seed = support::bytesOf(Mnemonic::seed(phrase, c.passphrase));
    ASSERT_EQ(platform::hexEncode(seed), e.at("seed"));

    const Bytes key = support::bytesOf(HD::secp256k1Key(seed, c.secpPath));
    EXPECT_EQ(platform::hexEncode(key), e.at("secpKey"));
    const Bytes uncompressed = Secp256k1::publicKey(key, false);
    EXPECT_EQ(platform::hexEncode(Secp256k1::publicKey(key, true)), e.at("publicKeyCompressed"));
    EXPECT_EQ(platform::hexEncode(uncompressed), e.at("publicKeyUncompressed"));
    EXPECT_EQ(EVMAddress::fromPublicKey(uncompressed).checksummed(), e.at("evmAddress"));

    // Exact comparison works only while both sides derive the same nonce from digest and key; a
    // random nonce would give a different valid signature each time.
    const auto sig = Secp256k1::sign(c.digest, key);
    EXPECT_EQ(platform::hexEncode(sig.rs), e.at("signature"));
    EXPECT_EQ(sig.recid, e.at("recid").get<int>());
    // Recovery yields the uncompressed key, so it is compared with that form.
    EXPECT_EQ(Secp256k1::recover(c.digest, sig.rs, sig.recid), uncompressed);

    const Bytes solanaSeed = support::bytesOf(HD::ed25519Seed(seed, c.solanaPath));
    const auto solanaKey = platform::Ed25519::publicKey(solanaSeed);
    // The key is optional and dereferenced next, so a missing one must end the test here.
    ASSERT_TRUE(solanaKey);
    EXPECT_EQ(Base58::encode(*solanaKey), e.at("solanaAddress"));

    const Bytes veskSeed = support::bytesOf(HD::ed25519Seed(seed, c.veskPath));
    const auto veskKey = platform::Ed25519::publicKey(veskSeed);
    ASSERT_TRUE(veskKey);
    // The account is the plain hex of the public key, while the Solana address above is Base58 of
    // its own key.
    EXPECT_EQ(platform::hexEncode(*veskKey), e.at("veskAccount"));

    EXPECT_EQ(platform::hexEncode(Hash::keccak256(c.data)), e.at("keccak"));
  }
}

}  // namespace
}  // namespace brisel::wallet
