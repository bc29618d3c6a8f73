/*
 * Lists the scenes that show the approval sheet, from a fresh send through signing, success and
 * failure to signature requests from sites, plus the calendar's consent question. A scene's set-up
 * puts an approval on the app model before the view loads; where the sheet has to move on, a
 * second step finds the review in the loaded view and approves it. Whether the approval's
 * operation then returns, throws or blocks decides the state in the picture. Site requests are
 * built from the decoder's output or from fixed texts, and their scenes don't approve them.
 */
#include "ui/gallery/Scenes.h"

#include "app/host/ConsentPrompt.h"
#include "app/stores/CalendarStore.h"
#include "app/wallets/ApprovalReview.h"
#include "core/records/HandOver.h"
#include "wallet/WalletError.h"
#include "wallet/dapps/DappDecoder.h"
#include "wallet/rpc/RpcTransport.h"

#include <stdexcept>

namespace brisel::gallery {

namespace {

// The review of a text a Solana site asks the wallet to sign.
core::Approval solanaSignature(std::string kind, std::string title, std::string message, std::string success,
                               std::vector<std::string> warnings) {
  // Nothing is decoded here: title, message and warnings appear as the caller words them, so a
  // scene that needs a warning has to pass it in. The operation's result stays unused as long as
  // no scene approves these reviews.
  return core::Approval(
      std::move(kind), std::move(title),
      {{"Site", "app.example.com"}, {"Wallet", "Main, HFvh\u2026gxcK"}, {"Message", std::move(message)}},
      {"Asked by app.example.com, the page itself (HTTPS, not an embedded frame)",
       "A plain message, not a transaction: it can't move funds"},
      std::move(success), std::nullopt, std::nullopt, std::move(warnings),
      [] { return std::string("4yH9kq3X"); });
}

// The tokens of these pictures are in the chain's table: nothing is looked up.
class NoNode final : public wallet::RpcTransport {
 public:
  wallet::RpcAnswer post(const wallet::RpcRequest&, std::stop_token) override {
    // A lookup that does happen fails at once instead of reaching a network, so a token missing
    // from the table can't make a picture depend on outside data.
    throw std::runtime_error("no node in the gallery");
  }
};

// A page's signature request as the browser shows it: the review's header, then what the decoder read.
core::Approval siteSignature(const wallet::DappIntent& intent, const std::string& check,
                             const std::string& kind = "Signature request from app.example") {
  std::vector<std::vector<std::string>> lines{
      {"Site", "app.example"}, {"Wallet", "Main, 0x7099\u202679C8"}, {"Network", "Ethereum"}};
  lines.insert(lines.end(), intent.lines.begin(), intent.lines.end());
  return core::Approval(kind, intent.title, std::move(lines),
                        {"Asked by app.example, the page itself (HTTPS, not an embedded frame)",
                         "app.example is in Brisel's Explore directory", check},
                        "Signed for app.example", std::nullopt, std::nullopt, intent.warnings,
                        [] { return std::string("0x1"); });
}

wallet::DappIntent typedIntent(const char* document) {
  // One client is built on the first call and shared by later ones. The transport it is given
  // throws on a post, so no node has to listen at the URL.
  static const wallet::EVMClient client("http://127.0.0.1:9/", std::make_shared<NoNode>());
  return wallet::DappDecoder::typedData(wallet::EIP712::fromJSON(document), wallet::Chain::ethereum(),
                                        client);
}

wallet::DappIntent messageIntent(const std::string& text) {
  // The span only views the bytes of `text`, with its length in bytes and not characters, so the
  // string has to live through the decoding call; the temporaries the scenes pass do.
  return wallet::DappDecoder::message(
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), "app.example");
}

// The value is 2^256 - 1, the largest uint256, commonly used as an unlimited allowance. It is a
// string because a JSON number read as a double is exact only up to 2^53.
constexpr const char* kPermitDocument = R"({
  "types": {"EIP712Domain": [{"name": "name", "type": "string"}, {"name": "verifyingContract", "type": "address"}],
            "Permit": [{"name": "owner", "type": "address"}, {"name": "spender", "type": "address"},
                       {"name": "value", "type": "uint256"}, {"name": "nonce", "type": "uint256"},
                       {"name": "deadline", "type": "uint256"}]},
  "primaryType": "Permit",
  "domain": {"name": "USD Coin", "verifyingContract": "0xA0b86991c6218b36c1d19D4a2e9Eb0cE3606eB48"},
  "message": {"owner": "0x70997970C51812dc3A010C7d01b50e0d17dc79C8",
              "spender": "0x3fC91A3afd70395Cd496C647d5a6CC9D4B2b7FAD",
              "value": "115792089237316195423570985008687907853269984665640564039457584007913129639935",
              "nonce": 0, "deadline": 4000000001}
})";

// One signature covers two allowances for the same spender: 250000000 units, or 250 tokens at USD
// Coin's six decimals, and 2^160 - 1, the largest uint160. The amounts are uint160, so the uint256
// maximum of the permit above would not fit here.
constexpr const char* kPermit2Document = R"({
  "types": {"EIP712Domain": [{"name": "name", "type": "string"}, {"name": "verifyingContract", "type": "address"}],
            "PermitBatch": [{"name": "details", "type": "PermitDetails[]"}, {"name": "spender", "type": "address"},
                            {"name": "sigDeadline", "type": "uint256"}],
            "PermitDetails": [{"name": "token", "type": "address"}, {"name": "amount", "type": "uint160"},
                              {"name": "expiration", "type": "uint48"}, {"name": "nonce", "type": "uint48"}]},
  "primaryType": "PermitBatch",
  "domain": {"name": "Permit2", "verifyingContract": "0x000000000022D473030F116dDEE9F6B43aC78BA3"},
  "message": {"details": [{"token": "0xA0b86991c6218b36c1d19D4a2e9Eb0cE3606eB48", "amount": "250000000",
                           "expiration": 1798761600, "nonce": 0},
                          {"token": "0xdAC17F958D2ee523a2206206994597C13D831ec7",
                           "amount": "1461501637330902918203684832716283019655932542975",
                           "expiration": 1798761600, "nonce": 0}],
              "spender": "0x3fC91A3afd70395Cd496C647d5a6CC9D4B2b7FAD", "sigDeadline": 1798761600}
})";

// The struct declares just the offerer and a salt, and the message fills exactly those, so the
// document is complete by its own types without saying what is traded.
constexpr const char* kOrderDocument = R"({
  "types": {"EIP712Domain": [{"name": "name", "type": "string"}, {"name": "version", "type": "string"},
                             {"name": "verifyingContract", "type": "address"}],
            "OrderComponents": [{"name": "offerer", "type": "address"}, {"name": "salt", "type": "uint256"}]},
  "primaryType": "OrderComponents",
  "domain": {"name": "Seaport", "version": "1.6", "verifyingContract": "0x0000000000000068F116a894984e2DB1123eB395"},
  "message": {"offerer": "0x70997970C51812dc3A010C7d01b50e0d17dc79C8", "salt": "12345"}
})";

// Neither a permit nor an order: a nested struct, an address, a string and a bool give the review
// general fields to lay out.
constexpr const char* kMailDocument = R"({
  "types": {"EIP712Domain": [{"name": "name", "type": "string"}, {"name": "verifyingContract", "type": "address"}],
            "Person": [{"name": "name", "type": "string"}, {"name": "wallet", "type": "address"}],
            "Mail": [{"name": "from", "type": "Person"}, {"name": "to", "type": "address"},
                     {"name": "contents", "type": "string"}, {"name": "urgent", "type": "bool"}]},
  "primaryType": "Mail",
  "domain": {"name": "Ether Mail", "verifyingContract": "0xCcCCccccCCCCcCCCCCCcCcCccCcCCCcCcccccccC"},
  "message": {"from": {"name": "Cow", "wallet": "0xCD2a3d9F938E13CD947Ec05AbC7FE734Df8DD826"},
              "to": "0xbBbBBBBbbBBBbbbBbbBbbbbBBbBbbbbBbBbbBBbB",
              "contents": "Hello, Bob! This note is longer than the review shows of it.", "urgent": true}
})";

// siteSignature shows these lines without testing them, so each scene has to pair the line with
// the kind of intent it decoded.
constexpr const char* kTypedCheck = "Typed data matches Ethereum";
constexpr const char* kMessageCheck = "A plain message: it can't send a transaction or approve tokens";

}  // namespace

std::vector<Scene> approvalScenes() {
  const QString root = rootView;
  // Ada's approval of a send, approved once the view is up; `perform` is how the send ends.
  const auto approved = [&root](std::string name, core::Approval::Operation perform) {
    // `root` is captured by reference, which holds because this lambda is called only while the
    // list is being built. `perform` is copied into the set-up, since that runs after this
    // function has returned.
    return acting(
        std::move(name), root, 1320, 822,
        [perform](app::AppModel& model, app::ToastCenter&) {
          model.setUser("Ada");
          model.setApproval(sendApproval(perform));
        },
        [](QQuickItem& view) {
          // The review exists only once the view has loaded, so approving can't be part of the
          // set-up. If no review is found, the scene is still pictured, unapproved.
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
            // heldUntilPicture runs when the set-up does, not when the list is built. Registered
            // that early, the hold would be let go after the gallery's first picture, and this
            // operation would return at once instead of staying in the signing state.
            model.setApproval(sendApproval([wait = heldUntilPicture()] {
              // Blocks the calling thread until releaseHeldWork, so it must not run on the GUI
              // thread, which still has to draw and grab the picture.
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
      acting(
          "approval-confirming", root, 1320, 822,
          [](auto& model, auto&) {
            model.setUser("Ada");
            model.setApproval(sendApproval([wait = heldUntilPicture()] {
              const std::string hash = "0x5c504ed432cb51138bcf09aa5e8a410dd4a1e204ef84bfed1be16dfba1b22060";
              // The hash and its explorer link are handed over before the wait, so they are known
              // while the operation is still running; returning the hash would end it. The sink
              // can be empty, hence the test.
              if (const auto sink = core::handOverSink()) sink({hash, "https://basescan.org/tx/" + hash});
              wait();
              return hash;
            }));
          },
          [](QQuickItem& view) {
            if (auto* review = find<app::ApprovalReview>(view)) review->approve();
          }),
      approved("approval-pending",
               []() -> std::string {
                 // The return type is spelled out because a lambda that only throws deduces void,
                 // which doesn't convert to an operation returning a string. The error carries the
                 // hash of the send whose outcome is still open.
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
         // A null operation leaves nothing to run, which fits an approval flagged as restored, and
         // the scene has no step that approves it.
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
      // A page's signature requests, one of each kind the review reads.
      {"approval-site-message", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         model.setApproval(siteSignature(
             messageIntent("Welcome to the app!\n\nSign this message to prove you own this wallet. It costs "
                           "nothing and doesn't send a transaction.\n\nNonce: 8f3a61c2"),
             kMessageCheck));
       }},
      {"approval-site-sign-in", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         model.setApproval(siteSignature(
             messageIntent("app.example.net wants you to sign in with your Ethereum account:\n"
                           "0x70997970C51812dc3A010C7d01b50e0d17dc79C8\n\nSign in to the app.\n\n"
                           "URI: https://app.example.net/login\nVersion: 1\nChain ID: 1\nNonce: k2f9Qm7xLp\n"
                           "Issued At: 2026-12-20T04:00:00.000Z"),
             kMessageCheck));
       }},
      {"approval-site-permit", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         model.setApproval(siteSignature(typedIntent(kPermitDocument), kTypedCheck));
       }},
      {"approval-site-permit2", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         model.setApproval(siteSignature(typedIntent(kPermit2Document), kTypedCheck));
       }},
      {"approval-site-order", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         model.setApproval(siteSignature(typedIntent(kOrderDocument), kTypedCheck));
       }},
      {"approval-site-typed-data", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         model.setApproval(siteSignature(typedIntent(kMailDocument), kTypedCheck));
       }},
      // A Solana site's sign-in and message signature, as the wallet's request router words them.
      {"approval-solana-sign-in", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         // The address in the text shortens to the HFvh and gxcK of the wallet line that
         // solanaSignature adds, so the two have to change together.
         model.setApproval(solanaSignature(
             "Sign-in request from app.example.com", "Sign in to app.example.com",
             "app.example.com wants you to sign in with your Solana account:\n"
             "HFvhmS41PTgvuuFeBx1UZn39yKxdHMDe9U5bbug5gxcK\n\nSign in to Example to see your portfolio.\n\n"
             "URI: https://app.example.com/login\nVersion: 1\nChain ID: mainnet\nNonce: oBbLoEldZs8q\n"
             "Issued At: 2026-12-20T04:30:00.000Z",
             "Signed in to app.example.com", {}));
       }},
      {"approval-solana-message", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         model.setApproval(
             solanaSignature("Signature request from app.example.com", "Sign a message",
                             "Welcome to Example! Sign this message to prove you own this wallet. "
                             "It costs nothing and sends nothing.",
                             "Signed for app.example.com", {}));
       }},
      // Another site's sign-in text that a page hands over as a message: signed only after the warning.
      {"approval-solana-message-phishing", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         // The Site line still says app.example.com while the text names bank.example. The warning
         // is fixed text, so changing either name means changing it as well.
         model.setApproval(
             solanaSignature("Signature request from app.example.com", "Sign in to bank.example",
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
            // The app root arrives as the view's "app" property, and its prompt is reached through
            // a property too. If either is absent the pointer is null and no question is asked.
            // The empty callback would take the answer, but the picture shows the question still
            // open.
            auto* app = view.property("app").value<QObject*>();
            if (auto* prompt =
                    app ? qobject_cast<app::ConsentPrompt*>(app->property("consent").value<QObject*>())
                        : nullptr)
              prompt->ask(app::CalendarStore::question(), [](bool) {});
          }),
  };
}

}  // namespace brisel::gallery
