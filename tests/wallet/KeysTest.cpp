// Recovery phrases, seeds and key derivation against the published test vectors: BIP-39 (English,
// passphrase "TREZOR"), BIP-32 vectors 1-4 and SLIP-10 ed25519 vectors 1-2. BIP-32 vector 5 lists
// malformed serialised extended keys; the wallet never reads serialised extended keys, so it has
// nothing to check here.

#include "platform/crypto/Digest.h"
#include "platform/crypto/Kdf.h"
#include "platform/crypto/Ed25519.h"
#include "wallet/Bytes.h"
#include "wallet/keys/HD.h"
#include "wallet/Hash.h"
#include "wallet/keys/Mnemonic.h"
#include "wallet/keys/Secp256k1.h"
#include "support/SecretCopies.h"
#include "wallet/WalletError.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

// Bad hex records a failure but does not stop the test: the caller goes on with an empty value,
// and the message names the offending text.
Bytes unhex(std::string_view text) {
  auto bytes = platform::hexDecode(text);
  EXPECT_TRUE(bytes) << text;
  return bytes.value_or(Bytes{});
}

// Runs the body and reports which kind of WalletError it threw. If nothing is thrown, a failure is
// recorded, and the returned kind is one that no test here expects, so the caller's comparison
// fails too. Other exception types pass through and fail the test.
template <class F>
WalletError::Kind errorKind(F&& body) {
  try {
    body();
  } catch (const WalletError& e) {
    return e.kind();
  }
  ADD_FAILURE() << "no WalletError thrown";
  return WalletError::Kind::cancelled;
}

// Entropy and seed are hex text, compared against encoded output, so a mismatch prints readably.
struct Bip39Vector {
  std::string entropy, phrase, seed;
};

// Order matters, since other tests pick rows by index: 0 is the twelve-word "abandon" phrase, 1 is
// "legal winner", and 8 is the first 24-word phrase. Sixteen bytes of entropy are 128 bits, plus 4
// checksum bits make 132, which is 12 words of 11 bits. Thirty-two bytes are 256 + 8 = 264 bits,
// or 24 words. The last word therefore mixes entropy and checksum, which is why it breaks the
// pattern in the repeating rows.
const std::vector<Bip39Vector> kBip39 = {
    {"00000000000000000000000000000000",
     "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about",
     "c55257c360c07c72029aebc1b53c05ed0362ada38ead3e3e9efa3708e53495531f09a6987599d18264c1e1c92f2cf141630c7a3"
     "c4ab7c81b2f001698e7463b04"},
    {"7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f",
     "legal winner thank year wave sausage worth useful legal winner thank yellow",
     "2e8905819b8723fe2c1d161860e5ee1830318dbf49a83bd451cfb8440c28bd6fa457fe1296106559a3c80937a1c1069be3a3a5b"
     "d381ee6260e8d9739fce1f607"},
    {"80808080808080808080808080808080",
     "letter advice cage absurd amount doctor acoustic avoid letter advice cage above",
     "d71de856f81a8acc65e6fc851a38d4d7ec216fd0796d0a6827a3ad6ed5511a30fa280f12eb2e47ed2ac03b5c462a0358d18d69f"
     "e4f985ec81778c1b370b652a8"},
    {"ffffffffffffffffffffffffffffffff", "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong",
     "ac27495480225222079d7be181583751e86f571027b0497b5b5d11218e0a8a13332572917f0f8e5a589620c6f15b11c61dee327"
     "651a14c34e18231052e48c069"},
    {"000000000000000000000000000000000000000000000000",
     "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
     "abandon abandon abandon abandon abandon agent",
     "035895f2f481b1b0f01fcf8c289c794660b289981a78f8106447707fdd9666ca06da5a9a565181599b79f53b844d8a71dd9f439"
     "c52a3d7b3e8a79c906ac845fa"},
    {"7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f",
     "legal winner thank year wave sausage worth useful legal winner thank year wave sausage worth useful "
     "legal will",
     "f2b94508732bcbacbcc020faefecfc89feafa6649a5491b8c952cede496c214a0c7b3c392d168748f2d4a612bada0753b52a1c7"
     "ac53c1e93abd5c6320b9e95dd"},
    {"808080808080808080808080808080808080808080808080",
     "letter advice cage absurd amount doctor acoustic avoid letter advice cage absurd amount doctor "
     "acoustic avoid letter always",
     "107d7c02a5aa6f38c58083ff74f04c607c2d2c0ecc55501dadd72d025b751bc27fe913ffb796f841c49b1d33b610cf0e91d3aa2"
     "39027f5e99fe4ce9e5088cd65"},
    {"ffffffffffffffffffffffffffffffffffffffffffffffff",
     "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo when",
     "0cd6e5d827bb62eb8fc1e262254223817fd068a74b5b449cc2f667c3f1f985a76379b43348d952e2265b4cd129090758b3e3c2c"
     "49103b5051aac2eaeb890a528"},
    {"0000000000000000000000000000000000000000000000000000000000000000",
     "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
     "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon art",
     "bda85446c68413707090a52022edd26a1c9462295029f2e60cd7c4f2bbd3097170af7a4d73245cafa9c3cca8d561a7c3de6f5d4"
     "a10be8ed2a5e608d68f92fcc8"},
    {"7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f",
     "legal winner thank year wave sausage worth useful legal winner thank year wave sausage worth useful "
     "legal winner thank year wave sausage worth title",
     "bc09fca1804f7e69da93c2f2028eb238c227f2e9dda30cd63699232578480a4021b146ad717fbb7e451ce9eb835f43620bf5c51"
     "4db0f8add49f5d121449d3e87"},
    {"8080808080808080808080808080808080808080808080808080808080808080",
     "letter advice cage absurd amount doctor acoustic avoid letter advice cage absurd amount doctor "
     "acoustic avoid letter advice cage absurd amount doctor acoustic bless",
     "c0c519bd0e91a2ed54357d9d1ebef6f5af218a153624cf4f2da911a0ed8f7a09e2ef61af0aca007096df430022f7a2b6fb91661"
     "a9589097069720d015e4e982f"},
    {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
     "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo vote",
     "dd48c104698c30cfe2b6142103248622fb7bb0ff692eebb00089b32d22484e1613912f0a5b694407be899ffd31ed3992c456cdf"
     "60f5d4564b8ba3f05a69890ad"},
    {"9e885d952ad362caeb4efe34a8e91bd2",
     "ozone drill grab fiber curtain grace pudding thank cruise elder eight picnic",
     "274ddc525802f7c828d8ef7ddbcdc5304e87ac3535913611fbbfa986d0c9e5476c91689f9c8a54fd55bd38606aa6a8595ad213d"
     "4c9c9f9aca3fb217069a41028"},
    {"6610b25967cdcca9d59875f5cb50b0ea75433311869e930b",
     "gravity machine north sort system female filter attitude volume fold club stay feature office ecology "
     "stable narrow fog",
     "628c3827a8823298ee685db84f55caa34b5cc195a778e52d45f59bcf75aba68e4d7590e101dc414bc1bbd5737666fbbef35d1f1"
     "903953b66624f910feef245ac"},
    {"68a79eaca2324873eacc50cb9c6eca8cc68ea5d936f98787c60c7ebc74e6ce7c",
     "hamster diagram private dutch cause delay private meat slide toddler razor book happy fancy gospel "
     "tennis maple dilemma loan word shrug inflict delay length",
     "64c87cde7e12ecf6704ab95bb1408bef047c22db4cc7491c4271d170a1b213d20b385bc1588d9c7b38f1b39d415665b8a9030c9"
     "ec653d75e65f847d8fc1fc440"},
    {"c0ba5a8e914111210f2bd131f3d5e08d",
     "scheme spot photo card baby mountain device kick cradle pact join borrow",
     "ea725895aaae8d4c1cf682c1bfd2d358d52ed9f0f0591131b559e2724bb234fca05aa9c02c57407e04ee9dc3b454aa63fbff483"
     "a8b11de949624b9f1831a9612"},
    {"6d9be1ee6ebd27a258115aad99b7317b9c8d28b6d76431c3",
     "horn tenant knee talent sponsor spell gate clip pulse soap slush warm silver nephew swap uncle crack "
     "brave",
     "fd579828af3da1d32544ce4db5c73d53fc8acc4ddb1e3b251a31179cdb71e853c56d2fcb11aed39898ce6c34b10b5382772db87"
     "96e52837b54468aeb312cfc3d"},
    {"9f6a2878b2520799a44ef18bc7df394e7061a224d2c33cd015b157d746869863",
     "panda eyebrow bullet gorilla call smoke muffin taste mesh discover soft ostrich alcohol speed nation "
     "flash devote level hobby quick inner drive ghost inside",
     "72be8e052fc4919d2adf28d5306b5474b0069df35b02303de8c1729c9538dbb6fc2d731d5f832193cd9fb6aeecbc469594a70e3"
     "dd50811b5067f3b88b28c3e8d"},
    {"23db8160a31d3e97dca3688e5e7d4d36",
     "cat swing flag economy stadium episode income home mixture view fashion hole",
     "3bcfdfd7425825974572091fd0a452807582850f4ea001ebd55d0deed093506ad90b34e16efad42a6343c68fb68e83c9348b093"
     "2f1649a9e044f29e74a027368"},
    {"8197a4a47f0425faeaa69deebc05ca29c0a5b5cc76ceacc0",
     "light rule cinnamon wrap drastic word pride squirrel upgrade then income fatal apart sustain crack "
     "supply proud access",
     "4cbdff1ca2db800fd61cae72a57475fdc6bab03e441fd63f96dabd1f183ef5b782925f00105f318309a7e9c3ea6967c7801e46c"
     "8a58082674c860a37b93eda02"},
    {"066dca1a2bb7e8a1db2832148ce9933eea0f3ac9548d793112d9a95c9407efad",
     "all hour make first leader extend hole alien behind guard gospel lava path output census museum junior "
     "mass reopen famous sing advance salt reform",
     "26e975ec644423f4a4c4f4215ef09b4bd7ef924e85d1d17c4cf3f136c2863cf6df0a475045652c57eb5fb41513ca2a2d67722b7"
     "7e954b4b3fc11f7590449191d"},
    {"f30f8c1da665478f49b001d24c5ec3ae",
     "vessel ladder alter error federal sibling chat ability spoil glass rail frame",
     "c07b237de32af6fe76d5005b1583ff81526e1fb7fbd84837b4c3b510d029d65ab92fe3e2cea6f147d703f60a256d0921851ac80"
     "c02c40df649b7781905dcdd04"},
    {"c10ec20dc3cd9f652c7fac2f1230f7a3c828389a14392f05",
     "scissors invite lock maple supreme raw rapid void congress muscle digital elegant little brisk hair "
     "mango congress clump",
     "7b4a10be9d98e6cba265566db7f136718e1398c71cb581e1b2f464cac1ceedf4f3e274dc270003c670ad8d02c4558b2f8e39ede"
     "a2775c9e232c7cb798b069e88"},
    {"f585c11aec520db57dd353c69554b21a89b20fb0650966fa0a9d6f74fd989d8f",
     "void come effort suffer camp survey warrior heavy shoot primary clutch crush open amazing screen "
     "patrol group space point ten exist slush involve unfold",
     "01f5bced59dec48e362f2c45b5de68b9fd6c92c6634f44d6d40aab69056506f0e35524a518034ddc1192e1dacd32c1ed3eaa3c3"
     "b131c88ed8e7e54c49a5d0998"},
};

// The prefix is the first hex digits of a seed in kHDSeeds, so a row need not repeat a long seed.
// The same shape serves both curves; the length of the public key differs between them.
struct HDVector {
  std::string seedPrefix, path, key, publicKey;
};

// The first eight digits differ from seed to seed, so a prefix of that length picks exactly one. A
// seed added here must keep that true.
const std::vector<std::string> kHDSeeds = {
    "000102030405060708090a0b0c0d0e0f",
    "fffcf9f6f3f0edeae7e4e1dedbd8d5d2cfccc9c6c3c0bdbab7b4b1aeaba8a5a29f9c999693908d8a8784817e7b7875726f6c6966"
    "63605d5a"
    "5754514e4b484542",
    "4b381541583be4423346c643850da4b320e46a87ae3d2a4e6da11eba819cd4acba45d239319ac14f863b8d5ab5a0d0c64d2e8a1e"
    "7d1457df"
    "2e5a3c51c73235be",
    "3ddd5602285899a946114506157c7997e5444528f3003f6134712147db19b678",
};

// Searching backwards from position 0 can only match at the very start, so this is a prefix test.
// The first match wins. An unknown prefix records a failure and yields an empty seed.
Bytes hdSeed(const std::string& prefix) {
  for (const auto& s : kHDSeeds) {
    if (s.rfind(prefix, 0) == 0) return unhex(s);
  }
  ADD_FAILURE() << prefix;
  return {};
}

// BIP-32 vectors 1-4: private key and compressed public key at each path.
const std::vector<HDVector> kBip32 = {
    {"00010203", "m", "e8f32e723decf4051aefac8e2c93c9c5b214313817cdb01a1494b917c8436b35",
     "0339a36013301597daef41fbe593a02cc513d0b55527ec2df1050e2e8ff49c85c2"},
    {"00010203", "m/0'", "edb2e14f9ee77d26dd93b4ecede8d16ed408ce149b6cd80b0715a2d911a0afea",
     "035a784662a4a20a65bf6aab9ae98a6c068a81c52e4b032c0fb5400c706cfccc56"},
    {"00010203", "m/0'/1", "3c6cb8d0f6a264c91ea8b5030fadaa8e538b020f0a387421a12de9319dc93368",
     "03501e454bf00751f24b1b489aa925215d66af2234e3891c3b21a52bedb3cd711c"},
    {"00010203", "m/0'/1/2'", "cbce0d719ecf7431d88e6a89fa1483e02e35092af60c042b1df2ff59fa424dca",
     "0357bfe1e341d01c69fe5654309956cbea516822fba8a601743a012a7896ee8dc2"},
    {"00010203", "m/0'/1/2'/2", "0f479245fb19a38a1954c5c7c0ebab2f9bdfd96a17563ef28a6a4b1a2a764ef4",
     "02e8445082a72f29b75ca48748a914df60622a609cacfce8ed0e35804560741d29"},
    {"00010203", "m/0'/1/2'/2/1000000000", "471b76e389e528d6de6d816857e012c5455051cad6660850e58372a6c3e6e7c8",
     "022a471424da5e657499d1ff51cb43c47481a03b1e77f951fe64cec9f5a48f7011"},
    {"fffcf9f6", "m", "4b03d6fc340455b363f51020ad3ecca4f0850280cf436c70c727923f6db46c3e",
     "03cbcaa9c98c877a26977d00825c956a238e8dddfbd322cce4f74b0b5bd6ace4a7"},
    {"fffcf9f6", "m/0", "abe74a98f6c7eabee0428f53798f0ab8aa1bd37873999041703c742f15ac7e1e",
     "02fc9e5af0ac8d9b3cecfe2a888e2117ba3d089d8585886c9c826b6b22a98d12ea"},
    {"fffcf9f6", "m/0/2147483647'", "877c779ad9687164e9c2f4f0f4ff0340814392330693ce95a58fe18fd52e6e93",
     "03c01e7425647bdefa82b12d9bad5e3e6865bee0502694b94ca58b666abc0a5c3b"},
    {"fffcf9f6", "m/0/2147483647'/1", "704addf544a06e5ee4bea37098463c23613da32020d604506da8c0518e1da4b7",
     "03a7d1d856deb74c508e05031f9895dab54626251b3806e16b4bd12e781a7df5b9"},
    {"fffcf9f6", "m/0/2147483647'/1/2147483646'",
     "f1c7c871a54a804afe328b4c83a1c33b8e5ff48f5087273f04efa83b247d6a2d",
     "02d2b36900396c9282fa14628566582f206a5dd0bcc8d5e892611806cafb0301f0"},
    {"fffcf9f6", "m/0/2147483647'/1/2147483646'/2",
     "bb7d39bdb83ecf58f2fd82b6d918341cbef428661ef01ab97c28a4842125ac23",
     "024d902e1a2fc7a8755ab5b694c575fce742c48d9ff192e63df5193e4c7afe1f9c"},
    {"4b381541", "m", "00ddb80b067e0d4993197fe10f2657a844a384589847602d56f0c629c81aae32",
     "03683af1ba5743bdfc798cf814efeeab2735ec52d95eced528e692b8e34c4e5669"},
    {"4b381541", "m/0'", "491f7a2eebc7b57028e0d3faa0acda02e75c33b03c48fb288c41e2ea44e1daef",
     "026557fdda1d5d43d79611f784780471f086d58e8126b8c40acb82272a7712e7f2"},
    {"3ddd5602", "m", "12c0d59c7aa3a10973dbd3f478b65f2516627e3fe61e00c345be9a477ad2e215",
     "026f6fedc9240f61daa9c7144b682a430a3a1366576f840bf2d070101fcbc9a02d"},
    {"3ddd5602", "m/0'", "00d948e9261e41362a688b916f297121ba6bfb2274a3575ac0e456551dfd7f7e",
     "039382d2b6003446792d2917f7ac4b3edf079a1a94dd4eb010dc25109dda680a9d"},
    {"3ddd5602", "m/0'/1'", "3a2086edd7d9df86c3487a5905a1712a9aa664bce8cc268141e07549eaa8661d",
     "032edaf9e591ee27f3c69c36221e3c54c38088ef34e93fbb9bb2d4d9b92364cbbd"},
};

// SLIP-10 ed25519 vectors 1-2: private seed and public key at each path.
const std::vector<HDVector> kSlip10 = {
    {"00010203", "m", "2b4be7f19ee27bbf30c667b642d5f4aa69fd169872f8fc3059c08ebae2eb19e7",
     "a4b2856bfec510abab89753fac1ac0e1112364e7d250545963f135f2a33188ed"},
    {"00010203", "m/0'", "68e0fe46dfb67e368c75379acec591dad19df3cde26e63b93a8e704f1dade7a3",
     "8c8a13df77a28f3445213a0f432fde644acaa215fc72dcdf300d5efaa85d350c"},
    {"00010203", "m/0'/1'", "b1d0bad404bf35da785a64ca1ac54b2617211d2777696fbffaf208f746ae84f2",
     "1932a5270f335bed617d5b935c80aedb1a35bd9fc1e31acafd5372c30f5c1187"},
    {"00010203", "m/0'/1'/2'", "92a5b23c0b8a99e37d07df3fb9966917f5d06e02ddbd909c7e184371463e9fc9",
     "ae98736566d30ed0e9d2f4486a64bc95740d89c7db33f52121f8ea8f76ff0fc1"},
    {"00010203", "m/0'/1'/2'/2'", "30d1dc7e5fc04c31219ab25a27ae00b50f6fd66622f6e9c913253d6511d1e662",
     "8abae2d66361c879b900d204ad2cc4984fa2aa344dd7ddc46007329ac76c429c"},
    {"00010203", "m/0'/1'/2'/2'/1000000000'",
     "8f94d394a8e8fd6b1bc2f3f49f5c47e385281d5c17e65324b0f62483e37e8793",
     "3c24da049451555d51a7014a37337aa4e12d41e485abccfa46b47dfb2af54b7a"},
    {"fffcf9f6", "m", "171cb88b1b3c1db25add599712e36245d75bc65a1a5c9e18d76f9f2b1eab4012",
     "8fe9693f8fa62a4305a140b9764c5ee01e455963744fe18204b4fb948249308a"},
    {"fffcf9f6", "m/0'", "1559eb2bbec5790b0c65d8693e4d0875b1747f4970ae8b650486ed7470845635",
     "86fab68dcb57aa196c77c5f264f215a112c22a912c10d123b0d03c3c28ef1037"},
    {"fffcf9f6", "m/0'/2147483647'", "ea4f5bfe8694d8bb74b7b59404632fd5968b774ed545e810de9c32a4fb4192f4",
     "5ba3b9ac6e90e83effcd25ac4e58a1365a9e35a3d3ae5eb07b9e4d90bcf7506d"},
    {"fffcf9f6", "m/0'/2147483647'/1'", "3757c7577170179c7868353ada796c839135b3d30554bbb74a4b1e4a5a58505c",
     "2e66aa57069c86cc18249aecf5cb5a9cebbfd6fadeab056254763874a9352b45"},
    {"fffcf9f6", "m/0'/2147483647'/1'/2147483646'",
     "5837736c89570de861ebc173b1086da4f505d4adb387c6a1b1342d5e4ac9ec72",
     "e33c0f7d81d843c572275f287498e8d408654fdf0d1e065b84e2e6f157aab09b"},
    {"fffcf9f6", "m/0'/2147483647'/1'/2147483646'/2'",
     "551d333177df541ad876a60ea71f00447931c0a9da16f227c11ea080d7391b8d",
     "47150c75db263559a70d5778bf36abbab30fb061ad69f69ece61a72b0cfa4fc0"},
};

// The hash pins the embedded text byte for byte; the checks after it show that splitting the text
// lost nothing. There must be 2,048 distinct words because each word stands for an 11-bit number,
// its position in the list. A duplicate or a shifted word would make a phrase decode to other
// entropy.
TEST(Mnemonic, WordListIsThePublishedOne) {
  EXPECT_EQ(platform::hexEncode(Hash::sha256(platform::asBytes(Mnemonic::wordlistText()))),
            "2f5eed53a4727b4bf8880d8f3f199efc90e58503646d9ff8eff3a2ed3b24dbda");
  const auto& words = Mnemonic::wordlist();
  ASSERT_EQ(words.size(), 2048u);
  EXPECT_EQ(words.front(), "abandon");
  EXPECT_EQ(words.back(), "zoo");
  EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), 2048u);
}

TEST(Mnemonic, PublishedVectors) {
  for (const auto& v : kBip39) {
    const Bytes entropy = unhex(v.entropy);
    const auto utf8 = Mnemonic::phraseUTF8(entropy);
    EXPECT_EQ(support::textOf(utf8), v.phrase);
    // Spare capacity would suggest that the buffer had grown while being written, and growing by
    // reallocation can leave an earlier copy of the phrase in freed memory.
    EXPECT_EQ(utf8.capacity(), utf8.size()) << "written once, at its own size";
    // The reverse direction: the words must lead back to the same entropy, with the checksum bits
    // removed.
    EXPECT_EQ(support::bytesOf(Mnemonic::entropy(v.phrase)), entropy);
    EXPECT_TRUE(Mnemonic::isValid(v.phrase));
    // Both overloads, the one taking text and the one taking UTF-8 bytes, must reach the published
    // seed, so a caller can pass the phrase buffer on without making a string of it.
    EXPECT_EQ(platform::hexEncode(Mnemonic::seed(v.phrase, "TREZOR").span()), v.seed) << v.phrase;
    EXPECT_EQ(platform::hexEncode(Mnemonic::seed(utf8.span(), "TREZOR").span()), v.seed) << v.phrase;
  }
}

TEST(Mnemonic, TypedFormsNormalise) {
  const std::string canonical = kBip39[1].phrase;  // "legal winner thank year ..."
  // The first form mixes capitals, tabs, line breaks and doubled spaces. The second uses a
  // no-break space and an em space, which NFKD turns into ordinary spaces. All must give the same
  // words, since a different separator or letter case would otherwise lead to a different seed and
  // so to a different wallet.
  const std::vector<std::string> typed = {
      "  Legal WINNER\tthank\nyear  wave sausage worth useful legal winner thank yellow\r\n",
      "legal\u00a0winner\u2003thank year wave sausage worth useful legal winner thank yellow",
      "LEGAL WINNER THANK YEAR WAVE SAUSAGE WORTH USEFUL LEGAL WINNER THANK YELLOW",
  };
  for (const auto& t : typed) {
    EXPECT_EQ(support::textOf(Mnemonic::normalize(t)), canonical) << t;
    EXPECT_TRUE(Mnemonic::isValid(t)) << t;
    EXPECT_TRUE(Mnemonic::seed(t, "TREZOR").equals(Mnemonic::seed(canonical, "TREZOR").span())) << t;
  }
  // NFKD splits composed letters; the passphrase keeps its case but is normalised the same way.
  EXPECT_EQ(support::textOf(Mnemonic::normalize("\u00C9T\u00C9")), "e\u0301te\u0301");
  EXPECT_TRUE(Mnemonic::seed(canonical, "caf\u00e9").equals(Mnemonic::seed(canonical, "cafe\u0301").span()));
  EXPECT_FALSE(Mnemonic::seed(canonical, "TREZOR").equals(Mnemonic::seed(canonical, "trezor").span()));
  // The buffers of the Unicode steps are sized for the largest growth Unicode allows: a text made only
  // of U+FDFA, which NFKD turns into 18 characters (33 bytes of UTF-8), still fits.
  std::string longest;
  while (longest.size() + 3 <= Mnemonic::maxPhraseBytes) longest += "\uFDFA";
  EXPECT_EQ(Mnemonic::normalize(longest).size(), longest.size() / 3 * 33);
  // Fitting in the buffers does not make it a phrase: these characters are no list words.
  EXPECT_FALSE(Mnemonic::isValid(longest));
}

TEST(Mnemonic, TextBeyondTheBoundIsRefused) {
  const std::string phrase = kBip39[1].phrase;
  // Trailing spaces bring the text to exactly the bound. They count towards the length even though
  // normalising drops them, so the limit applies to what was typed and not to the cleaned phrase.
  const std::string padded = phrase + std::string(Mnemonic::maxPhraseBytes - phrase.size(), ' ');
  EXPECT_TRUE(Mnemonic::isValid(padded));
  // One more byte crosses the bound. isValid answers false, while normalize and seed throw, so
  // code that only asks needs no handler.
  const std::string tooLong = padded + " ";
  EXPECT_FALSE(Mnemonic::isValid(tooLong));
  EXPECT_EQ(errorKind([&] { Mnemonic::normalize(tooLong); }), WalletError::Kind::invalidMnemonic);
  EXPECT_EQ(errorKind([&] { Mnemonic::seed(tooLong, ""); }), WalletError::Kind::invalidMnemonic);
  // The passphrase has the same limit of its own and reports the same kind of error, even though
  // the phrase beside it is fine.
  EXPECT_EQ(errorKind([&] { Mnemonic::seed(phrase, std::string(Mnemonic::maxPhraseBytes + 1, 'x')); }),
            WalletError::Kind::invalidMnemonic);
}

// The bound is the passphrase's own length: the "mnemonic" prefix of the salt does not count against
// it, so every passphrase up to the bound gives the seed of the plain PBKDF2 over prefix and passphrase.
TEST(Mnemonic, PassphraseUpToTheBoundIsAccepted) {
  const std::string phrase = kBip39[1].phrase;
  // PBKDF2 takes the normalised phrase as its password, so the expected value has to be computed
  // from this and not from the text as typed.
  const auto canonical = Mnemonic::normalize(phrase);
  // With the eight-byte prefix the salt is 1,024 bytes long for a length of 1016 and 1,025 for
  // 1017. A limit wrongly applied to the whole salt would therefore accept the first length and
  // refuse the other three.
  for (const std::size_t length :
       {std::size_t{1016}, std::size_t{1017}, std::size_t{1020}, std::size_t{1024}}) {
    const std::string passphrase(length, 'p');
    const std::string salt = "mnemonic" + passphrase;
    // Computes the seed independently, with the BIP-39 settings of 2,048 rounds and 64 bytes of
    // output. The passphrase is plain ASCII, which normalising leaves alone, so it can go into the
    // salt as it is.
    const auto expected = platform::Kdf::pbkdf2HmacSha512(
        canonical.span(), std::span(reinterpret_cast<const std::uint8_t*>(salt.data()), salt.size()), 2048,
        64);
    EXPECT_TRUE(Mnemonic::seed(phrase, passphrase).equals(expected.span())) << length;
  }
  // 341 three-byte characters and one letter: 1,024 bytes, which NFKD grows eighteen-fold.
  std::string wide;
  while (wide.size() + 3 <= Mnemonic::maxPhraseBytes) wide += "\uFDFA";
  wide += 'x';
  // 341 × 3 + 1 = 1,024. The assertion makes sure the text sits exactly on the bound, so that the
  // acceptance below and the refusal one byte later test the edge itself.
  ASSERT_EQ(wide.size(), Mnemonic::maxPhraseBytes);
  EXPECT_EQ(Mnemonic::seed(phrase, wide).size(), 64u);
  EXPECT_EQ(errorKind([&] { Mnemonic::seed(phrase, wide + "x"); }), WalletError::Kind::invalidMnemonic);
}

TEST(Mnemonic, InvalidPhrases) {
  const std::string valid = kBip39[0].phrase;  // 11 x "abandon" + "about"
  // Cuts off everything up to and including the first space, which leaves ten times "abandon" and
  // then "about": eleven words.
  std::string eleven = valid.substr(valid.find(' ') + 1);
  // The repeated "abandon" phrase has a valid word count and only list words, so the checksum
  // alone rejects it: its last word has index 0, while this entropy needs index 3, "about". The
  // accented word shows that normalising separates an accent but does not discard it, so it can't
  // turn into a list word.
  const std::vector<std::string> invalid = {
      "",
      eleven,                         // 11 words
      valid + " abandon",             // 13 words
      kBip39[8].phrase + " abandon",  // 25 words
      "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
      "abandon",  // checksum
      "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
      "abóut",  // not a word
      "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
      "brisel",
  };
  // Both entry points must agree: what isValid denies, entropy must refuse by throwing, with the
  // same kind for a bad count, an unknown word and a bad checksum.
  for (const auto& p : invalid) {
    EXPECT_FALSE(Mnemonic::isValid(p)) << p;
    EXPECT_EQ(errorKind([&] { Mnemonic::entropy(p); }), WalletError::Kind::invalidMnemonic) << p;
  }

  // Changing the last word breaks the checksum for most replacements.
  int stillValid = 0;
  // Keeps the first eleven words and the space after them, ready for another last word.
  const std::string stem = valid.substr(0, valid.rfind(' ') + 1);
  // The last of twelve words holds 7 entropy bits followed by 4 checksum bits. The first 64 list
  // words thus cover four entropy values with sixteen checksums each, and one checksum fits each
  // value, so 4 of the 64 phrases are valid.
  for (int i = 0; i < 64; ++i)
    stillValid += Mnemonic::isValid(stem + Mnemonic::wordlist()[static_cast<std::size_t>(i)]);
  // The limit leaves room above those four but still fails if the checksum were ignored, when all
  // 64 would pass.
  EXPECT_LT(stillValid, 16);
}

TEST(Mnemonic, EntropyLengthsAndRandomness) {
  for (int words : {12, 15, 18, 21, 24}) {
    const auto e = Mnemonic::randomEntropy(words);
    // Three words carry 33 bits, of which 32 are entropy, so every three words stand for 4 bytes:
    // 12 words give 16 bytes and 24 give 32.
    EXPECT_EQ(e.size(), static_cast<std::size_t>(words / 3 * 4));
    const std::string p = support::textOf(Mnemonic::phraseUTF8(e.span()));
    // Words are separated by single spaces with none at the ends, so the number of spaces plus one
    // is the number of words.
    EXPECT_EQ(static_cast<int>(std::count(p.begin(), p.end(), ' ')) + 1, words);
    EXPECT_TRUE(Mnemonic::entropy(p).equals(e.span()));
  }
  // Two draws of 128 random bits are equal only with negligible chance, so equality would mean
  // that the source is not random.
  EXPECT_FALSE(Mnemonic::randomEntropy(12).equals(Mnemonic::randomEntropy(12).span()));
  // Being a multiple of three is not enough: 27 is too long, and zero and negative counts are
  // refused before a size is computed from them.
  for (int words : {0, 11, 13, 16, 27, -12}) {
    EXPECT_EQ(errorKind([&] { Mnemonic::randomEntropy(words); }), WalletError::Kind::invalidMnemonic)
        << words;
  }
  // Lengths just beside 16 and just above 32 are refused, as is empty entropy, so no phrase is
  // made from a buffer that was cut short or is one byte too long.
  for (std::size_t bytes : {0u, 15u, 17u, 33u}) {
    EXPECT_EQ(errorKind([&] { Mnemonic::phraseUTF8(Bytes(bytes, 1)); }), WalletError::Kind::invalidMnemonic)
        << bytes;
  }
}

TEST(HD, ParsePaths) {
  struct Case {
    std::string path;
    std::vector<std::uint32_t> indices;
  };
  // A hardened step sets the top bit: 44' becomes 0x80000000 + 0x2C = 0x8000002C. The mark may be
  // an apostrophe or a small h. Empty parts are skipped, so doubled, leading and trailing slashes
  // do no harm. A bare "m" has no steps and means the master key. The largest number, 2147483647,
  // gives 0x7FFFFFFF plain and 0xFFFFFFFF hardened.
  const std::vector<Case> good = {
      {"m", {}},
      {"m/44'/60'/0'/0/0", {0x8000002C, 0x8000003C, 0x80000000, 0, 0}},
      {"m/44h/0", {0x8000002C, 0}},
      {"m//0", {0}},
      {"/m/0/", {0}},
      {"m/2147483647'", {0xFFFFFFFF}},
      {"m/2147483647", {0x7FFFFFFF}},
  };
  for (const auto& c : good) EXPECT_EQ(HD::parse(c.path), c.indices) << c.path;

  // A number of 2147483648 fits in 32 bits but already has the top bit set, so accepting it would
  // turn a plain step into a hardened one without a mark. 4294967296 would wrap to 0. The root
  // must be a small "m" and must be there, a mark needs a number before it and may appear once,
  // and signs, spaces and a capital H are not accepted.
  for (std::string bad : {"", "/", "M/0", "m/2147483648", "m/2147483648'", "m/-1", "m/x", "m/0H", "m/'",
                          "m/1 ", "m/4294967296", "x/0", "m/0/1''"}) {
    EXPECT_EQ(errorKind([&] { HD::parse(bad); }), WalletError::Kind::invalidKey) << bad;
  }
}

TEST(HD, Bip32Vectors) {
  for (const auto& v : kBip32) {
    // Some expected keys begin with a zero byte, such as the master key of the third seed. A
    // hardened child hashes its parent at the full 32 bytes, so dropping that zero would give a
    // wrong key at "m/0'" as well as a short one here.
    const auto key = HD::secp256k1Key(hdSeed(v.seedPrefix), v.path);
    EXPECT_EQ(platform::hexEncode(key.span()), v.key) << v.seedPrefix << " " << v.path;
    // The public key is computed from the key just derived, not from the table, so both columns
    // check the same derivation. The flag asks for the 33-byte compressed form.
    EXPECT_EQ(platform::hexEncode(Secp256k1::publicKey(key.span(), true)), v.publicKey) << v.path;
  }
}

TEST(HD, Slip10Ed25519Vectors) {
  for (const auto& v : kSlip10) {
    const auto key = HD::ed25519Seed(hdSeed(v.seedPrefix), v.path);
    EXPECT_EQ(platform::hexEncode(key.span()), v.key) << v.seedPrefix << " " << v.path;
    auto pub = platform::Ed25519::publicKey(key.span());
    // The public key comes back as an optional; stopping here keeps the next line from reading an
    // empty one.
    ASSERT_TRUE(pub);
    // Takes the last 64 hex digits, the 32 bytes of the key itself, so a row whose public key
    // carries a prefix byte would compare equally well.
    EXPECT_EQ(platform::hexEncode(*pub), v.publicKey.substr(v.publicKey.size() - 64)) << v.path;
  }
  // Ed25519 has no unhardened children.
  EXPECT_EQ(errorKind([&] { HD::ed25519Seed(hdSeed("00010203"), "m/0"); }), WalletError::Kind::invalidKey);
  // The first step is hardened and the second is not, so each step has to be checked and not just
  // the first.
  EXPECT_EQ(errorKind([&] { HD::ed25519Seed(hdSeed("00010203"), "m/0'/1"); }), WalletError::Kind::invalidKey);
  // The secp256k1 derivation accepts unhardened steps, but a malformed path must fail there with
  // the same kind of error.
  EXPECT_EQ(errorKind([&] { HD::secp256k1Key(hdSeed("00010203"), "M/0"); }), WalletError::Kind::invalidKey);
}

TEST(Secp256k1Wallet, SignRecoverAndErrors) {
  const Bytes key = unhex("c85ef7d79691fe79573b1a7064c19c1a9819ebdbd1faaab1a8ec92344438aaf4");
  // Signing takes a digest of exactly 32 bytes, which Keccak-256 provides.
  const Bytes digest = Hash::keccak256(platform::asBytes("brisel"));
  const auto sig = Secp256k1::sign(digest, key);
  // r and s take 32 bytes each. The recovery id is kept apart from them, so these 64 bytes alone
  // do not say which public key signed.
  EXPECT_EQ(sig.rs.size(), 64u);
  // Signing again must give the identical result, which holds only if the nonce is derived from
  // the key and the digest and not drawn at random.
  EXPECT_EQ(Secp256k1::sign(digest, key), sig);
  EXPECT_EQ(Secp256k1::recover(digest, sig.rs, sig.recid), Secp256k1::publicKey(key, false));
  // Recovery ids run from 0 to 3. An id outside that range, or a signature one byte short, yields
  // an empty result instead of an exception, because such values can arrive from outside.
  EXPECT_FALSE(Secp256k1::recover(digest, sig.rs, 4));
  EXPECT_FALSE(Secp256k1::recover(digest, Bytes(sig.rs.begin(), sig.rs.end() - 1), sig.recid));

  // The order of the curve group. A private key must lie between 1 and n - 1, so n is the smallest
  // value that is too large.
  const Bytes n = unhex("fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141");
  // Zero, the group order and a key of 31 bytes cover the lower edge, the upper edge and a wrong
  // length. Deriving the public key and signing must both refuse them, since either may be the
  // first to see a key.
  for (const Bytes& bad : {Bytes(32, 0), n, Bytes(31, 1)}) {
    EXPECT_EQ(errorKind([&] { Secp256k1::publicKey(bad, true); }), WalletError::Kind::invalidKey);
    EXPECT_EQ(errorKind([&] { Secp256k1::sign(digest, bad); }), WalletError::Kind::invalidKey);
  }
  // The tweak has to be below the group order too. The key itself is valid here, so the refusal
  // comes from the tweak.
  EXPECT_EQ(errorKind([&] { Secp256k1::tweakAdd(key, n); }), WalletError::Kind::invalidKey);
}

TEST(Secp256k1Wallet, SigningAnUnhashedMessageStopsTheProcess) {
  // Other tests in this binary leave threads behind; re-executing is the safe way to fork then.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A valid key of full length, so the digest, one byte short, is the only thing wrong with the
  // call.
  const Bytes key(32, 1);
  // A digest of the wrong length ends the process where a bad key throws a WalletError, so callers
  // can't catch it and carry on. The statement runs in a child process, which leaves the other
  // tests unharmed, and the empty pattern accepts whatever the child prints.
  EXPECT_DEATH(Secp256k1::sign(Bytes(31, 0), key), "");
}

}  // namespace
}  // namespace brisel::wallet
