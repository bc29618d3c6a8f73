/*
 * Carries a page's requests to the router and the router's events back into the page. A request
 * passes the origin check, the body bounds and the cap on requests under way, in that order, and
 * failing one is answered at once without reaching the router. An event becomes a script
 * statement, run only while the page still has the origin it is meant for. Late answers and the
 * event hook both check a weak reference to one shared flag, so neither acts once the bridge is
 * gone.
 */
#include "app/browser/DappWebBridge.h"

#include "wallet/dapps/DappProvider.h"

namespace brisel::app::browser {

using wallet::DappAnswer;
using wallet::DappOrigin;
using wallet::DappRPCError;
using wallet::JSON;

DappWebBridge::DappWebBridge(wallet::DappProvider& provider) : provider_(provider) {
  provider_.setEmit([alive = std::weak_ptr<bool>(alive_), this](
                        const DappOrigin& origin, const std::string& event, const JSON& payload) {
    if (!alive.expired()) send(event, payload, origin);
  });
}

DappWebBridge::~DappWebBridge() {
  alive_.reset();
  provider_.setEmit({});
}

void DappWebBridge::setPage(PageURL url, Evaluate evaluate) {
  url_ = std::move(url);
  evaluate_ = std::move(evaluate);
}

std::variant<DappOrigin, DappRPCError> DappWebBridge::origin(const PageMessage& message,
                                                             const std::optional<std::string>& pageURL) {
  if (!message.mainFrame) return DappRPCError(4100, framesText);
  const auto frame = DappOrigin::fromURL(message.frameOrigin);
  if (!frame || frame->scheme != "https" || frame->host.empty()) return DappRPCError(4100, httpsText);
  const auto page = pageURL ? DappOrigin::fromURL(*pageURL) : std::nullopt;
  // The frame's origin came with the message while the page's address is read on handling, so a
  // navigation in between shows up here as a mismatch.
  if (!page || *page != *frame) return DappRPCError(4900, changedText);
  return *frame;
}

void DappWebBridge::handle(const PageMessage& message, Reply reply) {
  const auto checked = origin(message, url_ ? url_() : std::nullopt);
  if (const auto* refused = std::get_if<DappRPCError>(&checked)) {
    return reply(encode(DappAnswer::failure(*refused)));
  }
  if (!message.method || message.method->empty() || message.method->size() > maxMethodBytes) {
    return reply(encode(DappAnswer::failure(DappRPCError::params(expectedText))));
  }
  JSON params;
  try {
    params = wallet::dapp_message::readParams(message.params, *message.method);
  } catch (const DappRPCError& tooLarge) {
    return reply(encode(DappAnswer::failure(tooLarge)));
  }
  // With 15 under way this request becomes the 16th and goes on; with 16 it is refused and the
  // count stays as it is.
  if (*inFlight_ >= maxInFlight) return reply(encode(DappAnswer::failure(DappRPCError(-32005, busyText))));
  // Raised before the call, so that an answer given within the call itself finds its own request
  // counted.
  ++*inFlight_;
  provider_.handle(
      *message.method, std::move(params), std::get<DappOrigin>(checked),
      [alive = std::weak_ptr<bool>(alive_), count = inFlight_, reply = std::move(reply)](DappAnswer answer) {
        // The callback shares ownership of the counter, so this is valid even after the bridge is
        // destroyed; only the reply is dropped then.
        --*count;
        if (!alive.expired()) reply(encode(answer));
      });
}

std::optional<std::string> DappWebBridge::statement(const std::string& event, const JSON& payload) {
  try {
    // The payload is written to JSON text and then again as a string in the argument array, so the
    // hook gets two strings, the event's name and JSON text.
    const std::string arguments = wallet::writeJSON(JSON::array({event, wallet::writeJSON(payload)}));
    const std::string hook = event.starts_with("solana:") ? "__briselSolanaEvent" : "__briselEthereumEvent";
    return "window." + hook + " && window." + hook + ".apply(null, " + arguments + ")";
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void DappWebBridge::send(const std::string& event, const JSON& payload, const DappOrigin& target) {
  if (!url_ || !evaluate_) return;
  const auto url = url_();
  const auto shown = url ? DappOrigin::fromURL(*url) : std::nullopt;
  if (!shown || *shown != target) return;
  if (const auto text = statement(event, payload)) evaluate_(*text);
}

}  // namespace brisel::app::browser
