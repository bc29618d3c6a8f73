/*
 * Starts three local HTTP servers that stand for the model sources, points the hosts kept in a
 * UserDefaults object at them, and checks the order SourceRace::rank returns together with the
 * requests the servers saw. The ModelSources tests need no server: they check how a list of names
 * is parsed, how a file or piece becomes a URL and Range header, and how a source converts to and
 * from JSON. The state shared within a race test is the defaults object and the
 * BRISEL_MODEL_SOURCES variable. In those tests serve has to run first, because it creates the
 * servers and sets the hosts that rank reads.
 */
#include "model/download/SourceRace.h"

#include "ModelTestSupport.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace brisel::model {
namespace {

using test::FileServer;
using test::ScopedEnv;
using Sources = std::vector<ModelSource>;
constexpr auto mirror = ModelSource::mirror;
constexpr auto huggingface = ModelSource::huggingface;
constexpr auto modelscope = ModelSource::modelscope;

const std::string model = "owner/Name";
const std::string revision = "0123456789abcdef0123456789abcdef01234567";

// How a test source answers a probe.
struct Answer {
  int status = 200;
  std::int64_t bytes = 0;  // body length; the server applies the Range header to it (206)
  std::chrono::milliseconds delay{0};
  bool ignoreRange = false;  // send `bytes` in full, as 200, whatever the Range header says
};

// The returned handler outlives this call and runs on the server's side, so it holds its own copy
// of the answer. The delay comes before the response is filled in, so the client waits for the
// first byte and not in the middle of the body.
FileServer::Handler answering(Answer answer) {
  return [answer](const httplib::Request&, httplib::Response& response) {
    std::this_thread::sleep_for(answer.delay);
    response.status = answer.status;
    if (answer.ignoreRange) {
      // A streamed body without a length is sent as it is, the Range header notwithstanding.
      auto sent = std::make_shared<std::int64_t>(0);
      const std::int64_t total = answer.bytes;
      // The library calls this provider again and again after the handler has returned. The
      // counter is therefore shared through a pointer and the total is copied; references to the
      // handler's locals would dangle.
      response.set_chunked_content_provider("application/octet-stream",
                                            [sent, total](std::size_t, httplib::DataSink& sink) {
                                              const std::string chunk(65536, 'x');
                                              // The total is checked before a chunk is written, so
                                              // the body is rounded up to a multiple of 65536
                                              // bytes. A total of 64 << 20 comes to exactly 1024
                                              // chunks.
                                              if (*sent >= total) {
                                                sink.done();
                                                return true;
                                              }
                                              *sent += static_cast<std::int64_t>(chunk.size());
                                              // A failed write, such as after the client has hung
                                              // up, returns false and ends the stream early.
                                              return sink.write(chunk.data(), chunk.size());
                                            });
      return;
    }
    response.set_content(std::string(static_cast<std::size_t>(answer.bytes), 'x'),
                         "application/octet-stream");
  };
}

class SourceRaceTest : public ::testing::Test {
 protected:
  // Calling this again replaces the servers, so their records of seen requests start empty. The
  // hosts are set last because the origins are known once the new servers exist.
  void serve(Answer mirrorAnswer, Answer huggingfaceAnswer, Answer modelscopeAnswer) {
    mirrorServer = std::make_unique<FileServer>(answering(mirrorAnswer));
    huggingfaceServer = std::make_unique<FileServer>(answering(huggingfaceAnswer));
    modelscopeServer = std::make_unique<FileServer>(answering(modelscopeAnswer));
    test::useHosts(defaults, mirrorServer->origin(), huggingfaceServer->origin(), modelscopeServer->origin());
  }
  // Dereferences all three servers, so serve must have been called before.
  std::size_t requests() const {
    return mirrorServer->seen().size() + huggingfaceServer->seen().size() + modelscopeServer->seen().size();
  }

  // Members are built in this order: the defaults file lies inside the temporary home, so home has
  // to come before defaults.
  brisel::test::TempHome home;
  platform::UserDefaults defaults{home.configHome() / "defaults.json"};
  // Clears the variable for the length of a test, since a value inherited from the shell would
  // make rank return that order without a race. A test that wants a forced order sets its own
  // ScopedEnv on top.
  ScopedEnv noForcedOrder{"BRISEL_MODEL_SOURCES", std::nullopt};
  std::unique_ptr<FileServer> mirrorServer, huggingfaceServer, modelscopeServer;
};

// Two files tie for the largest size and a smaller one stands first, so the choice of file to
// probe shows both the size rule and the tie rule.
const std::vector<ModelPin::File> smallFiles{{"config.json", 700, "", std::nullopt},
                                             {"tokenizer.json", 300000, "", std::nullopt},
                                             {"vocab.json", 300000, "", std::nullopt}};

TEST(ModelSourcesTest, ParsesTheForcedOrder) {
  // Commas separate names, and spaces or tabs around them are dropped. Empty and unknown entries
  // are skipped, duplicates stay, and case matters, so "HuggingFace,foo" has nothing left. That
  // yields no value at all, not an empty list.
  const std::pair<std::string, std::optional<Sources>> cases[] = {
      {"huggingface, mirror", Sources{huggingface, mirror}},
      {"HuggingFace,foo", std::nullopt},
      {"mirror,,mirror", Sources{mirror, mirror}},
      {"\tmodelscope \t,mirror", Sources{modelscope, mirror}},
      {"", std::nullopt},
      {",", std::nullopt},
      {"foo,huggingface,bar", Sources{huggingface}},
      {"mirror huggingface", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ModelSources::parse(text), expected);
  }
}

TEST(ModelSourcesTest, EnvironmentComesBeforeTheSetting) {
  brisel::test::TempHome home;
  platform::UserDefaults defaults(home.configHome() / "defaults.json");
  {
    ScopedEnv unset("BRISEL_MODEL_SOURCES", std::nullopt);
    EXPECT_EQ(ModelSources::forced(defaults), std::nullopt);
    defaults.set("briselModelSources", "modelscope");
    EXPECT_EQ(ModelSources::forced(defaults), Sources{modelscope});
  }
  {
    // The setting still holds "modelscope" from the block above, so this result shows which of the
    // two wins.
    ScopedEnv set("BRISEL_MODEL_SOURCES", "huggingface");
    EXPECT_EQ(ModelSources::forced(defaults), Sources{huggingface});
  }
  {
    // Set but empty: no override, even though the setting holds a valid list.
    ScopedEnv empty("BRISEL_MODEL_SOURCES", "");
    EXPECT_EQ(ModelSources::forced(defaults), std::nullopt);
  }
}

TEST(ModelSourcesTest, AddressesOfFilesAndPieces) {
  brisel::test::TempHome home;
  platform::UserDefaults defaults(home.configHome() / "defaults.json");
  test::useHosts(defaults, "https://m.example", "https://hf.example", "https://ms.example");
  EXPECT_EQ(ModelSources::address(defaults, mirror, "o/n", "rev", "model.safetensors"),
            "https://m.example/o/n/rev/model.safetensors");
  // Piece numbers are padded with zeros to at least three digits: 7 becomes 007, while 1234 below
  // keeps its four.
  EXPECT_EQ(ModelSources::address(defaults, mirror, "o/n", "rev", "model.safetensors", 7),
            "https://m.example/o/n/rev/model.safetensors.parts/007.bin");
  EXPECT_EQ(ModelSources::address(defaults, mirror, "o/n", "rev", "m", 1234),
            "https://m.example/o/n/rev/m.parts/1234.bin");
  EXPECT_EQ(ModelSources::address(defaults, huggingface, "o/n", "rev", "config.json"),
            "https://hf.example/o/n/resolve/rev/config.json");
  // ModelScope names its own owner and the master branch, never the pinned revision.
  EXPECT_EQ(ModelSources::address(defaults, modelscope, "o/n", "rev", "config.json"),
            "https://ms.example/models/BriselAiLabs/n/resolve/master/config.json");

  // Piece 1 has 134217728 as both its start and its length. The end of a Range header is
  // inclusive, so a hub is asked for bytes up to 134217728 + 134217728 - 1 = 268435455.
  const ModelSources::Piece piece{1, 134217728, 134217728};
  const auto mirrorPiece = ModelSources::request(defaults, mirror, "o/n", "rev", "model.safetensors", piece);
  ASSERT_TRUE(mirrorPiece);
  EXPECT_EQ(mirrorPiece->url, "https://m.example/o/n/rev/model.safetensors.parts/001.bin");
  // On the mirror a piece is a file of its own, so the URL alone selects it and no Range header is
  // sent.
  EXPECT_TRUE(mirrorPiece->headers.empty());
  EXPECT_EQ(mirrorPiece->method, "GET");

  for (const ModelSource hub : {huggingface, modelscope}) {
    const auto ranged = ModelSources::request(defaults, hub, "o/n", "rev", "model.safetensors", piece);
    ASSERT_TRUE(ranged);
    EXPECT_EQ(ranged->headers, (std::vector<platform::HttpHeader>{{"Range", "bytes=134217728-268435455"}}));
    const auto whole = ModelSources::request(defaults, hub, "o/n", "rev", "model.safetensors");
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->headers.empty());
  }

  // A host that does not parse and one with a scheme other than HTTP both give no request, so
  // callers must test the result before using it.
  test::useHosts(defaults, "not a url", "ftp://hf.example", "https://ms.example");
  EXPECT_FALSE(ModelSources::request(defaults, mirror, "o/n", "rev", "config.json"));
  EXPECT_FALSE(ModelSources::request(defaults, huggingface, "o/n", "rev", "config.json"));
}

TEST(ModelSourcesTest, RawValuesAndJson) {
  for (const ModelSource source : ModelSources::allCases) {
    const core::Json json = source;
    EXPECT_EQ(json, std::string(rawValue(source)));
    EXPECT_EQ(json.get<ModelSource>(), source);
  }
  // Reading is strict: the exact lower-case name is required, and a value that is not a string is
  // refused with the same exception type.
  EXPECT_THROW(core::Json("Mirror").get<ModelSource>(), core::DecodingError);
  EXPECT_THROW(core::Json(1).get<ModelSource>(), core::DecodingError);
}

TEST_F(SourceRaceTest, ForcedOrderIsReturnedWithoutProbing) {
  serve({200, 300000}, {200, 300000}, {200, 300000});
  ScopedEnv forced("BRISEL_MODEL_SOURCES", "huggingface, mirror");
  // The forced order replaces the candidates instead of filtering them: neither returned source is
  // in the list passed here.
  EXPECT_EQ(SourceRace::rank(defaults, model, std::nullopt, revision, smallFiles, {modelscope}),
            (Sources{huggingface, mirror}));
  EXPECT_EQ(requests(), 0u);
}

TEST_F(SourceRaceTest, NoFilesReturnsTheCandidates) {
  serve({200, 300000}, {200, 300000}, {200, 300000});
  // With no file there is nothing to time, so the candidates come back in the order given.
  EXPECT_EQ(SourceRace::rank(defaults, model, std::nullopt, revision, {}, {modelscope, mirror}),
            (Sources{modelscope, mirror}));
  EXPECT_EQ(requests(), 0u);
}

TEST_F(SourceRaceTest, SmallFileIsProbedWholeAtItsOwnAddress) {
  serve({200, 300000}, {200, 300000}, {200, 300000});
  const auto ranked = SourceRace::rank(defaults, model, std::nullopt, revision, smallFiles,
                                       {mirror, huggingface, modelscope});
  // The servers answer equally fast, so the winner depends on timing and just the number of ranked
  // sources is checked.
  EXPECT_EQ(ranked.size(), 3u);

  // The largest file, the first among equals, from byte 0 to its last byte.
  ASSERT_EQ(mirrorServer->seen().size(), 1u);
  EXPECT_EQ(mirrorServer->seen()[0].path, "/owner/Name/" + revision + "/tokenizer.json");
  EXPECT_EQ(mirrorServer->seen()[0].range, "bytes=0-299999");
  ASSERT_EQ(huggingfaceServer->seen().size(), 1u);
  EXPECT_EQ(huggingfaceServer->seen()[0].path, "/owner/Name/resolve/" + revision + "/tokenizer.json");
  EXPECT_EQ(huggingfaceServer->seen()[0].range, "bytes=0-299999");
  ASSERT_EQ(modelscopeServer->seen().size(), 1u);
  EXPECT_EQ(modelscopeServer->seen()[0].path, "/models/BriselAiLabs/Name/resolve/master/tokenizer.json");
}

TEST_F(SourceRaceTest, PiecedWeightsAreProbedOnTheMirrorsFirstPiece) {
  serve({200, 600000}, {200, 600000}, {200, 600000});
  const ModelPin::File weights{"model.safetensors", 2000000, "", std::vector<std::string>{"a", "b"}};
  // The pin's 1000000 divides the 2000000-byte file into two pieces, matching its two strings.
  const ModelPin pin{revision, 1000000, {weights}};
  SourceRace::rank(defaults, model, pin, revision, {weights}, {mirror, huggingface});
  ASSERT_EQ(mirrorServer->seen().size(), 1u);
  EXPECT_EQ(mirrorServer->seen()[0].path, "/owner/Name/" + revision + "/model.safetensors.parts/000.bin");
  // A probe is capped at 524288 bytes, less than the first piece, and the hub below is asked for
  // the same range of the whole file so that the times compare like with like.
  EXPECT_EQ(mirrorServer->seen()[0].range, "bytes=0-524287");
  ASSERT_EQ(huggingfaceServer->seen().size(), 1u);
  EXPECT_EQ(huggingfaceServer->seen()[0].path, "/owner/Name/resolve/" + revision + "/model.safetensors");
  EXPECT_EQ(huggingfaceServer->seen()[0].range, "bytes=0-524287");

  // Without a pin the same file is not pieced: the mirror is probed at the whole file.
  serve({200, 600000}, {200, 600000}, {200, 600000});
  SourceRace::rank(defaults, model, std::nullopt, revision, {weights}, {mirror});
  // One request and not two, because serve has replaced the server that recorded the earlier
  // probe.
  ASSERT_EQ(mirrorServer->seen().size(), 1u);
  EXPECT_EQ(mirrorServer->seen()[0].path, "/owner/Name/" + revision + "/model.safetensors");
}

// Sources that answer come first, the fastest leading. Failed ones follow with the mirror before
// huggingface, whatever the candidate order, and a failed modelscope is dropped, so the result can
// be empty.
TEST_F(SourceRaceTest, RanksByAnswerAndTime) {
  using namespace std::chrono_literals;
  const Answer ok{200, 300000};
  // The 400 ms delay is far longer than a local transfer of 300000 bytes, which keeps the slow
  // rows from depending on chance.
  const Answer slow{200, 300000, 400ms};
  const Answer missing{404, 0};
  // A success status with 1000 of the 300000 expected bytes must not win by being quick; the 500
  // answer below has the full length and must lose by its status.
  const Answer short1000{200, 1000};
  const Answer serverError{500, 300000};
  struct Case {
    std::string name;
    Answer mirror, huggingface, modelscope;
    Sources candidates;
    Sources expected;
  };
  const Case cases[] = {
      {"mirror 404, hub answers", missing, ok, ok, {mirror, huggingface}, {huggingface, mirror}},
      {"modelscope fails, hub answers", ok, ok, missing, {modelscope, huggingface}, {huggingface}},
      {"nothing answers",
       missing,
       missing,
       missing,
       {modelscope, huggingface, mirror},
       {mirror, huggingface}},
      {"only modelscope, failing", ok, ok, missing, {modelscope}, {}},
      {"short body", short1000, ok, ok, {mirror, huggingface}, {huggingface, mirror}},
      {"server error with a body", serverError, ok, ok, {mirror, huggingface}, {huggingface, mirror}},
      {"slow mirror", slow, ok, ok, {mirror, huggingface}, {huggingface, mirror}},
      {"slow hub", ok, slow, ok, {huggingface, mirror}, {mirror, huggingface}},
      {"modelscope answers",
       missing,
       missing,
       ok,
       {mirror, modelscope, huggingface},
       {modelscope, mirror, huggingface}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serve(c.mirror, c.huggingface, c.modelscope);
    EXPECT_EQ(SourceRace::rank(defaults, model, std::nullopt, revision, smallFiles, c.candidates),
              c.expected);
  }
}

TEST_F(SourceRaceTest, UnusableAddressLosesItsTime) {
  serve({200, 300000}, {200, 300000}, {200, 300000});
  // Set after serve, which would otherwise overwrite it with the test server's address. The
  // unclosed bracket makes the URL unusable, yet the mirror stays in the result, behind the hub
  // that answered.
  defaults.set("briselModelMirrorHost", "http://[bad");
  EXPECT_EQ(SourceRace::rank(defaults, model, std::nullopt, revision, smallFiles, {mirror, huggingface}),
            (Sources{huggingface, mirror}));
}

// A server that ignores the range would otherwise send the whole weights file during the race.
TEST_F(SourceRaceTest, ProbeStopsReadingAtItsLength) {
  // The body is 67108864 bytes against a probe of 300000, which is covered within the first five
  // chunks. The overlong 200 answer still counts as a success, so the mirror moves ahead of the
  // hub that returns 404.
  Answer whole{200, 64 << 20};
  whole.ignoreRange = true;
  serve(whole, {404, 0}, {404, 0});
  EXPECT_EQ(SourceRace::rank(defaults, model, std::nullopt, revision, smallFiles, {huggingface, mirror}),
            (Sources{mirror, huggingface}));
}

}  // namespace
}  // namespace brisel::model
