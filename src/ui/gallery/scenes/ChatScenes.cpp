#include "ui/gallery/Scenes.h"

#include "app/chat/ComposerState.h"
#include "app/workspace/Project.h"

#include <filesystem>

namespace brisel::gallery {

std::vector<Scene> chatScenes() {
  const QString root = rootView;
  const auto user = namedAda;
  const auto thread = [](app::AppModel& model, app::ToastCenter&) {
    model.setUser("Ada");
    model.setMessages(fullThread());
  };
  // The phone layout's Chat tab before the first message: the model prompt over the composer and
  // its mode menu.
  Scene emptyPhone{"chat-empty-phone", root, 420, 820, user, {}, true};
  emptyPhone.models = [](model::ModelStore&) {};
  return {
      emptyPhone,
      {"chat-thread-wide", root, 1320, 822, thread},
      {"chat-thread-compact", root, 820, 560, thread},
      // The phone layout's Chat tab: the same chat at its narrow margins.
      {"chat-thread-phone", root, 420, 820, thread, {}, true},
      {"chat-streaming", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         model.setMessages(streamingThread());
         model.setBusy(true);
       }},
      {"chat-project-crumb", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         app::Project project;
         project.name = "Northwind office move";
         project.hex = 0x2563EB;
         model.setProjectList({project});
         model.setChatProject(project.name);
         model.setMessages({message(core::Message::Role::user, "How much did this project spend in March?")});
       }},
      acting("chat-steps-open", root, 1320, 822, thread,
             [](QQuickItem& view) {
               settle(60);  // lists make their rows on the first frames
               for (auto* steps : itemsNamed(&view, "stepsLine"))
                 if (auto* message = steps->parentItem() ? steps->parentItem()->parentItem() : nullptr)
                   message->setProperty("showTools", true);
             }),
      acting("composer-slash", root, 1320, 822, user,
             [](QQuickItem& view) {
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
            state->setReader([](const std::filesystem::path&) {
              return attachment("payees-april.csv", "4 KB", "38 rows");
            });
            state->attachPath("payees-april.csv");
            state->waitForReads();
            state->setText("Pay everyone in this file on Base");
          }),
      acting("composer-reading", root, 1320, 822, user,
             [](QQuickItem& view) {
               auto* state = find<app::ComposerState>(view);
               if (!state) return;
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
}

}  // namespace brisel::gallery
