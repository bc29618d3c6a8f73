/*
 * Checks how RunEntry::of joins a recorded run message with the list of conversations into one
 * entry: the linked chat, whether it has a reply, the summary, the approval flag and the display
 * line. Two builders make the messages, and one table of cases runs through the same five
 * expectations. All cases share the same conversations, so a case picks its chat only by the id in
 * its run's link.
 */
#include "app/automations/RunEntry.h"

#include <gtest/gtest.h>

namespace brisel::app {
namespace {

// The action is added only when open is given, which is how an answer that waits for approval
// differs from a plain one here.
core::Message message(core::Message::Role role, std::string text,
                      std::optional<std::string> open = std::nullopt) {
  core::Message m;
  m.role = role;
  m.text = std::move(text);
  if (open) {
    core::Action a;
    a.title = "Review";
    a.open = std::move(open);
    m.actions.push_back(std::move(a));
  }
  return m;
}

// The link to the chat is an action that opens "chat:" plus the id, for example "chat:answered";
// with nullopt the run has no action at all.
core::Message run(std::string text, std::optional<std::string> chat) {
  core::Message m = message(core::Message::Role::assistant, std::move(text));
  m.run = "Dec 21, 8:53 AM";
  if (chat) {
    core::Action a;
    a.title = "Open the chat";
    a.open = "chat:" + *chat;
    m.actions.push_back(std::move(a));
  }
  return m;
}

TEST(RunEntry, ShowsTheChatsLatestAnswerOrWhatWasRecorded) {
  using Role = core::Message::Role;
  const std::vector<core::Conversation> chats{
      {"answered",
       "Brief",
       std::nullopt,
       "Today",
       {message(Role::user, "Brief me"), message(Role::assistant, "## Calm\n\nBTC **flat**")}},
      {"approval",
       "Pay",
       std::nullopt,
       "Today",
       {message(Role::user, "Pay the team"), message(Role::assistant, "Ready to review.", "batch:7")}},
      {"moved-on",
       "Pay",
       std::nullopt,
       "Today",
       {message(Role::assistant, "Ready to review.", "batch:7"), message(Role::user, "thanks"),
        message(Role::assistant, "Done, it went through.")}},
      {"unanswered", "Brief", std::nullopt, "Today", {message(Role::user, "Brief me")}},
      {"streaming",
       "Brief",
       std::nullopt,
       "Today",
       {message(Role::user, "Brief me"), message(Role::assistant, "")}},
  };
  struct Case {
    const char* what;
    core::Message run;
    std::optional<std::string> chat;
    bool hasReply;
    std::string summary;
    bool needsApproval;
    std::string line;
  };
  // Two things raise needsApproval: the recorded prefix "Needs your approval: ", which is cut from
  // the summary, or a latest answer that opens "batch:7". The line is the reply without its
  // Markdown, so "## Calm\n\nBTC **flat**" reads "Calm BTC flat"; with a missing or empty reply it
  // is the summary.
  const std::vector<Case> cases{
      {"a chat with an answer", run("Recorded text", "answered"), "answered", true, "Recorded text", false,
       "Calm BTC flat"},
      {"an answer that waits for approval", run("Ready to review.", "approval"), "approval", true,
       "Ready to review.", true, "Ready to review."},
      {"approval recorded, answer moved on", run("Needs your approval: Ready to review.", "moved-on"),
       "moved-on", true, "Ready to review.", true, "Done, it went through."},
      {"the chat was deleted", run("Needs your approval: Ran at 08:53.", "gone"), std::nullopt, false,
       "Ran at 08:53.", true, "Ran at 08:53."},
      {"no chat link", run("Markets are calm.", std::nullopt), std::nullopt, false, "Markets are calm.",
       false, "Markets are calm."},
      {"a chat without an answer", run("Markets are calm.", "unanswered"), "unanswered", false,
       "Markets are calm.", false, "Markets are calm."},
      {"run now, answer still empty", run("Sent to Brisel in a new chat.", "streaming"), "streaming", true,
       "Sent to Brisel in a new chat.", false, "Sent to Brisel in a new chat."},
      {"the prefix only at the start counts", run("Done. Needs your approval: no", "gone"), std::nullopt,
       false, "Done. Needs your approval: no", false, "Done. Needs your approval: no"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto entry = RunEntry::of(c.run, chats);
    EXPECT_EQ(entry.chat, c.chat);
    // A reply with empty text still counts as a reply: the streaming case expects one here and yet
    // the summary as its line.
    EXPECT_EQ(entry.reply.has_value(), c.hasReply);
    EXPECT_EQ(entry.summary, c.summary);
    EXPECT_EQ(entry.needsApproval, c.needsApproval);
    EXPECT_EQ(entry.line, c.line);
  }
}

}  // namespace
}  // namespace brisel::app
