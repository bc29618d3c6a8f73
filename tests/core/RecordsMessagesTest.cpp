/*
 * Sends messages, conversations and cloud proofs through JSON and back, then checks what survives,
 * what is dropped and what returns marked as restored. The helpers reply and sampleProof build
 * filled values, and a test changes a few members before encoding. Some tests go through text with
 * encodeText and decodeText, others through a Json tree with encode and decode, where single
 * members can be inspected or removed. The proof tests also set checks and signature counts
 * directly and compare the verdicts and headline that follow.
 */
#include "RecordsFixtures.h"

#include "core/records/CloudProof.h"
#include "core/records/Conversation.h"
#include "core/records/Message.h"

#include <gtest/gtest.h>

namespace brisel::core {
namespace {

using testing::sampleApproval;

// Uses a fixed id, so two calls with the same arguments give equal messages. Status, card,
// attachment, run, proof and moneyLine stay unset, and the test on absent members depends on that;
// setting one of them here would break it.
Message reply(std::vector<Action> actions = {}, std::vector<Block> blocks = {}) {
  Message m;
  // The test on optional members expects this same text in the JSON, so the two must change
  // together. If the text didn't parse, value() would throw here instead of letting a wrong id
  // through.
  m.id = platform::Uuid::parse("0F8FAD5B-D9CB-469F-A165-70867728950E").value();
  m.role = Message::Role::assistant;
  m.text = "Here is the review.";
  m.steps = 2;
  m.tools = {"Checking balances", "Preparing the send"};
  m.blocks = std::move(blocks);
  m.actions = std::move(actions);
  m.done = true;
  return m;
}

// Reduces buttons to their titles, so a comparison shows which ones remain and in what order.
std::vector<std::string> titles(const std::vector<Action>& actions) {
  std::vector<std::string> out;
  for (const auto& a : actions) out.push_back(a.title);
  return out;
}

// None of its checks fails, which the test of failed() counts on to find just the two failures it
// adds. The gatewaySigner is left unset, so round trips also cover an absent signer.
CloudProof sampleProof() {
  CloudProof p;
  p.model = "open-model-70b";
  p.tee = "Intel TDX + GPU";
  p.nonce = "9f2c";
  // The fractions .125 and .5 are exact in binary, so the times can be compared for equality after
  // a trip through JSON.
  p.fetchedAt = platform::Date{787000000.125};
  p.repliedAt = platform::Date{787000003.5};
  p.signatureKind = "provider_tee";
  p.modelSigner = "0xmodel";
  p.measurements = {{"MRTD", "ab12"}, {"RTMR0", "cd34"}};
  p.checks = {{"quote", std::string(CloudProof::modelGroup), "TDX quote verified", "v4",
               CloudProof::Status::pass, CloudProof::Source::device},
              {"gpu", std::string(CloudProof::gatewayGroup), "GPU attested", "remote verdict",
               CloudProof::Status::skipped, CloudProof::Source::remote}};
  p.completions = 2;
  p.signedCompletions = 2;
  return p;
}

// A and C carry approvals while B and D don't, so B and D remain, in their old order. The test
// sees the whole round trip and doesn't tell whether writing or reading removes the others.
TEST(RecordsMessages, ButtonsWithApprovalsAreDroppedOnReading) {
  const Message m =
      reply({Action("A", sampleApproval()), Action("B"), Action("C", sampleApproval()), Action("D")});
  const Message back = decodeText<Message>(encodeText(m));
  EXPECT_EQ(titles(back.actions), (std::vector<std::string>{"B", "D"}));
}

// Four blocks go in and three come back. The first buttons block holds only A, which has an
// approval, so it ends up empty and disappears. The last one loses C and keeps B, and the text and
// card blocks keep their places before it.
TEST(RecordsMessages, ActionsBlocksKeepOnlyPlainButtonsAndVanishWhenEmpty) {
  const Card x = Card::code("x");
  const Message m = reply({}, {TextBlock{"a"}, ActionsBlock{{Action("A", sampleApproval())}}, CardBlock{x},
                               ActionsBlock{{Action("B"), Action("C", sampleApproval())}}});
  const Message back = decodeText<Message>(encodeText(m));
  // Has to be an ASSERT, because the lines below index the blocks and would read past the end of a
  // shorter list.
  ASSERT_EQ(back.blocks.size(), 3u);
  EXPECT_TRUE(equivalent(back.blocks[0], Block{TextBlock{"a"}}));
  EXPECT_TRUE(equivalent(back.blocks[1], Block{CardBlock{x}}));
  const auto* buttons = std::get_if<ActionsBlock>(&back.blocks[2]);
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(titles(buttons->value), (std::vector<std::string>{"B"}));
}

// Unlike an approval on a button, one inside a card is kept, both in the message's own card and in
// a card block. It comes back with restored set and without anything to perform.
TEST(RecordsMessages, ApprovalsInsideCardsStayAndComeBackRestored) {
  Message m = reply({}, {CardBlock{Card::apiBuy(sampleApproval("In a block"))}});
  m.card = Card::perpTicket(sampleApproval("Long ETH"));
  const Message back = decodeText<Message>(encodeText(m));
  // The messages compare equal although the original approvals were built with a callable and the
  // decoded ones have none. Equality therefore can't be used to tell a restored approval from a
  // new one, and the flags are checked separately.
  EXPECT_TRUE(back == m);
  ASSERT_TRUE(back.card);
  const auto* ticket = back.card->getIf<Card::PerpTicket>();
  ASSERT_NE(ticket, nullptr);
  EXPECT_TRUE(ticket->value.restored);
  EXPECT_EQ(ticket->value.perform, nullptr);
  // Both at and std::get throw when the block is missing or of another kind, so the test would
  // fail here rather than read a wrong value.
  const auto* inBlock = std::get<CardBlock>(back.blocks.at(0)).value.getIf<Card::ApiBuy>();
  ASSERT_NE(inBlock, nullptr);
  EXPECT_TRUE(inBlock->value.restored);
}

// The buttons carry no approvals and no attachment is set, since either would change on the way
// and make equality impossible.
TEST(RecordsMessages, FullMessageRoundTripsEqual) {
  Message m = reply(
      {Action("Show fees", std::nullopt, "About $0.01."),
       Action("Open", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, "gear", "settings")},
      {TextBlock{"Über"}, CardBlock{Card::suggestions({"More"})}, ActionsBlock{{Action("Ask again")}}});
  m.status = "Thinking…";
  m.card = Card::memory("Likes Base");
  m.note = true;
  m.run = "Daily summary";
  m.proof = sampleProof();
  const std::string text = encodeText(m);
  const Message back = decodeText<Message>(text);
  EXPECT_TRUE(back == m);
  // Encoding the decoded message again must give the same text, which would also expose a written
  // difference that == doesn't look at.
  EXPECT_EQ(encodeText(back), text);
  EXPECT_TRUE(back.proof->repliedAt == m.proof->repliedAt);
}

// Absence has one written form and two accepted ones. Encoding leaves an unset member out, while
// decoding treats a missing member and an explicit null alike.
TEST(RecordsMessages, OptionalMembersAndTheirAbsence) {
  const Message m = reply();
  const Json j = encode(m);
  for (const char* absent : {"status", "card", "attachment", "run", "proof", "moneyLine"})
    EXPECT_FALSE(j.contains(absent)) << absent;
  EXPECT_EQ(j.at("id"), Json("0F8FAD5B-D9CB-469F-A165-70867728950E"));
  EXPECT_EQ(j.at("role"), Json("assistant"));

  Json withNulls = j;
  for (const char* key : {"status", "card", "attachment", "run", "proof", "moneyLine"})
    withNulls[key] = nullptr;
  EXPECT_TRUE(decode<Message>(withNulls) == m);
}

// The window's line of a money turn is kept with the reply, as written.
TEST(RecordsMessages, AMoneyLineIsKept) {
  Message m = reply();
  m.moneyLine =
      MoneyLine{"Waiting for your approval: Review send. Nothing moves until you approve it.", true};
  const Json j = encode(m);
  EXPECT_EQ(j.at("moneyLine"),
            Json({{"text", "Waiting for your approval: Review send. Nothing moves until you approve it."},
                  {"first", true}}));
  const Message back = decodeText<Message>(encodeText(m));
  EXPECT_TRUE(back == m);
  Message other = m;
  // Changes this one flag and nothing else, to show that message equality looks inside the money
  // line.
  other.moneyLine->first = false;
  EXPECT_FALSE(other == m);
  Json missing = j;
  // The money line as a whole may be missing, but one that is present must be complete.
  missing["moneyLine"].erase("first");
  EXPECT_ANY_THROW(decode<Message>(missing));
}

// The kind goes in as nullopt and comes back as invoice, so it is worked out along the way. The
// text goes in filled and comes back absent, so file contents don't return with a stored message.
TEST(RecordsMessages, AnAttachmentComesBackRestoredWithoutItsText) {
  Message m = reply();
  m.role = Message::Role::user;
  m.attachment = Attachment("invoice-march.pdf", std::nullopt, "12 KB", "Device", "Total: 25 USDC", false);
  const Message back = decodeText<Message>(encodeText(m));
  ASSERT_TRUE(back.attachment);
  EXPECT_TRUE(back.attachment->restored);
  EXPECT_EQ(back.attachment->text, std::nullopt);
  EXPECT_EQ(back.attachment->kind, Attachment::Kind::invoice);
  EXPECT_FALSE(back == m) << "a restored attachment never equals the one that was built";
}

TEST(RecordsConversations, RoundTripAndProject) {
  Conversation c{
      "5D7A4A8E-1111-4C3B-9A57-2C8E51F3B0A1", "Send 25 USDC", std::nullopt, "Today", {reply(), reply()}};
  // Gives the second message its own id, as reply would otherwise put two identical messages in
  // the conversation.
  c.messages[1].id = platform::Uuid::random();
  const Json j = encode(c);
  EXPECT_FALSE(j.contains("project"));
  EXPECT_TRUE(decode<Conversation>(j) == c);

  c.project = "Taxes";
  EXPECT_TRUE(decodeText<Conversation>(encodeText(c)) == c);
  // A null project reads the same as a missing one. The id "x" is accepted too, so a
  // conversation's id, unlike a message's, needn't be a UUID.
  EXPECT_EQ(decodeText<Conversation>(R"({"id":"x","title":"t","project":null,"when":"Today","messages":[]})")
                .project,
            std::nullopt);
}

// The rows fix these rules. The enclave counts as verified when a check outside the reply group
// passes and no check fails; skipped checks neither help nor harm. Full verification also needs
// completions, all of them signed, with the signature kind provider_tee. With 3 completions and 2
// signed the headline says the reply signature is missing, while with no completions it says just
// "Enclave verified".
TEST(RecordsCloudProof, HeadlineAndVerdicts) {
  using S = CloudProof::Status;
  using Src = CloudProof::Source;
  // Varies only the group and the status, the parts of a check in which these rows differ.
  const auto check = [](std::string_view group, S status) {
    return CloudProof::Check{"c", std::string(group), "t", "d", status, Src::device};
  };
  struct Case {
    const char* what;
    std::vector<CloudProof::Check> checks;
    std::int64_t completions, signedCompletions;
    std::optional<std::string> signatureKind;
    bool enclave, full;
    const char* headline;
  };
  const std::string tee = "provider_tee";
  const Case cases[] = {
      {"no checks", {}, 0, 0, std::nullopt, false, false, "Not verified"},
      {"only reply checks pass",
       {check(CloudProof::replyGroup, S::pass)},
       1,
       1,
       tee,
       false,
       false,
       "Not verified"},
      {"one pass and one skip",
       {check(CloudProof::modelGroup, S::pass), check(CloudProof::gatewayGroup, S::skipped)},
       0,
       0,
       std::nullopt,
       true,
       false,
       "Enclave verified"},
      {"only skipped",
       {check(CloudProof::modelGroup, S::skipped)},
       0,
       0,
       std::nullopt,
       false,
       false,
       "Not verified"},
      {"a failing reply check",
       {check(CloudProof::modelGroup, S::pass), check(CloudProof::gatewayGroup, S::pass),
        check(CloudProof::replyGroup, S::fail)},
       2,
       2,
       tee,
       false,
       false,
       "Not verified"},
      {"unsigned completion",
       {check(CloudProof::modelGroup, S::pass)},
       3,
       2,
       tee,
       true,
       false,
       "Enclave verified, reply signature missing"},
      {"all signed in a TEE",
       {check(CloudProof::modelGroup, S::pass)},
       2,
       2,
       tee,
       true,
       true,
       "Verified in a TEE"},
      {"all signed by another key",
       {check(CloudProof::modelGroup, S::pass)},
       2,
       2,
       "provider_key",
       true,
       false,
       "Enclave verified, reply signature missing"},
      {"no signature kind",
       {check(CloudProof::gatewayGroup, S::pass)},
       2,
       2,
       std::nullopt,
       true,
       false,
       "Enclave verified, reply signature missing"},
  };
  for (const auto& c : cases) {
    // Starts from the full sample and replaces the four fields of the row, so the rest of the
    // proof is the same in each case.
    CloudProof p = sampleProof();
    p.checks = c.checks;
    p.completions = c.completions;
    p.signedCompletions = c.signedCompletions;
    p.signatureKind = c.signatureKind;
    EXPECT_EQ(p.enclaveVerified(), c.enclave) << c.what;
    EXPECT_EQ(p.fullyVerified(), c.full) << c.what;
    EXPECT_EQ(p.headline(), c.headline) << c.what;
  }

  // The sample's own passed and skipped checks must not be listed. The two failures added here
  // come from different groups and are returned in the order they were added.
  CloudProof mixed = sampleProof();
  mixed.checks.push_back({"sig", std::string(CloudProof::replyGroup), "t", "d", S::fail, Src::none});
  mixed.checks.push_back({"tls", std::string(CloudProof::gatewayGroup), "t", "d", S::fail, Src::device});
  ASSERT_EQ(mixed.failed().size(), 2u);
  EXPECT_EQ(mixed.failed()[0].id, "sig");
  EXPECT_EQ(mixed.failed()[1].id, "tls");
}

// Unset times and signers are left out of the JSON rather than written as null, and the proof
// still reads back equal.
TEST(RecordsCloudProof, JsonLeavesOutAbsentTimesAndSigners) {
  CloudProof p = sampleProof();
  p.repliedAt.reset();
  p.signatureKind.reset();
  p.modelSigner.reset();
  p.gatewaySigner.reset();
  const Json j = encode(p);
  for (const char* absent : {"repliedAt", "signatureKind", "modelSigner", "gatewaySigner"}) {
    EXPECT_FALSE(j.contains(absent)) << absent;
  }
  EXPECT_EQ(j.at("fetchedAt"), Json(787000000.125));
  EXPECT_EQ(j.at("checks").at(1).at("status"), Json("skipped"));
  EXPECT_EQ(j.at("checks").at(1).at("source"), Json("remote"));
  const CloudProof back = decode<CloudProof>(j);
  EXPECT_TRUE(back == p);
  EXPECT_FALSE(back.repliedAt);

  // Changes only where the first check came from, which is enough to make two proofs differ.
  CloudProof other = p;
  other.checks[0].source = CloudProof::Source::remote;
  EXPECT_FALSE(other == p);
}

}  // namespace
}  // namespace brisel::core
