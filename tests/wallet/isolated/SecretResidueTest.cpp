// Key material must never outlive its buffer: every path from a phrase to a key (phrase, entropy,
// seed, BIP-32 and SLIP-10 derivation, the vault's seal and open under the wallet password) is run
// while every block of memory given back to the C library is searched for the secrets involved. A
// copy made by a growing vector, a string or a library's buffer and freed without a wipe shows up.
#include "wallet/isolated/FreedMemory.h"

#include "platform/crypto/Digest.h"
#include "platform/crypto/Kdf.h"
#include "platform/crypto/Secp256k1.h"
#include "platform/crypto/SecretBytes.h"
#include "platform/DeviceAuth.h"
#include "support/TempHome.h"
#include "wallet/Bytes.h"
#include "wallet/keys/HD.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/Mnemonic.h"
#include "wallet/keys/SecureEnclaveFileStore.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string_view>

namespace brisel::wallet {
namespace {

// BIP-39's published vector 9e885d95...: distinctive words, so a stray copy cannot be mistaken.
constexpr std::string_view kPhrase =
    "ozone drill grab fiber curtain grace pudding thank cruise elder eight picnic";
constexpr std::uint8_t kEntropy[16] = {0x9e, 0x88, 0x5d, 0x95, 0x2a, 0xd3, 0x62, 0xca,
                                       0xeb, 0x4e, 0xfe, 0x34, 0xa8, 0xe9, 0x1b, 0xd2};

// Key material lives in fixed arrays, so that watching it allocates nothing that is freed later.
struct Level {
  std::array<std::uint8_t, 32> key{}, chainCode{};
};
constexpr std::size_t kMaxLevels = 8;
struct Chain {
  std::array<Level, kMaxLevels> levels{};
  std::size_t count = 0;
};

std::array<std::uint8_t, 4> index4(std::uint32_t i) {
  return {static_cast<std::uint8_t>(i >> 24), static_cast<std::uint8_t>(i >> 16),
          static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
}

// Every key and chain code along `path`, master first, worked out here from the HMAC and the curve
// primitives rather than by the derivation under test.
Chain derivationChain(std::span<const std::uint8_t> seed, std::string_view path, bool secp256k1) {
  Chain chain;
  const std::string_view curveKey = secp256k1 ? "Bitcoin seed" : "ed25519 seed";
  auto digest = platform::hmacSha512(platform::asBytes(curveKey), seed);
  Level node;
  std::copy(digest.begin(), digest.begin() + 32, node.key.begin());
  std::copy(digest.begin() + 32, digest.end(), node.chainCode.begin());
  chain.levels[chain.count++] = node;
  for (const std::uint32_t i : HD::parse(path)) {
    std::array<std::uint8_t, 37> data{};
    if (i >= HD::hardened || !secp256k1) {
      std::copy(node.key.begin(), node.key.end(), data.begin() + 1);
    } else {
      const auto pub = platform::Secp256k1::publicKey(node.key, true);
      std::copy(pub->begin(), pub->end(), data.begin());
    }
    const auto suffix = index4(i);
    std::copy(suffix.begin(), suffix.end(), data.begin() + 33);
    digest = platform::hmacSha512(node.chainCode, data);
    if (secp256k1) {
      const auto child = platform::Secp256k1::tweakAdd(node.key, std::span(digest).first(32));
      std::copy(child->span().begin(), child->span().end(), node.key.begin());
    } else {
      std::copy(digest.begin(), digest.begin() + 32, node.key.begin());
    }
    std::copy(digest.begin() + 32, digest.end(), node.chainCode.begin());
    chain.levels[chain.count++] = node;
  }
  return chain;
}

// The wallet password, answered straight from a fixed array into a secret buffer (the shared scripted
// authenticator keeps its answers in strings, which would be found here).
constexpr std::string_view kPassword = "a wallet password of some length";

class FixedPassword final : public platform::DeviceAuthenticator {
 public:
  Answer requestPassword(std::string_view) override { return answer(); }
  Answer choosePassword(std::string_view) override { return answer(); }

 private:
  static Answer answer() {
    Answer out;
    out.status = Status::success;
    out.password = platform::SecretBytes(platform::asBytes(kPassword));
    return out;
  }
};

class SecretResidue : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    test::freed::reset();
    static std::array<std::uint8_t, 64> seed{};
    {
      const auto computed = platform::Kdf::pbkdf2HmacSha512(platform::asBytes(kPhrase),
                                                            platform::asBytes("mnemonic"), 2048, 64);
      std::copy(computed.span().begin(), computed.span().end(), seed.begin());
    }
    static std::array<std::uint8_t, 128> bits{};
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = (kEntropy[i / 8] >> (7 - i % 8)) & 1;
    static std::array<std::uint8_t, 2 * kPhrase.size()> utf16{};
    for (std::size_t i = 0; i < kPhrase.size(); ++i) utf16[2 * i] = static_cast<std::uint8_t>(kPhrase[i]);

    test::freed::watch(platform::asBytes(kPassword), "wallet password");
    test::freed::watch(kEntropy, "entropy");
    test::freed::watch(bits, "entropy bits");
    test::freed::watch(platform::asBytes(kPhrase), "phrase");
    test::freed::watch(utf16, "phrase (UTF-16)");
    test::freed::watch(seed, "seed");
    evm = derivationChain(seed, KeyVault::evmPath, true);
    solana = derivationChain(seed, KeyVault::solanaPath, false);
    vesk = derivationChain(seed, KeyVault::veskPath, false);
    for (const Chain* chain : {&evm, &solana, &vesk}) {
      for (std::size_t i = 0; i < chain->count; ++i) {
        test::freed::watch(chain->levels[i].key, chain == &evm ? "BIP-32 key" : "SLIP-10 key");
        test::freed::watch(chain->levels[i].chainCode,
                           chain == &evm ? "BIP-32 chain code" : "SLIP-10 chain code");
      }
    }
  }
  void TearDown() override { test::freed::reset(); }

  // Worked out before the watch starts; fixed arrays, so they never reach a freed block.
  Chain evm, solana, vesk;

  static void expectNothingFound() {
    EXPECT_GT(test::freed::blocksSearched(), 0u);
    for (const auto& hit : test::freed::hits())
      ADD_FAILURE() << hit.label << " left in a freed block of " << hit.blockSize << " bytes";
  }
};

TEST_F(SecretResidue, PhraseToKeysLeavesNothingInFreedMemory) {
  test::freed::arm();
  {
    EXPECT_TRUE(Mnemonic::isValid(kPhrase));
    const auto entropy = Mnemonic::entropy(kPhrase);
    const auto phrase = Mnemonic::phraseUTF8(entropy.span());
    const auto normal = Mnemonic::normalize(kPhrase);
    EXPECT_TRUE(normal.equals(phrase.span()));
    const auto seed = Mnemonic::seed(kPhrase, "");
    const auto seedFromBytes = Mnemonic::seed(phrase.span(), "");
    const auto evmKey = HD::secp256k1Key(seed.span(), KeyVault::evmPath);
    const auto solanaKey = HD::ed25519Seed(seedFromBytes.span(), KeyVault::solanaPath);
    const auto veskKey = HD::ed25519Seed(seed.span(), KeyVault::veskPath);
    EXPECT_TRUE(evmKey.equals(evm.levels[evm.count - 1].key));
    EXPECT_TRUE(solanaKey.equals(solana.levels[solana.count - 1].key));
    EXPECT_TRUE(veskKey.equals(vesk.levels[vesk.count - 1].key));
  }
  test::freed::disarm();
  expectNothingFound();
}

TEST_F(SecretResidue, VaultSealAndOpenLeaveNothingInFreedMemory) {
  test::TempHome home;
  auto auth = std::make_shared<FixedPassword>();
  test::freed::arm();
  {
    KeyVault vault(
        std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth, true));
    const auto record = vault.importPhrase(kPhrase, "Main");
    const auto signature =
        vault.withKey(record.id, ChainKind::evm, "Sign", [](std::span<const std::uint8_t> key) {
          const std::array<std::uint8_t, 32> digest{1, 2, 3};
          return platform::Secp256k1::sign(digest, key)->rs;
        });
    EXPECT_NE(signature, (std::array<std::uint8_t, 64>{}));
    EXPECT_TRUE(vault.exportPhrase(record.id, "Show").equals(platform::asBytes(kPhrase)));
  }
  test::freed::disarm();
  expectNothingFound();
}

}  // namespace
}  // namespace brisel::wallet
