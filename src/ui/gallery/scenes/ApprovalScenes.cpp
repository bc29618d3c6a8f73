#include "ui/gallery/Scenes.h"

#include "app/host/ConsentPrompt.h"
#include "app/stores/CalendarStore.h"
#include "app/wallets/ApprovalReview.h"
#include "wallet/WalletError.h"

namespace brisel::gallery {

std::vector<Scene> approvalScenes() {
  const QString root = rootView;
  // Ada's approval of a send, approved once the view is up; `perform` is how the send ends.
  const auto approved = [&root](std::string name, core::Approval::Operation perform) {
    return acting(
        std::move(name), root, 1320, 822,
        [perform](app::AppModel& model, app::ToastCenter&) {
          model.setUser("Ada");
          model.setApproval(sendApproval(perform));
        },
        [](QQuickItem& view) {
          if (auto* review = find<app::ApprovalReview>(view)) review->approve();
        });
  };
  return {
      {"approval-scanning", "qrc:/gallery/ApprovalScene.qml", 520, 640,
       [](auto& model, auto&) { model.setApproval(sendApproval([] { return std::string("0x1"); })); }},
      {"approval-ready", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         model.setApproval(sendApproval([] { return std::string("0x1"); }));
       }},
      // A toast raised while the sheet shows: drawn inside the sheet, over its footer.
      {"approval-sheet-toast", root, 1320, 822,
       [](auto& model, auto& toasts) {
         model.setUser("Ada");
         model.setApproval(sendApproval([] { return std::string("0x1"); }));
         toasts.show("Address copied", app::Toasts::Kind::info);
       }},
      acting(
          "approval-signing", root, 1320, 822,
          [](auto& model, auto&) {
            model.setUser("Ada");
            model.setApproval(sendApproval([wait = heldUntilPicture()] {
              wait();
              return std::string("0x1");
            }));
          },
          [](QQuickItem& view) {
            if (auto* review = find<app::ApprovalReview>(view)) review->approve();
          }),
      approved(
          "approval-done",
          [] { return std::string("0x5c504ed432cb51138bcf09aa5e8a410dd4a1e204ef84bfed1be16dfba1b22060"); }),
      approved("approval-pending",
               []() -> std::string {
                 throw wallet::WalletError::pending(
                     "0x5c504ed432cb51138bcf09aa5e8a410dd4a1e204ef84bfed1be16dfba1b22060", std::nullopt);
               }),
      approved("approval-failed",
               []() -> std::string {
                 throw wallet::WalletError::insufficientFunds("Not enough USDC on Base for this send.");
               }),
      {"approval-expired", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         auto approval = sendApproval(nullptr);
         approval.restored = true;
         approval.warnings.clear();
         model.setApproval(approval);
       }},
      {"approval-plain", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         model.setApproval(core::Approval("Connect a site", "Connect app.example", {}, {}, "Connected"));
       }},
      // The calendar's access question over the window.
      acting(
          "consent-calendar", root, 1320, 822, [](auto& model, auto&) { model.setUser("Ada"); },
          [](QQuickItem& view) {
            auto* app = view.property("app").value<QObject*>();
            if (auto* prompt = app ? qobject_cast<app::ConsentPrompt*>(app->property("consent").value<QObject*>())
                                   : nullptr)
              prompt->ask(app::CalendarStore::question(), [](bool) {});
          }),
  };
}

}  // namespace brisel::gallery
