/*
 * Tests the engine below the agents: loading and unloading a model folder, generating from raw
 * ChatML prompts and the prompt cache left behind. The first group needs no loaded model and
 * checks what is derived from a folder's files, namely sampling parameters, model family and
 * template rewrite. The others load a small model whose folder sets temperature 0, so decoding is
 * greedy and texts and token counts can be compared between runs. A generation needs a successful
 * load first, and an interruption stays in force until the reply is ended and a new one begins.
 */
#include "model/engine/LocalEngine.h"

#include "LocalModelFolder.h"
#include "model/runtime/TokenizerBridge.h"
#include "platform/AtomicFile.h"
#include "model/runtime/ThreadPool.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace brisel::model {
namespace {

namespace fs = std::filesystem;
using Family = core::BriselPrompt::Family;

// The id has no "lite" in it, so the family has to be worked out from the folder's files.
const std::string kID = "brisel-ai/Brisel-Test";

// Creates missing parent folders and replaces an existing file. Binary mode keeps newlines and
// bytes such as 0xFF exactly as given.
void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

class LocalEngineTest : public ::testing::Test {
 protected:
  // Every test gets a fresh folder, since a load may rewrite the chat template inside it.
  void SetUp() override { test::writeModelFolder(folder()); }
  fs::path folder() const { return home.root() / "model"; }

  // Loaded on first use and then shared by all the tests in the process. It gives the expected
  // token counts without asking the engine.
  static const runtime::TokenizerBridge& tokenizer() {
    static const runtime::TokenizerBridge bridge =
        runtime::TransformersTokenizerLoader{}.load(test::qwenTokenizerFolder());
    return bridge;
  }
  static std::vector<std::int32_t> encode(const std::string& text) { return tokenizer().encode(text, false); }

  struct Outcome {
    std::string text;
    runtime::GenerateCompletionInfo info;
  };
  // With a limit, the engine's own parameters are copied and only maxTokens changes. With nullopt
  // none are passed and the engine uses its own, including the limit of 1024. If the engine
  // throws, the text gathered so far is lost with the outcome.
  Outcome generate(LocalEngine& engine, const std::string& prompt, std::optional<int> maxTokens) {
    Outcome outcome;
    std::optional<runtime::GenerateParameters> parameters;
    if (maxTokens) {
      parameters = engine.parameters();
      parameters->maxTokens = *maxTokens;
    }
    // Text arrives in pieces and is joined here; the token counts come through the second
    // callback.
    engine.generate(
        prompt, parameters, [&](const std::string& text) { outcome.text += text; },
        [&](const runtime::GenerateCompletionInfo& info) { outcome.info = info; });
    return outcome;
  }

  brisel::test::TempHome home;
  runtime::ThreadPool pool{runtime::ThreadPool::configuredThreadCount()};
  runtime::ModelFactory factory{pool};
};

// Shared by the prompts below, so that a prompt which differs only in its user turn can still
// reuse these tokens from the cache.
const std::string kSystem = "<|im_start|>system\nYou are a helpful assistant on this computer.<|im_end|>\n";
const std::string kFirst =
    kSystem + "<|im_start|>user\nWhat is the price of ether?<|im_end|>\n<|im_start|>assistant\n";

// ---- Folder rules: parameters, family and template ----

TEST(LocalEngineParameters, FromGenerationConfig) {
  struct Case {
    std::string name;
    // Nullopt means that no file is written, which is not the same as an empty or broken one.
    std::optional<std::string> file;
    float temperature, topP;
    int topK;
    float penalty;
    bool folder = false;  // generation_config.json is a folder
  };
  // A file can only lower temperature and top_p, to at most 0.6 and 0.9, and only raise the
  // penalty, from 1.05: 0.7 becomes 0.6, 0.3 stays, a penalty of 1.0 becomes 1.05 and 1.3 stays.
  // top_k loses its fraction, so 7.9 gives 7, and 1e30 falls back to 0. A value of the wrong type
  // loses only itself, while a file that cannot be parsed loses every value.
  const Case cases[] = {
      {"no file", std::nullopt, 0.6f, 0.9f, 0, 1.05f},
      {"capped and floored", R"({"temperature":0.7,"top_p":0.95,"top_k":20,"repetition_penalty":1.0})", 0.6f,
       0.9f, 20, 1.05f},
      {"greedy", R"({"temperature":0.7,"top_p":0.95,"top_k":20,"repetition_penalty":1.0,"do_sample":false})",
       0.f, 0.9f, 20, 1.05f},
      {"do_sample true changes nothing", R"({"do_sample":true,"temperature":0.3})", 0.3f, 0.9f, 0, 1.05f},
      {"lower values kept", R"({"temperature":0.2,"top_p":0.5,"top_k":7.9,"repetition_penalty":1.3})", 0.2f,
       0.5f, 7, 1.3f},
      {"not numbers", R"({"temperature":"hot","top_p":null,"top_k":"20","repetition_penalty":[1]})", 0.6f,
       0.9f, 0, 1.05f},
      {"top_k out of range", R"({"top_k":1e30})", 0.6f, 0.9f, 0, 1.05f},
      {"broken JSON", R"({"temperature":0.1)", 0.6f, 0.9f, 0, 1.05f},
      {"not an object", R"([0.1, 0.2])", 0.6f, 0.9f, 0, 1.05f},
      // Past a model file's depth, or unreadable, the whole file counts as broken.
      {"nested 60,000 deep",
       R"({"temperature":0.1,"eos_token_id":)" + std::string(60000, '[') + std::string(60000, ']') + "}",
       0.6f, 0.9f, 0, 1.05f},
      {"a folder in its place", std::nullopt, 0.6f, 0.9f, 0, 1.05f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    brisel::test::TempHome home;
    if (c.file) write(home.root() / "generation_config.json", *c.file);
    // A folder under this name exists but cannot be read as a file; the result must be the
    // defaults and not an exception.
    if (c.folder) fs::create_directories(home.root() / "generation_config.json");
    const auto p = LocalEngine::parameters(home.root());
    EXPECT_FLOAT_EQ(p.temperature, c.temperature);
    EXPECT_FLOAT_EQ(p.topP, c.topP);
    EXPECT_EQ(p.topK, c.topK);
    // Asserted because the next line dereferences it.
    ASSERT_TRUE(p.repetitionPenalty);
    EXPECT_FLOAT_EQ(*p.repetitionPenalty, c.penalty);
    // These three are the same in every case, whatever the file says.
    EXPECT_EQ(p.repetitionContextSize, 256);
    EXPECT_EQ(p.maxTokens, 1024);
    EXPECT_FLOAT_EQ(p.minP, 0.f);
  }
}

TEST(LocalEngineFamily, DetectionAndTemplateRewrite) {
  // The rewrite needs two marks together: the ChatML start token and enable_thinking. This string
  // has the first, the next one has both.
  const std::string chatml = "{{'<|im_start|>' + message.role}}";
  const std::string thinkingChatml = chatml + "{% if enable_thinking %}{% endif %}";
  // A raw string, so each \n stays a backslash and an n, as template source may spell it. The
  // rewritten template holds real line breaks in the same place, and detection has to accept both
  // forms.
  const std::string literalThink = R"({{- '<|im_start|>assistant\n<think>\n\n</think>\n\n' }})";
  struct Case {
    std::string name;
    std::string id;
    std::optional<std::string> jinja;
    std::optional<std::string> tokenizerConfig;
    Family family;
    bool rewritten;
  };
  // The id decides first, then the jinja file, then chat_template in the tokenizer config if the
  // jinja file is missing or empty. Detection and rewrite are separate: a thinking model keeps its
  // template unless that template is also ChatML. The invalid UTF-8 case contains both marks and
  // still counts as instruct, with its file untouched.
  const Case cases[] = {
      {"lite id wins", "owner/Model-Lite-1B", chatml, std::nullopt, Family::thinking, false},
      {"thinking ChatML template", "owner/Model", thinkingChatml, std::nullopt, Family::thinking, true},
      {"enable_thinking without ChatML", "owner/Model", "{% if enable_thinking %}{% endif %}", std::nullopt,
       Family::thinking, false},
      {"closed think block literal", "owner/Model", literalThink, std::nullopt, Family::thinking, false},
      {"plain ChatML", "owner/Model", chatml, std::nullopt, Family::instruct, false},
      {"template from tokenizer config", "owner/Model", std::nullopt,
       R"({"chat_template":"{% if enable_thinking %}{% endif %}"})", Family::thinking, false},
      {"empty jinja falls back", "owner/Model", "", R"({"chat_template":"x enable_thinking"})",
       Family::thinking, false},
      {"template that is not text", "owner/Model", std::nullopt, R"({"chat_template":["enable_thinking"]})",
       Family::instruct, false},
      {"invalid UTF-8 jinja", "owner/Model", "enable_thinking <|im_start|> \xff", std::nullopt,
       Family::instruct, false},
      {"tokenizer config past a model file's depth", "owner/Model", std::nullopt,
       R"({"chat_template":"enable_thinking","x":)" + std::string(60000, '[') + std::string(60000, ']') + "}",
       Family::instruct, false},
      {"nothing", "owner/Model", std::nullopt, std::nullopt, Family::instruct, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    brisel::test::TempHome home;
    const auto dir = home.root();
    if (c.jinja) write(dir / "chat_template.jinja", *c.jinja);
    if (c.tokenizerConfig) write(dir / "tokenizer_config.json", *c.tokenizerConfig);
    // Asked before the rewrite, because the rewrite may replace the very text that the family is
    // read from.
    EXPECT_EQ(LocalEngine::family(c.id, dir), c.family);
    LocalEngine::closeThinkInTemplate(dir);
    // Fails only if the case wrote no jinja file and one exists now.
    EXPECT_FALSE(!c.jinja && fs::exists(dir / "chat_template.jinja")) << "the template is never created";
    if (c.jinja) {
      const auto now = platform::readFile(dir / "chat_template.jinja");
      // Compares the whole file, so a template that is not rewritten must keep every byte, even
      // when it is empty or invalid.
      EXPECT_EQ(*now, c.rewritten ? LocalEngine::closedThinkTemplate() : *c.jinja);
    }
  }
}

TEST(LocalEngineFamily, ClosedTemplateIsExact) {
  const auto& text = LocalEngine::closedThinkTemplate();
  // These counts change with almost any edit of the template, even of its whitespace, and have to
  // be updated along with it.
  EXPECT_EQ(text.size(), 382u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 23);
  EXPECT_EQ(text.back(), '}');
  // The \n here are real line breaks, unlike those in the raw string of the test above.
  EXPECT_NE(text.find("{{- '<|im_start|>assistant\n<think>\n\n</think>\n\n' }}\n{%- endif %}"),
            std::string::npos);
}

// The rewrite removes "enable_thinking"; the next launch must still see a thinking model.
TEST_F(LocalEngineTest, FamilyStaysThinkingAcrossLoadsAfterRewrite) {
  // Has both marks, so the first load is bound to rewrite it.
  write(folder() / "chat_template.jinja", "{{'<|im_start|>'}}{% if enable_thinking %}{% endif %}");
  // Removed first because fs::copy_file fails by default when the target exists.
  fs::remove(folder() / "tokenizer_config.json");
  fs::copy_file(test::qwenTokenizerFolder() / "tokenizer_config.json", folder() / "tokenizer_config.json");
  test::setTokenizerConfig(folder(), "chat_template", "{{ messages }}");  // nothing to detect there
  // The first round detects enable_thinking, the second only the closed think block in the
  // rewritten template. Each round has a new engine, so nothing can be remembered in memory.
  for (int launch = 0; launch < 2; ++launch) {
    SCOPED_TRACE(launch);
    LocalEngine engine(factory);
    ASSERT_TRUE(engine.load(kID, folder()).has_value());
    EXPECT_EQ(engine.family(), Family::thinking);
    EXPECT_EQ(*platform::readFile(folder() / "chat_template.jinja"), LocalEngine::closedThinkTemplate());
  }
}

// ---- Loading and unloading ----

TEST_F(LocalEngineTest, LoadOnceJoinAndUnload) {
  LocalEngine engine(factory);
  EXPECT_FALSE(engine.hasModel());
  // Generating without a model throws the same exception as a stopped generation, so callers have
  // one case to handle.
  EXPECT_THROW(generate(engine, kFirst, 1), GenerationCancelled);

  // load returns a value to the caller that did the loading and nullopt to one that joined it or
  // found the model loaded. Which thread wins is open, so only the sum is checked. Each thread
  // writes its own slot, and both are read after the join.
  std::optional<double> results[2];
  std::thread other([&] { results[1] = engine.load(kID, folder()); });
  results[0] = engine.load(kID, folder());
  other.join();
  EXPECT_EQ(int(results[0].has_value()) + int(results[1].has_value()), 1) << "one load, one joined";
  EXPECT_EQ(engine.loadedID(), kID);
  EXPECT_TRUE(engine.hasModel());
  EXPECT_EQ(engine.load(kID, folder()), std::nullopt) << "already loaded";
  EXPECT_FLOAT_EQ(engine.parameters().temperature, 0.f);

  // Fills the cache, so that the unloads below have something to keep or to drop.
  generate(engine, kFirst, 2);
  EXPECT_TRUE(engine.cacheState().hasCache);

  // An unload that names an id acts only if that model is the loaded one, so a late request for
  // one model cannot remove another.
  engine.unload("someone/else");
  EXPECT_EQ(engine.loadedID(), kID) << "another id changes nothing";
  EXPECT_TRUE(engine.cacheState().hasCache);

  engine.unload(kID);
  EXPECT_FALSE(engine.hasModel());
  EXPECT_EQ(engine.loadedID(), std::nullopt);
  // The cache belongs to the model and must go with it, or a later model would continue from
  // foreign keys.
  EXPECT_FALSE(engine.cacheState().hasCache);
  EXPECT_TRUE(engine.cacheState().tokens.empty());
  EXPECT_THROW(generate(engine, kFirst, 1), GenerationCancelled);
}

// Loads of two models that overlap: whichever ends up loaded, its family and parameters are its own.
TEST_F(LocalEngineTest, OverlappingLoadsOfTwoModelsStayConsistent) {
  // Differs from the default folder in both temperature and template. The pairs are thinking with
  // 0 and instruct with 0.2, so parameters of one model mixed with the family of the other would
  // fail.
  const auto other = home.root() / "other";
  test::writeModelFolder(other, R"({"temperature": 0.2})");
  test::setTokenizerConfig(other, "chat_template", "{{ messages }}");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    LocalEngine engine(factory);
    std::thread first([&] { engine.load("owner/Model-Lite", folder()); });
    std::thread second([&] { engine.load("owner/Plain", other); });
    first.join();
    second.join();
    ASSERT_TRUE(engine.loadedID());
    // Either load may finish last, so the test takes the id that won and checks the rest against
    // it.
    if (*engine.loadedID() == "owner/Plain") {
      EXPECT_EQ(engine.family(), Family::instruct);
      EXPECT_FLOAT_EQ(engine.parameters().temperature, 0.2f);
    } else {
      EXPECT_EQ(engine.family(), Family::thinking);
      EXPECT_FLOAT_EQ(engine.parameters().temperature, 0.f);
    }
  }
}

TEST_F(LocalEngineTest, FailedLoadLeavesNothingLoaded) {
  LocalEngine engine(factory);
  // A working model is loaded first, to show that a failed load does not fall back to the one
  // before it.
  ASSERT_TRUE(engine.load(kID, folder()));
  const auto broken = home.root() / "broken";
  test::writeModelFolder(broken);
  // Valid JSON that names the model type and nothing else, so the load fails on missing settings
  // and not on parsing.
  write(broken / "config.json", "{\"model_type\": \"qwen3\"}");
  EXPECT_ANY_THROW(engine.load("owner/broken", broken));
  EXPECT_FALSE(engine.hasModel());
  EXPECT_EQ(engine.loadedID(), std::nullopt);
  EXPECT_THROW(generate(engine, kFirst, 1), GenerationCancelled);
}

TEST_F(LocalEngineTest, UnloadStopsARunningGeneration) {
  LocalEngine engine(factory);
  ASSERT_TRUE(engine.load(kID, folder()));
  // Set by the first piece of text, so the unload arrives while tokens are really being produced.
  std::atomic<bool> started = false;
  // An exception that leaves a thread's function ends the process, so it is caught there and
  // carried to the test thread, which reads it after the join.
  std::exception_ptr failure;
  std::thread reply([&] {
    try {
      // Runs with the full limit, which leaves time for the unload to arrive before the reply ends
      // by itself.
      engine.generate(
          kFirst, std::nullopt, [&](const std::string&) { started = true; }, nullptr);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  while (!started) std::this_thread::yield();
  engine.unload();
  reply.join();
  ASSERT_TRUE(failure);
  EXPECT_THROW(std::rethrow_exception(failure), GenerationCancelled);
  // A generation stopped from outside must not be reported as one that ran into the token limit.
  EXPECT_FALSE(engine.lastCut());
  EXPECT_FALSE(engine.cacheState().hasCache);
}

// ---- The prompt cache ----

TEST_F(LocalEngineTest, PromptCacheReuse) {
  LocalEngine engine(factory);
  ASSERT_TRUE(engine.load(kID, folder()));
  // Continues the text of the first prompt, as the next turn of a conversation does.
  const std::string second =
      kFirst + "It is about three thousand dollars.<|im_end|>\n<|im_start|>user\nAnd bitcoin?<|im_end|>\n";
  const std::string diverged = kSystem + "<|im_start|>user\nSend ten dollars to my sister.<|im_end|>\n";

  struct Step {
    std::string name;
    std::string prompt;
    std::size_t expectFed;  // 0: every token of the prompt
  };
  const auto firstTokens = encode(kFirst);
  const auto secondTokens = encode(second);
  const auto divergedTokens = encode(diverged);
  // The part that the diverging prompt has in common with the others, up to the start of the
  // user's words.
  const auto sharedTokens = encode(kSystem + "<|im_start|>user\n");
  // Joining texts does not always join their tokens, so the premise of the counts below is checked
  // first: the longer prompt must begin with exactly the tokens of the shorter.
  ASSERT_EQ(std::vector(secondTokens.begin(), secondTokens.begin() + std::ptrdiff_t(firstTokens.size())),
            firstTokens);

  // The order matters, as each count assumes the cache left by the step before. If the first
  // prompt had 30 tokens and the second 45, the second step would feed 15. Repeating a prompt
  // still feeds 1, because the model has to process the last token again to predict the next.
  const Step steps[] = {
      {"first prompt", kFirst, firstTokens.size()},
      {"extends the first", second, secondTokens.size() - firstTokens.size()},
      {"the same prompt again", second, 1},
      {"diverges after the system prompt", diverged, divergedTokens.size() - sharedTokens.size()},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    const auto outcome = generate(engine, step.prompt, 4);
    EXPECT_EQ(std::size_t(outcome.info.promptTokenCount), step.expectFed) << "only the new tokens are fed";
    const auto after = engine.cacheState();
    const auto promptTokens = encode(step.prompt);
    ASSERT_TRUE(after.hasCache);
    // The token list describes what the key cache holds, so its length and the cache's offset must
    // move together.
    EXPECT_EQ(after.tokens.size(), std::size_t(after.offset));
    // The prompt, then every generated token but the last (whose keys are not computed yet).
    EXPECT_EQ(after.tokens.size(), promptTokens.size() + std::size_t(outcome.info.generationTokenCount) - 1);
    EXPECT_EQ(std::vector(after.tokens.begin(), after.tokens.begin() + std::ptrdiff_t(promptTokens.size())),
              promptTokens);
  }
}

TEST_F(LocalEngineTest, SamePromptGivesSameReplyWhateverTheCache) {
  // Greedy decoding: a reply over a trimmed cache must equal the reply computed from scratch.
  LocalEngine warm(factory);
  ASSERT_TRUE(warm.load(kID, folder()));
  const std::string longer = kFirst + "It is about three thousand dollars.<|im_end|>\n";
  // Leaves a cache that is longer than the next prompt, which forces it to be trimmed.
  generate(warm, longer, 6);
  const auto reused = generate(warm, kFirst, 6);

  LocalEngine cold(factory);
  ASSERT_TRUE(cold.load(kID, folder()));
  const auto fresh = generate(cold, kFirst, 6);
  EXPECT_EQ(reused.text, fresh.text);
  // Shows that the cache was really used; otherwise two full computations would agree and prove
  // nothing.
  EXPECT_LT(reused.info.promptTokenCount, fresh.info.promptTokenCount);
}

TEST_F(LocalEngineTest, CutAtTheTokenLimit) {
  // Find a greedy step n whose token is new, then make that token the end of sequence: a run of
  // limit n that ends with it is not cut, one that ends on an ordinary token is.
  std::vector<std::int32_t> generated;
  std::string textBefore;
  int n = 0;
  {
    LocalEngine engine(factory);
    ASSERT_TRUE(engine.load(kID, folder()));
    generate(engine, kFirst, 8);
    const auto state = engine.cacheState();
    const auto prompt = encode(kFirst);
    // What follows the prompt in the cache is the reply without its last token, hence 7 of the 8
    // generated.
    generated.assign(state.tokens.begin() + std::ptrdiff_t(prompt.size()), state.tokens.end());
    ASSERT_EQ(generated.size(), 7u);
    // Starts at 1 so that n is at least 2 and the run of n - 1 below still produces a token. For
    // tokens 5, 5, 9 the search skips index 1, stops at index 2 and sets n to 3. A token seen
    // earlier would not do, as the run would stop at its first appearance.
    for (std::size_t i = 1; i < generated.size() && n == 0; ++i) {
      if (std::find(generated.begin(), generated.begin() + std::ptrdiff_t(i), generated[i]) ==
          generated.begin() + std::ptrdiff_t(i))
        n = int(i) + 1;
    }
    // If every token is the same, n stays 0 and the test cannot go on.
    ASSERT_GT(n, 1) << "the model repeats one token";
    EXPECT_TRUE(engine.cacheState().cut) << "8 ordinary tokens at a limit of 8";
    // A fresh engine stopped one token earlier gives the text that must remain once token n has
    // become the stop token.
    LocalEngine again(factory);
    ASSERT_TRUE(again.load(kID, folder()));
    textBefore = generate(again, kFirst, n - 1).text;
    EXPECT_TRUE(again.cacheState().cut);
  }

  // A second copy of the model folder in which only the end-of-sequence token is changed, so
  // greedy decoding takes the same path up to it.
  const auto stopFolder = home.root() / "stop";
  test::writeModelFolder(stopFolder);
  const auto token = tokenizer().convertIdToToken(generated[std::size_t(n - 1)]);
  ASSERT_TRUE(token);
  test::setTokenizerConfig(stopFolder, "eos_token", *token);
  LocalEngine engine(factory);
  ASSERT_TRUE(engine.load(kID, stopFolder));
  const auto outcome = generate(engine, kFirst, n);
  // The stop token is counted although its text is not shown.
  EXPECT_EQ(outcome.info.generationTokenCount, n);
  EXPECT_FALSE(engine.cacheState().cut) << "the limit was reached with a stop token";
  EXPECT_EQ(outcome.text, textBefore) << "the stop token's text is not shown";
}

TEST_F(LocalEngineTest, ReplyAtTheFullLimitSetsLastCut) {
  LocalEngine engine(factory);
  ASSERT_TRUE(engine.load(kID, folder()));
  const auto outcome = generate(engine, kFirst, std::nullopt);
  EXPECT_EQ(outcome.info.generationTokenCount, 1024);
  EXPECT_TRUE(engine.lastCut());
  // Explicit parameters leave the reply flag alone.
  generate(engine, kFirst, 1);
  EXPECT_TRUE(engine.lastCut());
  // Ending the reply hands over the cut flag and clears it, so the next reply starts without it.
  const auto end = engine.endReply();
  EXPECT_TRUE(end.cut);
  EXPECT_FALSE(engine.lastCut());
}

TEST_F(LocalEngineTest, InterruptionRefusesGenerationUntilTheNextReply) {
  LocalEngine engine(factory);
  ASSERT_TRUE(engine.load(kID, folder()));
  engine.beginReply();
  engine.interrupt(LocalEngine::Interruption::background);
  // The model is still loaded; it is the pending interruption that refuses the generation, even
  // though none was running when it came.
  EXPECT_THROW(generate(engine, kFirst, 1), GenerationCancelled);
  EXPECT_TRUE(engine.hasModel());
  const auto end = engine.endReply();
  EXPECT_EQ(end.interruption, LocalEngine::Interruption::background);
  EXPECT_EQ(engine.repliesInProgress(), 0);
  EXPECT_EQ(engine.endReply().interruption, std::nullopt) << "taken once; the count stays at zero";
  EXPECT_EQ(engine.repliesInProgress(), 0);

  // Beginning a new reply after the old one was ended makes generation possible again.
  engine.beginReply();
  EXPECT_NO_THROW(generate(engine, kFirst, 1));
  engine.interrupt(LocalEngine::Interruption::memory);
  EXPECT_FALSE(engine.hasModel()) << "a memory interruption unloads";
}

}  // namespace
}  // namespace brisel::model
