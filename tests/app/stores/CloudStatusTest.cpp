// The shared state of Private Cloud and a cloud reply in the app, against the local stand-in of the
// confidential cloud (TLS on 127.0.0.1, attestation, signatures, NVIDIA's verdicts).

#include "app/appmodel/AppModel.h"
#include "app/assistant/ChatMode.h"
#include "app/stores/CloudStatus.h"
#include "app/assistant/ModeAgent.h"
#include "app/assistant/ProofDisplay.h"
#include "app/shell/Toasts.h"
#include "cloud/client/CloudSettings.h"
#include "cloud/client/VeskCloudAgent.h"
#include "cloud/support/FakeCloud.h"
#include "cloud/support/StandInOptions.h"
#include "core/text/TextPattern.h"
#include "app/AppModelFixture.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "support/OwnKeyring.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

using namespace std::chrono_literals;
using State = CloudStatus::State;

// Runs CloudStatus, and at the end a whole AppModel, against a fake cloud, with main-thread work
// queued in a ManualExecutor. A test starts an operation, then settle() runs the queued jobs until
// a condition holds, so between the start and settle() a test can act while the result is still
// undelivered. Settings, key and chat mode share one defaults file in a temporary home, and the
// fake records attestation requests, so a test can tell a fresh fetch from a kept result.
class CloudStatusTest : public testing::Test {
 protected:
  void SetUp() override {
    brisel::test::ownKeyring(*defaults);
    // The key texts asserted below name this host. Members are built before SetUp() runs, so
    // `settings` and `status` already exist here and must pick the host up later than their
    // construction.
    defaults->set(cloud::CloudEndpoints::consoleHostKey, std::string("console.test"));
  }

  // Builds a new client per call from the endpoints the settings give at that moment. The 2 ms
  // retry step keeps signature retries from slowing the tests.
  cloud::VeskAICloud client() const {
    auto o = brisel::test::standInOptions(fake, settings.endpoints());
    o.signatureRetryStep = 2ms;
    return cloud::VeskAICloud(o);
  }

  // Runs the main thread's jobs as they arrive until `done` holds.
  bool settle(const std::function<bool()>& done) {
    // The condition is tested before the first wait, so one that already holds returns true
    // without running a job. The 20 s limit applies to each wait, not to the whole loop; false
    // means that no job came in that time.
    while (!done()) {
      if (!main.waitForJob(20s)) return false;
      main.drain();
    }
    return true;
  }
  // Also returns true when no check was started or when the check failed, so call it after check()
  // and assert the state afterwards.
  bool settleCheck() {
    return settle([&] { return status.state() != State::checking; });
  }
  int attestations() {
    // The lock keeps the list from changing while its size is read.
    std::lock_guard guard(fake.lock);
    return static_cast<int>(fake.attestationNonces.size());
  }

  brisel::test::TempHome home;
  support::ManualExecutor main;
  std::shared_ptr<platform::UserDefaults> defaults =
      std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
  cloud::CloudSettings settings{*defaults};
  // Mutable because client() is const and still has to hand the fake on for use.
  mutable brisel::test::FakeCloud fake;
  test::FakeToasts toasts;
  // Declared last: it is built from `main`, `settings` and `toasts`, and its factory reaches
  // `fake` through `this`. Members are destroyed in reverse order, so it also goes before them.
  CloudStatus status{{main, settings, toasts, [this] { return client(); }}};
};

TEST_F(CloudStatusTest, ACheckKeepsItsPreflightAndTheTextsFollow) {
  EXPECT_EQ(status.state(), State::idle);
  // While idle, both lines already carry the wording of a check in progress.
  EXPECT_EQ(status.promptLineText(), "Checking VESK AI's enclave for Qwen3.8-27B\u2026");
  EXPECT_EQ(status.enclaveLineText(), "Fetching fresh evidence with a new random nonce\u2026");
  status.check();
  status.check();  // a check already running: nothing more is fetched
  ASSERT_TRUE(settleCheck());
  EXPECT_EQ(attestations(), 1);
  ASSERT_EQ(status.state(), State::done);
  ASSERT_TRUE(status.preflight());
  EXPECT_TRUE(status.preflight()->passed());
  EXPECT_TRUE(status.enclaveLineText().starts_with("Verified just now, no key needed: "))
      << status.enclaveLineText();
  EXPECT_TRUE(status.enclaveLineText().ends_with(" checks passed for the gateway and the model"));
  // The preflight above passed with no key present: verifying the enclave and being able to chat
  // are separate conditions, and the prompt texts combine them.
  EXPECT_FALSE(status.hasKey());
  EXPECT_EQ(status.promptTitleText(), "Private Cloud needs a key");
  EXPECT_EQ(status.promptLineText(),
            "Enclave verified, no key needed for that. Chat needs a VESK AI Cloud key.");
  EXPECT_EQ(status.preflightProof()["headline"].toString(), "Enclave verified");
  EXPECT_TRUE(status.preflightProof()["privacy"].toString().startsWith("Your message was not sent."));

  // No settle() follows, so the texts must change within setKey() itself, unlike saveKey(), whose
  // outcome arrives through a main-thread job.
  ASSERT_TRUE(status.setKey("sk-false-but-stored"));
  EXPECT_EQ(status.promptTitleText(), "Private Cloud");
  EXPECT_EQ(status.promptLineText(), "Qwen3.8-27B in an enclave this computer just verified");
}

TEST_F(CloudStatusTest, AFailedCheckKeepsTheEarlierPreflight) {
  status.check();
  ASSERT_TRUE(settleCheck());
  ASSERT_TRUE(status.preflight());
  // A copy, so the comparison at the end shows that the kept preflight is the first one and not a
  // newer result.
  const auto nonce = status.preflight()->nonce;
  fake.attestationStatus = 429;
  status.check();
  ASSERT_TRUE(settleCheck());
  EXPECT_EQ(status.state(), State::failed);
  EXPECT_EQ(status.failure(), "VESK AI Cloud is busy. Try again in a moment.");
  EXPECT_EQ(status.promptLineText(), "VESK AI Cloud is busy. Try again in a moment.");
  // The failure takes over both lines although a passed preflight is still held.
  EXPECT_EQ(status.enclaveLineText(), "VESK AI Cloud is busy. Try again in a moment.");
  ASSERT_TRUE(status.preflight());
  EXPECT_EQ(status.preflight()->nonce, nonce);
}

TEST_F(CloudStatusTest, AnUnreachableCloudSaysSo) {
  CloudStatus away{{main, settings, toasts, [] {
                      cloud::VeskAICloud::Options o;
                      // Port 1 on the loopback address normally has no listener, so the connection
                      // is refused without leaving the machine.
                      o.endpoints.apiHost = "127.0.0.1:1";
                      return cloud::VeskAICloud(o);
                    }}};
  away.check();
  // settleCheck() watches `status`, which is idle here and would end the wait at once. Both
  // objects share `main`, so settle() runs the jobs of `away` too.
  ASSERT_TRUE(settle([&] { return away.state() != State::checking; }));
  EXPECT_EQ(away.state(), State::failed);
  EXPECT_TRUE(away.failure().starts_with("Couldn't reach VESK AI Cloud. ")) << away.failure();
}

TEST_F(CloudStatusTest, AResultForAModelNoLongerChosenIsDroppedAndCheckedAgain) {
  status.check();
  // No main-thread job has run since check(), so the first result cannot have been delivered yet
  // and the order does not depend on timing.
  status.setModel("zz/other");  // while the first check runs
  EXPECT_FALSE(status.preflight());
  // Names the two end states, since settleCheck() would accept idle as well.
  ASSERT_TRUE(settle([&] { return status.state() == State::done || status.state() == State::failed; }));
  // One attestation for the dropped check and one for the new model.
  EXPECT_EQ(attestations(), 2);
  ASSERT_TRUE(status.preflight());
  EXPECT_EQ(status.preflight()->model, "zz/other");
  EXPECT_EQ(settings.model(), "zz/other");
}

TEST_F(CloudStatusTest, ChoosingAModelDropsTheKeptCheck) {
  status.check();
  ASSERT_TRUE(settleCheck());
  status.setModel(status.model());  // the same id again still drops it
  EXPECT_FALSE(status.preflight());
  // The state stays done with no preflight behind it, so done alone does not mean that a result is
  // there to read.
  EXPECT_EQ(status.state(), State::done);
  EXPECT_EQ(status.promptLineText(), "");
  EXPECT_EQ(status.enclaveLineText(), "");
}

TEST_F(CloudStatusTest, AModelThatIsGoneIsReplacedOnce) {
  // The default model stands second, so the test can tell a switch to it from a switch to the
  // first entry.
  fake.modelsBody = {
      {"data",
       {{{"id", "zz/first"}, {"name", "First"}, {"owned_by", "veskai"}, {"supported_features", {"tools"}}},
        {{"id", "Qwen/Qwen3.8-27B"},
         {"name", "Qwen 3.8"},
         {"owned_by", "veskai"},
         {"supported_features", {"tools"}}}}}};
  // The notice names the last non-empty part of the id: "acme/Old-Model/" gives "Old-Model",
  // despite the closing slash.
  status.setModel("acme/Old-Model/");
  // The outer optional tells whether the callback ran, the inner one whether it brought a notice.
  std::optional<std::optional<std::string>> notice;
  status.loadModels([&](std::optional<std::string> n) { notice = std::move(n); });
  ASSERT_TRUE(settle([&] { return notice.has_value(); }));
  EXPECT_EQ(*notice, "Switched to Qwen 3.8. Old-Model is no longer on VESK AI Cloud");
  EXPECT_EQ(status.model(), "Qwen/Qwen3.8-27B");
  // Titles come from the loaded list; an id that is not in it is its own title.
  EXPECT_EQ(status.modelTitle("zz/first"), "First");
  EXPECT_EQ(status.modelTitle("zz/unknown"), "zz/unknown");
  // Fetched once: a second call answers at once.
  std::optional<std::string> again = "unset";
  status.loadModels([&](std::optional<std::string> n) { again = std::move(n); });
  // No settle() comes before this, so "unset" would remain if the callback had not run inside
  // loadModels(). The empty notice also shows that the switch is not announced twice.
  EXPECT_EQ(again, std::nullopt);
}

TEST_F(CloudStatusTest, SavingAKeyChecksItFirst) {
  struct Case {
    std::string typed;
    std::string toast;  // "" when none
    std::string error;  // the inline error, "" for none
    bool saved;
  };
  // Only the rejected key is refused. An inconclusive check or an account without credit still
  // saves the key, and the toast tells which it was.
  const std::vector<Case> cases{
      {"  sk-good-key \n", "Key saved on this computer", "", true},
      {"sk-empty", "Key saved, not checked yet", "", true},
      {"sk-broke", "Key saved. It has no credits left: add some at console.test", "", true},
      {"sk-error", "Key saved, not checked yet", "", true},
      {"sk-false", "", CloudStatus::rejectedKeyText, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Without this, the rejected last case would still find the key saved by the case before it.
    // The settings are changed directly here, so `status` has to be told to read them again.
    settings.saveOwnKey(std::nullopt);
    status.refreshKey();
    toasts.shown.clear();
    int saves = 0;
    const auto connection = QObject::connect(&status, &CloudStatus::keySaved, [&] { ++saves; });
    ASSERT_TRUE(status.saveKey(QString::fromStdString(c.typed)));
    EXPECT_FALSE(status.saveKey(QString::fromStdString(c.typed)));  // one check at a time
    ASSERT_TRUE(settle([&] { return !status.checkingKey(); }));
    // The slot captures `saves` by reference, which ends with this pass of the loop, so the
    // connection must not outlive it.
    QObject::disconnect(connection);
    EXPECT_EQ(status.keyError().toStdString(), c.error);
    EXPECT_EQ(saves, c.saved ? 1 : 0);
    EXPECT_EQ(status.hasOwnKey(), c.saved);
    EXPECT_EQ(toasts.shown.empty() ? "" : toasts.shown.back().first, c.toast);
    if (c.saved) {
      // The surrounding blanks go before storing: "  sk-good-key \n" is kept as "sk-good-key".
      EXPECT_EQ(settings.ownKey(), core::text::trimmed(c.typed));
      EXPECT_EQ(status.keySubText(), "Saved in the keyring on this device only");
    } else {
      EXPECT_EQ(settings.ownKey(), std::nullopt);
    }
  }
  // "sk-false" and others in the table have eight characters and were accepted for checking, so
  // eight is the shortest length that passes. The limit belongs to saveKey():
  // settings.saveOwnKey() takes the seven of "sk-good" in the last test.
  EXPECT_FALSE(status.saveKey(" sk-abcd "));  // seven characters once trimmed
  // The last case left no key saved, and the toast appears all the same.
  status.removeKey();
  EXPECT_EQ(toasts.shown.back().first, "Key removed");
  EXPECT_FALSE(status.hasOwnKey());
  EXPECT_EQ(status.keySubText(), "Get one at console.test. VESK Builders members can claim $10 of credit");
}

TEST_F(CloudStatusTest, TheSharedAllowanceIsReadAgainOnRefresh) {
  defaults->set(cloud::VeskAICloud::sharedKeySetting, std::string("sk-shared"));
  // The fixture's `settings` was built before the shared key was written, so it cannot serve here.
  cloud::CloudSettings sharing(*defaults);  // the shared key is read once per settings object
  CloudStatus shared{{main, sharing, toasts, [this] { return client(); }}};
  EXPECT_TRUE(shared.hasKey());
  EXPECT_EQ(
      shared.keySubText(),
      "Using Brisel's shared key: 30 of 30 free messages left today. Add your own key for unlimited use.");
  defaults->set(cloud::SharedQuota::dayKey, cloud::SharedQuota::today());
  // Today's date with a count of 30 uses up the allowance: 30 - 30 leaves 0.
  defaults->set(cloud::SharedQuota::countKey, 30LL);
  shared.refreshKey();
  // The shared key is still stored, but with nothing left of its allowance it no longer counts as
  // having a key.
  EXPECT_FALSE(shared.hasKey());
  EXPECT_EQ(
      shared.keySubText(),
      "Using Brisel's shared key: 0 of 30 free messages left today. Add your own key for unlimited use.");
}

TEST_F(CloudStatusTest, PickingAModeWritesAndAnnouncesOnlyAChange) {
  status.pick("cloud");
  EXPECT_EQ(defaults->string(chat_mode::key), "cloud");
  ASSERT_EQ(toasts.shown.size(), 1u);
  EXPECT_EQ(toasts.shown[0].first, "Private Cloud on. The enclave is checked before every message");
  status.pick("cloud");
  EXPECT_EQ(toasts.shown.size(), 1u);
  status.pick("device");
  EXPECT_EQ(toasts.shown.back().first, "On-device: nothing leaves this computer");
  // Written past `status`, with a capital C: the mode words are matched by exact case, so this one
  // is unknown.
  defaults->set(chat_mode::key, std::string("Cloud"));
  status.pick("device");  // an unknown word already means the device
  EXPECT_EQ(toasts.shown.size(), 2u);
  // Picking the mode already in effect writes nothing, so the unknown word is not tidied up
  // either.
  EXPECT_EQ(defaults->string(chat_mode::key), "Cloud");
  EXPECT_FALSE(status.cloudMode());
  status.setCloudMode(true);
  EXPECT_EQ(defaults->string(chat_mode::key), "cloud");
  status.setCloudMode(false);
  EXPECT_EQ(defaults->string(chat_mode::key), "device");
}

// A cloud reply in the app: the chat mode sends it to the cloud agent, and the reply message carries
// the proof that the proof views show.
TEST_F(CloudStatusTest, ACloudReplyInTheAppCarriesItsProof) {
  ASSERT_TRUE(settings.saveOwnKey("sk-good"));
  // ModeAgent gets this same defaults object below, which is how the mode reaches it.
  defaults->set(chat_mode::key, std::string("cloud"));
  fake.play({{.content = "Hello from the enclave."}});
  auto remote = std::make_shared<cloud::VeskCloudAgent>(client(), settings, nullptr);
  // Removes the pause between words, so the reply is not paced out.
  remote->setWordPause(0ms);
  auto device = std::make_shared<test::RecordingAgent>();
  test::FakeMemory memory;
  AppModel model(AppModel::Services{main,
                                    std::make_shared<ModeAgent>(device, remote, *defaults),
                                    defaults,
                                    memory,
                                    toasts,
                                    nullptr,
                                    nullptr,
                                    {},
                                    home.dataHome() / "Brisel",
                                    false,
                                    {}});
  model.setUser("Ada");
  model.send("Hi there");
  // Relies on the model being busy by the time send() returns; otherwise the wait would end before
  // the reply.
  ASSERT_TRUE(settle([&] { return !model.busy(); }));
  ASSERT_EQ(model.messages().size(), 2u);
  const auto& reply = model.messages().back();
  // The reply's words may sit in its text or in text blocks, so both are joined before the search.
  std::string said = reply.text;
  for (const auto& block : reply.blocks) {
    if (const auto* t = std::get_if<core::TextBlock>(&block)) said += t->value;
  }
  EXPECT_NE(said.find("Hello from the enclave."), std::string::npos) << said;
  ASSERT_TRUE(reply.proof);
  EXPECT_EQ(reply.proof->headline(), "Verified in a TEE");
  // `status` has run no check in this test: the description is made from the reply's own proof.
  const auto shown = status.describe(*reply.proof);
  EXPECT_EQ(shown["chipSymbol"].toString(), "checkmark.shield.fill");
  EXPECT_EQ(shown["shortModel"].toString(), "Qwen3.8-27B");
  // Stops before the slash in the model id, which a query may carry percent-encoded.
  EXPECT_TRUE(shown["verifyURL"].toString().contains("model=Qwen"));
}

}  // namespace
}  // namespace brisel::app
