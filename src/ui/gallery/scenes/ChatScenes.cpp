/*
 * Builds the gallery's chat scenes: threads, the message composer and the cards a reply can carry,
 * at wide, compact and phone sizes. A scene is filled in up to two steps: a set-up function puts
 * the user, messages and project into the AppModel, and scenes made with acting also carry a
 * function that works on the view through the QQuickItem it is given. Helpers such as cards and
 * inProject return set-up functions that own copies of their arguments, so these can run after the
 * helper has returned. chatScenes appends the card scenes last.
 */
#include "ui/gallery/Scenes.h"

#include "app/chat/ComposerState.h"
#include "app/workspace/WorkspaceRecords.h"
#include "core/records/Card.h"

#include <filesystem>

namespace brisel::gallery {

namespace {

// A short thread whose replies carry the given cards, each as the reply's own card.
std::function<void(app::AppModel&, app::ToastCenter&)> cards(std::vector<core::Card> list) {
  // The list is captured by value because this function runs after cards has returned. One user
  // message comes first and then one reply per card, so the two cards of cards-bars-receipt make
  // three messages, and an empty list would leave the question alone.
  return [list](app::AppModel& model, app::ToastCenter&) {
    model.setUser("Ada");
    std::vector<core::Message> messages{message(core::Message::Role::user, "Show me the cards")};
    for (const auto& card : list) {
      auto reply = message(core::Message::Role::assistant, "Here it is:");
      reply.card = card;
      messages.push_back(std::move(reply));
    }
    model.setMessages(std::move(messages));
  };
}

// A bar's number and its printed text are separate arguments, so changing 4.25 means changing
// "4.25%" too. The last row covers a value of zero.
core::Card sampleBars() {
  return core::Card::bars("Stablecoin yields",
                          {core::BarRow("Aave", 4.25, "4.25%", true, "Base"),
                           core::BarRow("Compound", 2.1, "2.10%", false, std::nullopt, core::Tone::green),
                           core::BarRow("Idle", 0, "0.00%", false, std::nullopt, core::Tone::red)});
}

// Shared by cards-flow-across and cards-flow-down, which differ only in name and width, 1320
// against 520, so a change here alters both pictures. Only the second step has its flag set.
core::Card sampleFlow() {
  return core::Card::flow("How the bot runs", {{"Watch", "funding every hour", false},
                                               {"Check limits", "daily cap and allowlist", true},
                                               {"Trade", "both legs at once", false},
                                               {"Report", "a note in the chat", false}});
}

std::vector<Scene> cardScenes() {
  const QString root = rootView;
  // The amounts of the three parts add up to the stated value, 6200 + 4100 + 2100 = 12400, and the
  // Assets figure is their count. Both are plain text, so a changed part means changing them by
  // hand.
  const core::Receipt allocation{"Portfolio rebalanced",
                                 {{"Ignored", "row"}},
                                 {{"Value", "$12,400"}, {"Assets", "3"}, {"Gas", "$0.42"}},
                                 {{"ETH", 6200, 0x4E1F96}, {"USDC", 4100, 0x15803D}, {"SOL", 2100, 0xA16207}},
                                 "Rebalanced in one transaction on Base."};
  // The counterpart without parts: the fourth list is empty and the closing note is nullopt, so
  // cards-result holds both forms of a result in one thread.
  const core::Receipt lines{"Swap done",
                            {{"Paid", "100 USDC"}, {"Got", "0.032 ETH"}, {"Fee", "≈ $0.01"}},
                            {{"Rate", "1 ETH = 3120 USDC"}, {"Route", "Uniswap"}},
                            {},
                            std::nullopt};
  return {
      {"cards-bars-receipt", root, 1320, 822,
       cards({sampleBars(),
              core::Card::receipt("Sent", {{"To", "alice.eth"}, {"Amount", "25", "USDC"}, {"Network"}})})},
      {"cards-result", root, 1320, 822, cards({core::Card::result(allocation), core::Card::result(lines)})},
      {"cards-flow-across", root, 1320, 822, cards({sampleFlow()})},
      {"cards-flow-down", root, 520, 822, cards({sampleFlow()})},
      {"cards-code-memory", root, 1320, 822,
       cards({core::Card::code(
                  "const total = rows\n  .map(r => r.amount)\n  .reduce((a, b) => a + b, 0) // a long line "
                  "that runs past the card and scrolls sideways under the copy button"),
              core::Card::memory("Prefers Base for small payments\nand keeps fees under $1")})},
      {"cards-suggestions-notice", root, 1320, 822,
       cards(
           {core::Card::suggestions({"What news is moving the market today?", "Best safe yield for 10k USDC?",
                                     "Something of my own", "Pay 200 USDC to alice.eth on Friday"}),
            core::Card::catalog("tools"), core::Card::buildProgress()})},
      {"cards-empty", root, 1320, 822,
       cards({core::Card::bars("No bars yet", {}), core::Card::code(""), core::Card::flow("No steps", {}),
              core::Card::suggestions({})})},
  };
}

// Money asks and the window's own line under each reply: first under a reply that claims a move,
// last under one that prepared a review.
void moneyThread(app::AppModel& model, app::ToastCenter&) {
  model.setUser("Ada");
  auto claimed = message(core::Message::Role::assistant, "Gesendet ✅ Die 5 USDC sind unterwegs.");
  // The flag is true for this line and false for the one under the prepared review, where a send
  // really is waiting for approval.
  claimed.moneyLine = core::MoneyLine{"Nothing is waiting for your approval, and nothing was sent.", true};
  auto prepared = message(core::Message::Role::assistant,
                          "It's ready for your review below. Nothing moves until you approve it with your "
                          "wallet password.");
  prepared.actions = {core::Action("Review send to 0x1111…1111", std::nullopt, std::nullopt, std::nullopt,
                                   std::nullopt, true, std::string("arrow.up.right"),
                                   std::string("batch:1"))};
  prepared.moneyLine = core::MoneyLine{
      "Waiting for your approval: send 5 USDC to 0x1111…1111. Nothing moves until you approve it.", false};
  // A braced list copies its elements, so the money lines and the action must be set on claimed
  // and prepared before this call; later changes to them would not reach the model.
  model.setMessages({message(core::Message::Role::user, "send 5 usdc to my landlord on base"), claimed,
                     message(core::Message::Role::user,
                             "send 5 usdc to 0x1111111111111111111111111111111111111111 on base"),
                     prepared});
}

// A chat in the project `name` whose one message is `question`: the thread under the crumb.
std::function<void(app::AppModel&, app::ToastCenter&)> inProject(std::string name, std::string question) {
  return [name, question](app::AppModel& model, app::ToastCenter&) {
    model.setUser("Ada");
    app::Project project;
    project.name = name;
    project.hex = 0x2563EB;
    model.setProjectList({project});
    // The chat names its project by text, taken from the same field as the list entry so that the
    // two can't differ.
    model.setChatProject(project.name);
    model.setMessages({message(core::Message::Role::user, question)});
  };
}

}  // namespace

std::vector<Scene> chatScenes() {
  const QString root = rootView;
  const auto user = namedAda;
  // Shared by the wide, compact, phone and open-steps scenes, so these differ in size, layout or
  // later action but not in messages.
  const auto thread = [](app::AppModel& model, app::ToastCenter&) {
    model.setUser("Ada");
    model.setMessages(fullThread());
  };
  // The phone layout's Chat tab before the first message: the model prompt over the composer and
  // its mode menu.
  Scene emptyPhone{"chat-empty-phone", root, 420, 820, user, {}, true};
  // A callable that does nothing, not an unset field: calling it adds no models to the store. It
  // is set before the list below because the list copies emptyPhone.
  emptyPhone.models = [](model::ModelStore&) {};
  std::vector<Scene> scenes{
      emptyPhone,
      {"chat-thread-wide", root, 1320, 822, thread},
      {"chat-thread-compact", root, 820, 560, thread},
      // The phone layout's Chat tab: the same chat at its narrow margins.
      {"chat-thread-phone", root, 420, 820, thread, {}, true},
      {"chat-streaming", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         model.setMessages(streamingThread());
         // The unfinished thread and the busy flag are set together, here and in composer-stop, so
         // that the model's state agrees with a reply still being written.
         model.setBusy(true);
       }},
      {"chat-money-line", root, 1320, 822, moneyThread},
      {"chat-money-line-phone", root, 420, 820, moneyThread, {}, true},
      {"chat-project-crumb", root, 1320, 822,
       inProject("Northwind office move", "How much did this project spend in March?")},
      {"chat-project-crumb-long-names", root, 820, 560,
       inProject("Northwind office move to the new building across the river, with every desk and plant",
                 "How much did this project spend in March on movers, boxes, insurance and the new coffee "
                 "machine for the third floor?")},
      acting("chat-steps-open", root, 1320, 822, thread,
             [](QQuickItem& view) {
               settle(60);  // lists make their rows on the first frames
               // showTools is set two parents above the stepsLine item. Both parents are checked
               // because either can be null, and such an item is skipped. The property is named by
               // text, so renaming it in QML would not fail the build.
               for (auto* steps : itemsNamed(&view, "stepsLine"))
                 if (auto* message = steps->parentItem() ? steps->parentItem()->parentItem() : nullptr)
                   message->setProperty("showTools", true);
             }),
      acting("composer-slash", root, 1320, 822, user,
             [](QQuickItem& view) {
               // When no composer state is found, the null check leaves the view as it loaded.
               if (auto* state = find<app::ComposerState>(view)) state->setText("/");
             }),
      acting(
          "composer-file-and-text", root, 1320, 822,
          [](auto& model, auto&) {
            model.setUser("Ada");
            app::Project project;
            project.name = "Northwind office move";
            project.hex = 0x2563EB;
            model.setProjectList({project});
            model.setChatProject(project.name);
          },
          [](QQuickItem& view) {
            auto* state = find<app::ComposerState>(view);
            if (!state) return;
            // The reader must be set before attachPath so that the attachment comes from this
            // function. It ignores the path, so no payees-april.csv has to exist on disk.
            state->setReader([](const std::filesystem::path&) {
              return attachment("payees-april.csv", "4 KB", "38 rows");
            });
            state->attachPath("payees-april.csv");
            // Waits for the read to end, so that the picture holds the finished attachment and not
            // one still being read.
            state->waitForReads();
            state->setText("Pay everyone in this file on Base");
          }),
      acting("composer-reading", root, 1320, 822, user,
             [](QQuickItem& view) {
               auto* state = find<app::ComposerState>(view);
               if (!state) return;
               // heldUntilPicture is called once, here; the reader keeps what it returned and
               // calls that before giving back the attachment. No waitForReads follows, unlike in
               // composer-file-and-text, because this scene shows the read still under way.
               state->setReader([wait = heldUntilPicture()](const std::filesystem::path&) {
                 wait();
                 return attachment("statement.pdf", "1.2 MB", "");
               });
               state->attachPath("statement.pdf");
             }),
      acting(
          "composer-stop", root, 1320, 822,
          [](auto& model, auto&) {
            model.setUser("Ada");
            model.setMessages(streamingThread());
            model.setBusy(true);
          },
          [](QQuickItem& view) {
            if (auto* state = find<app::ComposerState>(view)) state->setText("And on Optimism?");
          }),
  };
  // The returned vector lives until the loop ends, and the non-const reference lets its scenes be
  // moved out instead of copied.
  for (auto& scene : cardScenes()) scenes.push_back(std::move(scene));
  return scenes;
}

}  // namespace brisel::gallery
