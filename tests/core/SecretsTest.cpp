#include "core/tools/Secrets.h"

#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "support/OwnKeyring.h"
#include "support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

// These tests talk to the Secret Service of the session (scripts/with-services starts a private
// gnome-keyring), and cross-check what was stored with libsecret's own command-line tool.

namespace brisel::core {
namespace {

using platform::SecretStore;

// Runs secret-tool with fixed arguments (no shell) and returns its standard output.
std::string secretTool(std::vector<std::string> args, const std::string& input = {}) {
  std::string command = "secret-tool";
  for (const auto& a : args) {
    command += " '";
    for (char c : a) {
      if (c == '\'') throw std::invalid_argument("quote in test argument");
      command += c;
    }
    command += "'";
  }
  if (!input.empty()) command = "printf %s '" + input + "' | " + command;
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen((command + " 2>/dev/null").c_str(), "r"), &pclose);
  if (!pipe) throw std::runtime_error("popen");
  std::string out;
  std::array<char, 512> buffer{};
  while (const auto n = fread(buffer.data(), 1, buffer.size(), pipe.get())) out.append(buffer.data(), n);
  return out;
}

std::string lookup(const std::string& service, const std::string& account) {
  return secretTool({"lookup", "service", service, "account", account});
}

int itemCount(const std::string& service, const std::string& account) {
  const auto out = secretTool({"search", "--all", "service", service, "account", account});
  int count = 0;
  for (std::size_t at = out.find("\n["); at != std::string::npos; at = out.find("\n[", at + 1)) ++count;
  return count + (out.rfind("[", 0) == 0 ? 1 : 0);
}

class SecretsTest : public testing::Test {
 protected:
  void SetUp() override {
    appId_ = test::ownKeyring(defaults_);
  }

  std::string service() const { return appId_ + ".connectors"; }

  test::TempHome home_;
  platform::UserDefaults defaults_{home_.configHome() / "Brisel" / "defaults.json"};
  std::string appId_;
};

TEST_F(SecretsTest, ServiceFollowsTheAppIdentifierSetting) {
  EXPECT_EQ(Secrets::service(defaults_), service());
  defaults_.remove(SecretStore::appIdentifierKey);
  EXPECT_EQ(Secrets::service(defaults_), "app.brisel.connectors");
  EXPECT_EQ(SecretStore::forApp(defaults_, ".wallet").service(), "app.brisel.wallet");
}

TEST_F(SecretsTest, SetsReadsUpdatesAndDeletes) {
  const std::string key(Secrets::binanceSecret);
  EXPECT_EQ(Secrets::get(defaults_, key), std::nullopt) << "never stored";

  ASSERT_TRUE(Secrets::set(defaults_, "first-s3cret", key));
  EXPECT_EQ(Secrets::get(defaults_, key), "first-s3cret");
  EXPECT_EQ(lookup(service(), key), "first-s3cret") << "stored under the service and account attributes";

  ASSERT_TRUE(Secrets::set(defaults_, "second-s3cret \u00E9\U0001F511", key));
  EXPECT_EQ(Secrets::get(defaults_, key), "second-s3cret \u00E9\U0001F511");
  EXPECT_EQ(itemCount(service(), key), 1) << "updated in place, not added again";

  ASSERT_TRUE(Secrets::set(defaults_, std::string(), key)) << "an empty value deletes";
  EXPECT_EQ(Secrets::get(defaults_, key), std::nullopt);
  EXPECT_EQ(lookup(service(), key), "");
  EXPECT_EQ(itemCount(service(), key), 0);

  ASSERT_TRUE(Secrets::set(defaults_, "again", key));
  ASSERT_TRUE(Secrets::set(defaults_, std::nullopt, key)) << "an absent value deletes";
  EXPECT_EQ(Secrets::get(defaults_, key), std::nullopt);
  EXPECT_TRUE(Secrets::set(defaults_, std::nullopt, "never.stored")) << "deleting nothing succeeds";
}

TEST_F(SecretsTest, KeepsKeysAndServicesApart) {
  ASSERT_TRUE(Secrets::set(defaults_, "k", std::string(Secrets::binanceKey)));
  ASSERT_TRUE(Secrets::set(defaults_, "s", std::string(Secrets::binanceSecret)));
  ASSERT_TRUE(Secrets::set(defaults_, "t", Secrets::mcpToken("server-1")));
  EXPECT_EQ(Secrets::get(defaults_, Secrets::binanceKey), "k");
  EXPECT_EQ(Secrets::get(defaults_, Secrets::binanceSecret), "s");
  EXPECT_EQ(lookup(service(), "mcp.server-1"), "t");

  // The same key under another app identifier is another item.
  const SecretStore other(appId_ + ".wallet");
  EXPECT_EQ(other.read(Secrets::binanceKey).status, SecretStore::Status::notFound);
  ASSERT_EQ(other.add(Secrets::binanceKey, "w"), SecretStore::Status::success);
  EXPECT_EQ(Secrets::get(defaults_, Secrets::binanceKey), "k");
  EXPECT_EQ(other.remove(Secrets::binanceKey), SecretStore::Status::success);
  EXPECT_EQ(other.remove(Secrets::binanceKey), SecretStore::Status::notFound);
}

TEST_F(SecretsTest, ReadsItemsWrittenByOtherTools) {
  secretTool(
      {"store", "--label=from the command line", "service", service(), "account", "vesk-ai-cloud.api-key"},
      "sk-outside");
  EXPECT_EQ(Secrets::get(defaults_, Secrets::cloudAPIKey), "sk-outside");
  ASSERT_TRUE(Secrets::set(defaults_, "sk-replaced", std::string(Secrets::cloudAPIKey)));
  EXPECT_EQ(lookup(service(), "vesk-ai-cloud.api-key"), "sk-replaced");
  EXPECT_EQ(itemCount(service(), "vesk-ai-cloud.api-key"), 1);
}

TEST_F(SecretsTest, BytesThatAreNotUtf8ReadAsNothing) {
  const SecretStore store(service());
  ASSERT_EQ(store.add("binary", std::string("\xC3\x28\xFF", 3)), SecretStore::Status::success);
  EXPECT_EQ(store.read("binary").value, std::string("\xC3\x28\xFF", 3));
  EXPECT_EQ(Secrets::get(defaults_, "binary"), std::nullopt);
}

// Without a reachable keyring every call fails quietly: nothing read, false from set, and no secret
// in what the process prints.
TEST_F(SecretsTest, UnreachableKeyringFailsWithoutLeaking) {
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string previous = saved ? saved : "";
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/brisel-test-bus", 1);
  EXPECT_EXIT(
      {
        const bool stored = Secrets::set(defaults_, "hunter2-very-secret", "binance.secret");
        const bool read = Secrets::get(defaults_, "binance.secret").has_value();
        std::exit(!stored && !read ? 0 : 1);
      },
      testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("hunter2")));
  if (saved) {
    setenv("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), 1);
  } else {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
}

}  // namespace
}  // namespace brisel::core
