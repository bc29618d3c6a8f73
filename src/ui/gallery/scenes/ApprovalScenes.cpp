#include "ui/gallery/Scenes.h"

#include "app/host/ConsentPrompt.h"
#include "app/stores/CalendarStore.h"
#include "app/wallets/ApprovalReview.h"
#include "wallet/WalletError.h"

namespace brisel::gallery {

namespace {

// The review of a text a site asks the wallet to sign.
core::Approval siteSignature(std::string kind, std::string title, std::string message, std::string success,
                             std::vector<std::string> warnings) {
  return core::Approval(
      std::move(kind), std::move(title),
      {{"Site", "app.example.com"}, {"Wallet", "Main, HFvh\u2026gxcK"}, {"Message", std::move(message)}},
      {"Asked by app.example.com, the page itself (HTTPS, not an embedded frame)",
       "A plain message, not a transaction: it can't move funds"},
      std::move(success), std::nullopt, std::nullopt, std::move(warnings),
      [] { return std::string("4yH9kq3X"); });
}

}  // namespace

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
      // A Solana site's sign-in and message signature, as the wallet's request router words them.
      {"approval-site-sign-in", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         model.setApproval(siteSignature(
             "Sign-in request from app.example.com", "Sign in to app.example.com",
             "app.example.com wants you to sign in with your Solana account:\n"
             "HFvhmS41PTgvuuFeBx1UZn39yKxdHMDe9U5bbug5gxcK\n\nSign in to Example to see your portfolio.\n\n"
             "URI: https://app.example.com/login\nVersion: 1\nChain ID: mainnet\nNonce: oBbLoEldZs8q\n"
             "Issued At: 2026-12-20T04:30:00.000Z",
             "Signed in to app.example.com", {}));
       }},
      {"approval-site-message", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         model.setApproval(
             siteSignature("Signature request from app.example.com", "Sign a message",
                           "Welcome to Example! Sign this message to prove you own this wallet. "
                           "It costs nothing and sends nothing.",
                           "Signed for app.example.com", {}));
       }},
      // Another site's sign-in text that a page hands over as a message: signed only after the warning.
      {"approval-site-message-phishing", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         model.setApproval(siteSignature("Signature request from app.example.com", "Sign in to bank.example",
                                         "bank.example wants you to sign in with your Solana account:\n"
                                         "HFvhmS41PTgvuuFeBx1UZn39yKxdHMDe9U5bbug5gxcK",
                                         "Signed for app.example.com",
                                         {"This sign-in message is for bank.example, but the page asking is "
                                          "app.example.com. Phishing sites "
                                          "do this to steal a login."}));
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
