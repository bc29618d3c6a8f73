#pragma once

// The bridge between one open page and its request router: the origin rules a page's message must
// pass, the message's bounds, the reply text, and the events the router pushes back into the page.
// The engine glue delivers each message and runs each event statement; nothing here knows the web
// engine. Lives on the main executor, as the router does.

#include "wallet/JSON.h"
#include "wallet/dapps/DappMessage.h"
#include "wallet/dapps/DappOrigin.h"
#include "wallet/dapps/DappRPCError.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace brisel::wallet {
class DappProvider;  // its header cannot follow Qt's: it has a member named as Qt's emit keyword
}

namespace brisel::app::browser {

// One message as the page's relay handed it over.
struct PageMessage {
  std::optional<std::string> method;  // none when the page's method was no text
  std::optional<std::string> params;  // none when absent or no text
  // The origin of the document that posted it, as that document's relay read it ("null" for an
  // opaque one), and whether that document is the main frame's.
  std::string frameOrigin;
  bool mainFrame = true;
};

class DappWebBridge {
 public:
  using Reply = std::function<void(const std::string& text)>;
  // The page's current address, when it has one.
  using PageURL = std::function<std::optional<std::string>()>;
  // Runs a statement in the page's own script world, in its main frame.
  using Evaluate = std::function<void(const std::string& statement)>;

  static constexpr const char* handlerName = "briselEthereum";
  static constexpr const char* framesText = "Brisel only answers the page itself, not embedded frames.";
  static constexpr const char* httpsText = "Brisel only connects to https pages.";
  static constexpr const char* changedText = "The page changed. Try again.";
  static constexpr const char* expectedText = "Expected { method, params }";
  // A page may have this many requests under way at once; past it, -32005 with busyText.
  static constexpr int maxInFlight = 16;
  static constexpr const char* busyText =
      "This page has too many requests waiting for Brisel. Try again once they finish.";
  // A method name longer than this is no method.
  static constexpr std::size_t maxMethodBytes = 256;

  // Becomes the router's event hook; `provider` must outlive the bridge.
  explicit DappWebBridge(wallet::DappProvider& provider);
  ~DappWebBridge();
  DappWebBridge(const DappWebBridge&) = delete;
  DappWebBridge& operator=(const DappWebBridge&) = delete;

  // The page the bridge serves; without one, events are dropped and every message's page address
  // is unknown (so it is refused as a changed page).
  void setPage(PageURL url, Evaluate evaluate);

  // One page message: the origin rules, then the body's bounds, then the router. `reply` gets the
  // reply text once, possibly much later (after the user's answer); never after the bridge is gone.
  void handle(const PageMessage& message, Reply reply);

  // Pushes a router event into the page, only while it shows `target`.
  void send(const std::string& event, const wallet::JSON& payload, const wallet::DappOrigin& target);

  // The origin rules, in order: main frame (4100), an https frame origin with a host (4100), a page
  // address with an origin (4900), equal to the frame's (4900).
  static std::variant<wallet::DappOrigin, wallet::DappRPCError> origin(
      const PageMessage& message, const std::optional<std::string>& pageURL);
  static std::string encode(const wallet::DappAnswer& answer) { return wallet::dapp_message::encode(answer); }
  // The statement that hands an event to the page's hook: the Solana hook for "solana:" events,
  // the EVM hook for the others. None when the payload cannot be written.
  static std::optional<std::string> statement(const std::string& event, const wallet::JSON& payload);

  int inFlight() const { return *inFlight_; }

 private:
  wallet::DappProvider& provider_;
  PageURL url_;
  Evaluate evaluate_;
  std::shared_ptr<int> inFlight_ = std::make_shared<int>(0);  // outlives the bridge in late replies
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brisel::app::browser
