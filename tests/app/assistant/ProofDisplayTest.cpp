/*
 * Checks how a cloud proof is turned into what the user reads: headline, shield looks, summary,
 * sources, facts and groups. The helpers build small proofs from a list of checks and completion
 * counts, and each test compares the texts ProofDisplay makes from them. Some results are read
 * from its functions directly and others from the map it builds for the interface, whose values
 * are Qt variants and are converted before comparing. Nothing here contacts a service; the
 * addresses passed to map() are plain input.
 */
#include "app/assistant/ProofDisplay.h"

#include <gtest/gtest.h>

#include <QVariantList>

#include <string>
#include <vector>

namespace brisel::app {
namespace {

using core::CloudProof;
using Status = CloudProof::Status;
using Source = CloudProof::Source;

// The id is copied, not moved, because the title is made from it as well.
CloudProof::Check check(std::string id, std::string group, Status status, Source source = Source::device,
                        std::string detail = "") {
  return {id, std::move(group), "Title " + id, std::move(detail), status, source};
}

const std::string model(CloudProof::modelGroup);
const std::string gateway(CloudProof::gatewayGroup);
const std::string reply(CloudProof::replyGroup);

// Zero completions stands for a reply that never went out. signedOnes is compared with
// completions, so 2 and 1 describe a reply with one signature missing.
CloudProof proofWith(std::vector<CloudProof::Check> checks, std::int64_t completions = 0,
                     std::int64_t signedOnes = 0, std::optional<std::string> kind = std::nullopt) {
  CloudProof p;
  p.model = "Qwen/Qwen3.8-27B";
  p.tee = "Intel TDX";
  p.nonce = "ab12";
  p.checks = std::move(checks);
  p.completions = completions;
  p.signedCompletions = signedOnes;
  p.signatureKind = std::move(kind);
  return p;
}

TEST(ProofDisplay, LooksHeadlinesAndSummaries) {
  // The six texts are given in this order in each case. The chip and the header differ on purpose:
  // one passed check without a failure turns the header filled and green, while the chip stays
  // neutral until the reply is proved as well. A single failure outweighs any number of passes and
  // makes both red.
  struct Case {
    std::string name;
    CloudProof proof;
    std::string headline, chip, chipTone, header, headerTone, summary;
  };
  const std::vector<Case> cases{
      {"one failure among passes",
       proofWith({check("a", model, Status::pass), check("b", gateway, Status::fail),
                  check("c", model, Status::pass)}),
       "Not verified", "xmark.shield", "red", "xmark.shield.fill", "red", "2 checks passed, 1 failed."},
      {"fully verified",
       proofWith({check("a", model, Status::pass), check("r", reply, Status::pass)}, 2, 2, "provider_tee"),
       "Verified in a TEE", "checkmark.shield.fill", "green", "checkmark.shield.fill", "green",
       "2 checks passed."},
      {"reply not all signed", proofWith({check("a", model, Status::pass)}, 2, 1, "provider_tee"),
       "Enclave verified, reply signature missing", "checkmark.shield", "text", "checkmark.shield.fill",
       "green", "1 checks passed."},
      {"enclave check alone",
       proofWith({check("a", gateway, Status::pass), check("s", model, Status::skipped, Source::none)}),
       "Enclave verified", "checkmark.shield", "text", "checkmark.shield.fill", "green",
       "1 checks passed, 1 not checked."},
      // Nothing failed but nothing passed either: the sheet's shield stays neutral.
      {"only skipped", proofWith({check("s", model, Status::skipped), check("t", gateway, Status::skipped)}),
       "Not verified", "checkmark.shield", "text", "checkmark.shield", "text",
       "0 checks passed, 2 not checked."},
      {"no checks", proofWith({}), "Not verified", "checkmark.shield", "text", "checkmark.shield", "text",
       "0 checks passed."},
      {"mixed",
       proofWith({check("a", model, Status::pass), check("b", model, Status::pass),
                  check("c", model, Status::pass), check("d", gateway, Status::fail),
                  check("e", reply, Status::skipped), check("f", reply, Status::skipped)}),
       "Not verified", "xmark.shield", "red", "xmark.shield.fill", "red",
       "3 checks passed, 1 failed, 2 not checked."},
  };
  for (const auto& c : cases) {
    // Names the case in a failure message, as the checks below are the same lines for all of them.
    SCOPED_TRACE(c.name);
    const auto map = ProofDisplay::map(c.proof, "https://verify.example/verify?model=x");
    EXPECT_EQ(map["headline"].toString().toStdString(), c.headline);
    EXPECT_EQ(ProofDisplay::chipLook(c.proof), (ProofDisplay::Look{c.chip, c.chipTone}));
    EXPECT_EQ(ProofDisplay::headerLook(c.proof), (ProofDisplay::Look{c.header, c.headerTone}));
    // Failed and skipped checks are mentioned only when there are some: 3, 1 and 2 give "3 checks
    // passed, 1 failed, 2 not checked.", while the passed count appears even at zero.
    EXPECT_EQ(ProofDisplay::summary(c.proof), c.summary);
    EXPECT_EQ(map["accessibleLabel"].toString().toStdString(), c.headline + ". Show what was checked");
  }
}

// The short name is the last part that is not empty, so a trailing or doubled slash is ignored:
// "acme/Old-Model/" gives "Old-Model". An id without such a part, like "/", comes back unchanged.
TEST(ProofDisplay, ShortModelNames) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Qwen/Qwen3.8-27B", "Qwen3.8-27B"},
      {"acme/Old-Model/", "Old-Model"},
      {"/", "/"},
      {"", ""},
      {"single", "single"},
      {"a//b", "b"},
  };
  for (const auto& [id, name] : cases) EXPECT_EQ(ProofDisplay::shortModel(id), name) << id;
}

TEST(ProofDisplay, SourcesAndPrivacy) {
  EXPECT_EQ(ProofDisplay::source(check("a", model, Status::pass, Source::device)), "This computer");
  EXPECT_EQ(ProofDisplay::source(check("a", model, Status::fail, Source::remote)), "NVIDIA");
  EXPECT_EQ(ProofDisplay::source(check("a", model, Status::skipped, Source::none)), "Not checked");
  // A check without a source reads "Not checked" only when it was skipped; one that passed or
  // failed did take place, so its source is left blank.
  EXPECT_EQ(ProofDisplay::source(check("a", model, Status::pass, Source::none)), "");
  EXPECT_EQ(ProofDisplay::source(check("a", model, Status::fail, Source::none)), "");
  // The sentence depends on the completions: with none, no message can have left the computer.
  EXPECT_TRUE(ProofDisplay::privacy(proofWith({})).starts_with("Your message was not sent."));
  EXPECT_TRUE(
      ProofDisplay::privacy(proofWith({}, 1, 1)).starts_with("Your prompt left this computer only after"));
}

TEST(ProofDisplay, IdentityFromNonceAndReplyTime) {
  auto p = proofWith({});
  EXPECT_EQ(ProofDisplay::id(p), "ab12");
  p.repliedAt = platform::Date::fromUnix(1700000000);
  // The reply time is appended to the nonce as seconds with at least one decimal, so two replies
  // under the same nonce still get different ids. 0.25 is exact in binary, which keeps the
  // expected text stable.
  EXPECT_EQ(ProofDisplay::id(p), "ab121700000000.0");
  p.repliedAt = platform::Date::fromUnix(1700000000.25);
  EXPECT_EQ(ProofDisplay::id(p), "ab121700000000.25");
}

TEST(ProofDisplay, FactsGroupsAndMeasurements) {
  auto p = proofWith({check("a", "A", Status::pass, Source::device, "detail a"),
                      check("b", "B", Status::fail), check("c", "A", Status::skipped, Source::none)},
                     2, 1);
  p.gatewaySigner = "0xgateway";
  // Only entries of exactly two parts, a label and a value, become rows: the one with a single
  // part and the one with three are dropped, which leaves 2 of 4.
  p.measurements = {{"MRTD", "00ff"}, {"lonely"}, {"a", "b", "c"}, {"RTMR0", "11ee"}};
  const auto map = ProofDisplay::map(p, "https://verify.example/verify?model=Qwen%2FQwen3.8-27B");

  std::vector<std::string> labels;
  for (const auto& f : map["facts"].toList()) labels.push_back(f.toMap()["label"].toString().toStdString());
  EXPECT_EQ(labels,
            (std::vector<std::string>{"Model", "TEE", "Nonce", "Gateway signer", "Signed", "Evidence"}));
  // Index 4 is "Signed" and index 2 is "Nonce"; the order of labels checked just above is what
  // makes these positions valid.
  EXPECT_EQ(map["facts"].toList()[4].toMap()["value"].toString(), "1 of 2 completions by the model enclave");
  EXPECT_TRUE(map["facts"].toList()[2].toMap()["mono"].toBool());

  const auto groups = map["groups"].toList();
  // Groups come in the order they first appear. The checks arrive as A, B, A, so "c" joins "a" in
  // the first group and keeps its place behind it.
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(groups[0].toMap()["name"].toString(), "A");
  const auto first = groups[0].toMap()["checks"].toList();
  ASSERT_EQ(first.size(), 2);
  EXPECT_EQ(first[0].toMap()["id"].toString(), "a");
  EXPECT_EQ(first[0].toMap()["symbol"].toString(), "checkmark.circle.fill");
  EXPECT_EQ(first[1].toMap()["id"].toString(), "c");
  EXPECT_EQ(first[1].toMap()["source"].toString(), "Not checked");
  EXPECT_EQ(groups[1].toMap()["checks"].toList()[0].toMap()["symbol"].toString(), "xmark.circle.fill");

  const auto measurements = map["measurements"].toList();
  ASSERT_EQ(measurements.size(), 2);
  EXPECT_EQ(measurements[1].toMap()["label"].toString(), "RTMR0");
  EXPECT_TRUE(map["hasMeasurements"].toBool());

  // Without completions there is no "Signed" row; a list of only odd entries still offers the toggle.
  auto plain = proofWith({});
  plain.measurements = {{"lonely"}};
  const auto plainMap = ProofDisplay::map(plain, "");
  for (const auto& f : plainMap["facts"].toList()) EXPECT_NE(f.toMap()["label"].toString(), "Signed");
  // This flag follows the raw list, not the rows made from it, so it is true here although no row
  // is shown.
  EXPECT_TRUE(plainMap["hasMeasurements"].toBool());
  EXPECT_TRUE(plainMap["measurements"].toList().isEmpty());
  EXPECT_FALSE(ProofDisplay::map(proofWith({}), "")["hasMeasurements"].toBool());
}

}  // namespace
}  // namespace brisel::app
