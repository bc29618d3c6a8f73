// Pages, tab requests, and starting, opening, deleting and committing chats.

#include "app/AppModelFixture.h"

namespace brisel::app::test {
namespace {

using nlohmann::json;

constexpr const char* planID = "5B0A8A52-1F7E-4C55-9C51-2B0D5F0C4A11";   // "Plan the week", project Ops
constexpr const char* quickID = "9F8E7D6C-5B4A-4321-8765-43210FEDCBA9";  // "Quick question"

class Navigation : public AppModelTest {
 protected:
  // The data version and the chats must be in place before make(), since the model loads them as
  // it is built. Contexts are then cleared, so pushes made while building don't count in the
  // tests.
  void SetUp() override {
    setDataVersion(2);
    writeChats(fixture("current.json"));
    model = make();
    agent->contexts.clear();
  }
  // The reference points into the model's list, so use it before the next call that changes that
  // list. An unknown id throws, which fails the test instead of handing back an empty chat.
  const core::Conversation& stored(const std::string& id) {
    for (const auto& c : model->conversations()) {
      if (c.id == id) return c;
    }
    throw std::runtime_error("no conversation " + id);
  }
  std::unique_ptr<AppModel> model;
};

TEST_F(Navigation, OpeningProjectsFromAnotherPageShowsTheList) {
  model->setProjectOpen("Ops");
  // Arriving from another page drops the open project, while open() on the page already shown
  // keeps it. Setting the project does not change the page, which is why it can be set up
  // beforehand.
  model->open(Route::projects);
  EXPECT_EQ(model->projectOpen(), std::nullopt);
  model->setProjectOpen("Ops");
  model->open(Route::projects);  // already there: the open project stays
  EXPECT_EQ(model->projectOpen(), "Ops");
}

TEST_F(Navigation, OpeningAutomationsFromAnotherPageClosesTheEditor) {
  model->setAutomationOpen(AppModel::ExistingAutomation{"Morning brief"});
  model->open(Route::automations);
  EXPECT_EQ(model->automationOpen(), std::nullopt);
  // An editor with an empty name still counts as open.
  model->setAutomationOpen(AppModel::NewAutomation{""});
  model->open(Route::automations);
  EXPECT_TRUE(model->automationOpen().has_value());
}

TEST_F(Navigation, TabRequestsAreSetClearedAndTakenOnce) {
  model->setDrawerOpen(true);
  model->open(Route::wallets, "agent-swap");
  EXPECT_EQ(model->route(), Route::wallets);
  EXPECT_EQ(model->tabRequest(), "agent-swap");
  EXPECT_FALSE(model->drawerOpen());
  // Opening a page without a tab replaces the old request with none, so a tab meant for Wallets
  // can't reach Earn.
  model->open(Route::earn);
  EXPECT_EQ(model->tabRequest(), std::nullopt);  // a request never read is cleared

  model->openPage("earn", "positions");
  EXPECT_EQ(model->takeTabRequest(), "positions");
  EXPECT_EQ(model->tabRequest(), std::nullopt);
  // Page names match with letter case, so neither the page nor the route changes.
  model->openPage("Earn");  // not a page: ignored
  EXPECT_EQ(model->route(), Route::earn);
}

TEST_F(Navigation, ANewChatCommitsTheOneLeftAndStartsEmpty) {
  model->openConversation(quickID);
  // Edits a copy and hands it back, with the last message unfinished and a live status on it, so
  // that the commit has something to close.
  auto thread = model->messages();
  thread.push_back(userMessage("Still typing"));
  thread.back().done = false;
  thread.back().status = "Thinking…";
  model->setMessages(thread);
  model->setRoute(Route::files);
  model->setBatchFile(AppModel::BatchFile{"payees.csv", {}});
  model->setPictureInChat(true);
  const int resets = agent->resets;
  const int focus = model->focusTick();

  model->newChat(std::string("Ops"));

  // Leaving a chat commits its thread: the unfinished message is stored as done and its status is
  // dropped, so a stored chat does not look as if it were still waiting.
  const auto& left = stored(quickID).messages;
  ASSERT_EQ(left.size(), 2u);
  EXPECT_TRUE(left[1].done);
  EXPECT_EQ(left[1].status, std::nullopt);
  EXPECT_TRUE(model->messages().empty());
  EXPECT_EQ(model->currentID(), std::nullopt);
  EXPECT_EQ(model->chatProject(), "Ops");
  EXPECT_EQ(model->route(), Route::home);
  EXPECT_EQ(model->batchFile(), std::nullopt);
  EXPECT_FALSE(model->pictureInChat());
  EXPECT_EQ(model->focusTick(), focus + 1);
  EXPECT_EQ(agent->resets, resets + 1);
  // The switch pushes once, unconditionally, with Ops' note first.
  ASSERT_EQ(agent->contexts.size(), 1u);
  EXPECT_EQ(agent->contexts[0].memory.front(),
            "This chat is in the user's project Ops. Follow its instructions (project.md): Reply briefly.");
  // Quick question is the last of the four saved chats, hence index 3.
  EXPECT_EQ(savedChats(*model)["conversations"][3]["messages"].size(), 2u);
}

TEST_F(Navigation, OpeningAChatShowsItsStoredCopy) {
  model->setDrawerOpen(true);
  model->setRoute(Route::trade);
  model->openConversation(planID);
  EXPECT_EQ(model->currentID(), planID);
  EXPECT_EQ(model->messages(), stored(planID).messages);
  EXPECT_EQ(model->chatProject(), "Ops");
  EXPECT_EQ(model->route(), Route::home);
  EXPECT_FALSE(model->drawerOpen());
  EXPECT_EQ(model->currentTitle(), "Plan the week");
  ASSERT_EQ(agent->contexts.size(), 1u);  // the project changed the notes
  // Opening pushes a context only when the notes differ from those last pushed, unlike newChat,
  // which pushes each time.
  model->openConversation(planID);
  EXPECT_EQ(agent->contexts.size(), 1u);  // same notes: no push
}

TEST_F(Navigation, ReopeningTheOpenChatCommitsAndReloadsIt) {
  model->openConversation(quickID);
  auto thread = model->messages();
  thread[0].done = false;
  model->setMessages(thread);
  const int resets = agent->resets;
  // Opening the chat already shown is not skipped: the thread is committed, which sets done, then
  // shown again from the stored copy, and the agent is reset once.
  model->openConversation(quickID);
  EXPECT_TRUE(model->messages()[0].done);
  EXPECT_EQ(agent->resets, resets + 1);
}

TEST_F(Navigation, OpeningAnUnknownChatDoesNothing) {
  model->openConversation(quickID);
  const int resets = agent->resets;
  // An unknown id is turned away before anything is reset, so the open chat stays as it was.
  model->openConversation("no-such-chat");
  EXPECT_EQ(model->currentID(), quickID);
  EXPECT_EQ(agent->resets, resets);
}

TEST_F(Navigation, DeletingAnotherChatLeavesTheThreadAndSaves) {
  model->openConversation(quickID);
  const auto thread = model->messages();
  model->deleteConversation(planID);
  EXPECT_EQ(model->messages(), thread);
  EXPECT_EQ(model->currentID(), quickID);
  EXPECT_EQ(model->conversations().size(), 3u);
  EXPECT_EQ(savedChats(*model)["conversations"].size(), 3u);
}

TEST_F(Navigation, DeletingTheOpenChatEmptiesTheThreadWithoutSavingIt) {
  model->openConversation(planID);
  model->setRoute(Route::files);
  // The thread has to be emptied along with the chat, or the commit at quit would write the
  // deleted chat back. The page and the chat's project stay as they are.
  model->deleteConversation(planID);
  EXPECT_TRUE(model->messages().empty());
  EXPECT_EQ(model->currentID(), std::nullopt);
  EXPECT_EQ(model->route(), Route::files);
  EXPECT_EQ(model->chatProject(), "Ops");
  const auto saved = savedChats(*model);  // the quit's commit finds an empty thread
  ASSERT_EQ(saved["conversations"].size(), 3u);
  for (const auto& c : saved["conversations"]) EXPECT_NE(c["id"], planID);
}

TEST_F(Navigation, DeletingAnUnknownChatStillSaves) {
  // With the file removed first, the four chats read back must have been written again afterwards,
  // so the check can't pass on the file from SetUp.
  std::filesystem::remove(chatsPath());
  model->deleteConversation("no-such-chat");
  EXPECT_EQ(savedChats(*model)["conversations"].size(), 4u);
}

TEST_F(Navigation, CommitOfAnEmptyThreadTouchesNothing) {
  std::filesystem::remove(chatsPath());
  model->commit();
  // The quit commits too, so both paths must leave an empty thread unwritten; either one writing
  // would bring the removed file back.
  model->flushAtQuit();
  EXPECT_FALSE(std::filesystem::exists(chatsPath()));
}

TEST_F(Navigation, TheTitleOfTheOpenChat) {
  const auto titleChanges = countEmissions(*model, &AppModel::currentTitleChanged);
  EXPECT_EQ(model->currentTitle(), "New chat");
  const std::string longText(80, 'x');
  model->setMessages({userMessage(longText)});
  EXPECT_EQ(model->currentTitle(), longText);  // not cut to 60 characters
  // The three changes counted below are the 80 x's, then "New chat" as the help starts a fresh
  // chat, then the help question.
  model->showHelp();
  EXPECT_EQ(model->currentTitle(), "How does Brisel work?");
  EXPECT_EQ(model->property("currentTitle").toString(), "How does Brisel work?");
  EXPECT_EQ(*titleChanges, 3);  // the new chat in between said "New chat" again
}

TEST_F(Navigation, TheHelpExchangeIsShownButNotSaved) {
  model->showHelp();
  const auto& thread = model->messages();
  ASSERT_EQ(thread.size(), 2u);
  EXPECT_EQ(thread[0].role, core::Message::Role::user);
  EXPECT_EQ(thread[1].role, core::Message::Role::assistant);
  EXPECT_TRUE(thread[1].done);
  EXPECT_TRUE(thread[1].text.starts_with("Ask anything in chat."));
  EXPECT_TRUE(thread[1].text.ends_with(
      "say \"remember …\" to add a note to brisel.md. Your wallets are under Wallets."));
  // Without an id the exchange belongs to no stored chat, so the four saved ones stay four even
  // after the quit, while inChat() is still true.
  EXPECT_EQ(model->currentID(), std::nullopt);
  EXPECT_TRUE(model->inChat());
  EXPECT_EQ(savedChats(*model)["conversations"].size(), 4u);
}

}  // namespace
}  // namespace brisel::app::test
