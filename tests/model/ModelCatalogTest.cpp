/*
 * Checks the catalog's compiled-in facts and the rules that turn them into answers. A test goes
 * from an id through ModelCatalog::spec to a ModelSpec, and from there through pin() to a
 * ModelPin, which is empty when nothing is pinned for that id and revision. Device memory comes
 * from a static source, so the tests that depend on it set that source before they ask. The last
 * tests take ModelPin by itself and cover its JSON form in both directions, including the keys it
 * insists on.
 */
#include "model/store/ModelCatalog.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <regex>

namespace brisel::model {
namespace {

using test::FixedMemory;
using test::GiB;

// The rows sit on both sides of the limits of 7 and 5 GB that the listing test expects. 6.5 GiB
// rounds to 7 and lets the full model in; one byte less rounds to 6 and leaves Lite. At 4 GB
// neither model fits and the default is still Lite, so being the default is no promise of fitting.
TEST(ModelCatalogTest, MemoryDecidesDefaultAndFit) {
  struct Case {
    std::uint64_t bytes;
    int gb;
    bool fullIsDefault;
    bool fullFits;
    bool liteFits;
  };
  const Case cases[] = {
      {6 * GiB, 6, false, false, true},
      {8 * GiB, 8, true, true, true},
      {13 * GiB / 2, 7, true, true, true},  // 6.5 GiB rounds half away from zero
      {6 * GiB + GiB / 2 - 1, 6, false, false, true},
      {4 * GiB, 4, false, false, false},
      {16 * GiB, 16, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Made anew for each row and before the first catalog call, because those calls are static and
    // take no memory argument.
    FixedMemory memory(c.bytes);
    EXPECT_EQ(ModelCatalog::deviceMemoryGB(), c.gb);
    EXPECT_EQ(ModelCatalog::defaultID(), c.fullIsDefault ? ModelCatalog::fullID() : ModelCatalog::liteID());
    EXPECT_EQ(ModelCatalog::fits(ModelCatalog::spec(ModelCatalog::fullID())), c.fullFits);
    EXPECT_EQ(ModelCatalog::fits(ModelCatalog::spec(ModelCatalog::liteID())), c.liteFits);
  }
}

TEST(ModelCatalogTest, SystemMemoryIsReadWithoutOverride) {
  // A null source goes back to reading the machine. The figure depends on the host, so only its
  // being above zero can be checked.
  ModelCatalog::setPhysicalMemorySource(nullptr);
  EXPECT_GT(ModelCatalog::deviceMemoryGB(), 0);
}

TEST(ModelCatalogTest, ListsFullThenLiteUnderOneOwner) {
  const auto& all = ModelCatalog::all();
  // The lines below index both entries, so a wrong count has to end the test here.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, ModelCatalog::fullID());
  EXPECT_EQ(all[1].id, ModelCatalog::liteID());

  // Forty lower-case hex digits over the whole string: a pinned model names one exact revision,
  // and a branch name such as "main" would fail.
  const std::regex revision("[0-9a-f]{40}");
  for (const auto& spec : all) {
    EXPECT_TRUE(std::regex_match(spec.revision, revision)) << spec.revision;
    EXPECT_TRUE(spec.supported);
  }
  // For "x/y" this gives "x". Without a slash, find returns npos and the whole id counts as the
  // owner.
  const auto owner = [](const std::string& id) { return id.substr(0, id.find('/')); };
  EXPECT_EQ(owner(all[0].id), owner(all[1].id));
  EXPECT_FALSE(owner(all[0].id).empty());
  EXPECT_EQ(all[0].id.substr(all[0].id.find('/') + 1), "Brisel-1.2-4B-MLX-4bit");
  EXPECT_EQ(all[1].id.substr(all[1].id.find('/') + 1), "Brisel-1.1-Lite-MLX-4bit");

  EXPECT_EQ(all[0].name, "Brisel 1.2");
  EXPECT_EQ(all[0].detail, "Brisel's full model, trained on its trading tools. Private, offline.");
  // A rounded figure for display: the seven pinned files of the full model add up to 2274520632
  // bytes. Exact sizes belong to the pin.
  EXPECT_EQ(all[0].approxBytes, 2270000000);
  EXPECT_EQ(all[0].minMemoryGB, 7);
  EXPECT_EQ(all[1].name, "Brisel 1.1 Lite");
  EXPECT_EQ(all[1].detail, "Smaller and quicker. Leaves more memory for your other apps.");
  EXPECT_EQ(all[1].approxBytes, 980000000);
  EXPECT_EQ(all[1].minMemoryGB, 5);
}

// The compiled-in pins must describe the published files exactly: the fetch downloads and checks
// precisely what they list.
TEST(ModelCatalogTest, PinsListThePublishedFiles) {
  struct Expected {
    std::string id;
    std::vector<std::pair<std::string, std::int64_t>> files;
    std::size_t pieces;
  };
  // Files are compared by index, so the order in the pin counts too; both lists run from the
  // smallest file to the largest.
  const Expected expected[] = {
      {ModelCatalog::fullID(),
       {{"generation_config.json", 174},
        {"tokenizer_config.json", 730},
        {"config.json", 2014},
        {"chat_template.jinja", 8571},
        {"model.safetensors.index.json", 63964},
        {"tokenizer.json", 11422650},
        {"model.safetensors", 2263022529}},
       17},
      {ModelCatalog::liteID(),
       {{"special_tokens_map.json", 613},
        {"added_tokens.json", 707},
        {"config.json", 937},
        {"tokenizer_config.json", 9706},
        {"model.safetensors.index.json", 49731},
        {"vocab.json", 2776833},
        {"tokenizer.json", 11422654},
        {"model.safetensors", 968080210}},
       8},
  };
  const std::regex digest("[0-9a-f]{64}");
  ASSERT_EQ(ModelPins::all().size(), 2u);
  for (const auto& e : expected) {
    SCOPED_TRACE(e.id);
    // Goes through the spec, so this also fails when the catalog's revision and the pin's revision
    // drift apart.
    const auto pin = ModelCatalog::spec(e.id).pin();
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->pieceSize, 134217728);
    ASSERT_EQ(pin->files.size(), e.files.size());
    for (std::size_t i = 0; i < e.files.size(); ++i) {
      const auto& file = pin->files[i];
      EXPECT_EQ(file.path, e.files[i].first);
      EXPECT_EQ(file.size, e.files[i].second);
      EXPECT_TRUE(std::regex_match(file.sha256, digest)) << file.path;
      // Exactly the files larger than a piece are fetched in pieces, one digest per piece.
      if (file.size > pin->pieceSize) {
        ASSERT_TRUE(file.pieces) << file.path;
        // Division rounded up. The full weights fill 16 pieces of 134217728 bytes and leave
        // 115538881 over, which makes 17; the Lite weights fill 7 and need an 8th.
        EXPECT_EQ(static_cast<std::int64_t>(file.pieces->size()),
                  (file.size + pin->pieceSize - 1) / pin->pieceSize);
        EXPECT_EQ(file.pieces->size(), e.pieces);
        for (const auto& piece : *file.pieces) EXPECT_TRUE(std::regex_match(piece, digest));
      } else {
        EXPECT_FALSE(file.pieces) << file.path;
      }
    }
  }
}

// An id outside the catalog still gives a usable spec: the last non-empty component becomes the
// name, the revision is "main", and zeros stand where nothing is known. The id itself stays as
// given, trailing slash included.
TEST(ModelCatalogTest, UncataloguedIdsGetStandaloneSpecs) {
  const std::pair<std::string, std::string> cases[] = {
      {"someone/Other-Model", "Other-Model"},
      {"someone/Other-Model/", "Other-Model"},  // empty components are dropped
      {"solo", "solo"},
      {"", ""},
      {"a//b", "b"},
  };
  for (const auto& [id, name] : cases) {
    SCOPED_TRACE(id);
    const ModelSpec spec = ModelCatalog::spec(id);
    EXPECT_EQ(spec.id, id);
    EXPECT_EQ(spec.name, name);
    EXPECT_EQ(spec.revision, "main");
    EXPECT_EQ(spec.detail, "");
    EXPECT_EQ(spec.approxBytes, 0);
    EXPECT_EQ(spec.minMemoryGB, 0);
    EXPECT_TRUE(spec.supported);
    EXPECT_FALSE(spec.pin());
  }
}

TEST(ModelCatalogTest, PinRequiresTheSameRevision) {
  ModelSpec spec = ModelCatalog::spec(ModelCatalog::fullID());
  ASSERT_TRUE(spec.pin());
  EXPECT_EQ(spec.pin()->revision, spec.revision);
  // The id still matches, but a pin for one revision must not be used to check the files of
  // another.
  spec.revision = std::string(40, '0');
  EXPECT_FALSE(spec.pin());
}

TEST(ModelCatalogTest, SpecsCompareAndHashByEveryField) {
  const ModelSpec a = ModelCatalog::spec(ModelCatalog::fullID());
  ModelSpec b = a;
  EXPECT_EQ(a, b);
  // Hashes are compared for equal specs only, since unequal ones may collide.
  EXPECT_EQ(std::hash<ModelSpec>{}(a), std::hash<ModelSpec>{}(b));
  b.supported = false;
  EXPECT_NE(a, b);
}

TEST(ModelPinTest, DecodesAndEncodesItsJsonForm) {
  // The input mixes three forms of "pieces": absent, a list and null. Absent and null both decode
  // to an empty optional, and the unknown key "extra" is ignored.
  const auto pin = core::Json::parse(R"({
    "revision": "abc", "pieceSize": 4, "extra": true,
    "files": [
      {"path": "a.json", "size": 3, "sha256": "aa"},
      {"path": "b.bin", "size": 6, "sha256": "bb", "pieces": ["p0", "p1"]},
      {"path": "c.json", "size": 1, "sha256": "cc", "pieces": null}
    ]})")
                       .get<ModelPin>();
  EXPECT_EQ(pin.revision, "abc");
  EXPECT_EQ(pin.pieceSize, 4);
  ASSERT_EQ(pin.files.size(), 3u);
  EXPECT_FALSE(pin.files[0].pieces);
  EXPECT_EQ(pin.files[1].pieces, (std::vector<std::string>{"p0", "p1"}));
  EXPECT_FALSE(pin.files[2].pieces);

  const core::Json encoded = pin;
  EXPECT_FALSE(encoded["files"][0].contains("pieces"));
  EXPECT_EQ(encoded["files"][1]["pieces"].size(), 2u);
  EXPECT_FALSE(encoded.contains("extra"));
  // The null of the third file was written back as an absent key, yet the decoded pin is equal, so
  // the round trip loses nothing that matters.
  EXPECT_EQ(encoded.get<ModelPin>(), pin);
}

TEST(ModelPinTest, RejectsMissingOrMistypedRequiredKeys) {
  const char* cases[] = {
      R"({"revision": "r", "files": []})",
      R"({"pieceSize": 1, "files": []})",
      R"({"revision": "r", "pieceSize": 1})",
      R"({"revision": "r", "pieceSize": "1", "files": []})",
      R"({"revision": "r", "pieceSize": 1, "files": [{"path": "a", "sha256": "x"}]})",
      R"({"revision": "r", "pieceSize": 1, "files": [{"path": "a", "size": 1}]})",
      R"({"revision": "r", "pieceSize": 1, "files": [{"path": "a", "size": 1, "sha256": "x", "pieces": [1]}]})",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // The texts are valid JSON, so the error comes from the conversion, and it must arrive as
    // core::DecodingError rather than as the JSON library's own type.
    EXPECT_THROW(core::Json::parse(text).get<ModelPin>(), core::DecodingError);
  }
}

}  // namespace
}  // namespace brisel::model
