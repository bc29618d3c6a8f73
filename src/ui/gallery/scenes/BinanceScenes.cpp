#include "app/connectors/BinanceConnectState.h"
#include "app/stores/ExchangeAccount.h"
#include "ui/gallery/Scenes.h"

#include <stdexcept>

namespace brisel::gallery {

namespace {

// An account read that waits until the picture is taken, or fails with a sentence.
class PictureExchange final : public app::ExchangeAccountReader {
 public:
  explicit PictureExchange(std::string failure) : failure_(std::move(failure)) {}
  app::ExchangeAccount account(const platform::SecretBytes&, const platform::SecretBytes&,
                               std::stop_token) override {
    if (!failure_.empty()) throw std::runtime_error(failure_);
    hold_();
    return {};
  }

 private:
  std::string failure_;
  std::function<void()> hold_ = heldUntilPicture();
};

// The connect sheet; with `connect`, a pair is typed and Connect pressed, the exchange answering
// with `failure` (or not before the picture when it is empty).
Scene connectSheet(std::string name, bool connect, std::string failure = {}) {
  Scene s{.name = std::move(name), .source = "qrc:/gallery/BinanceScene.qml", .width = 500, .height = 640};
  s.takesState = true;
  s.setUp = [](app::AppModel&, app::ToastCenter&) {};
  if (connect) s.exchange = [failure] { return std::make_shared<PictureExchange>(failure); };
  s.afterLoad = [connect](QQuickItem& root) {
    settle(100);
    if (!connect) return;
    for (const char* field : {"keyField", "secretField"}) {
      for (auto* item : itemsNamed(&root, field)) item->setProperty("text", QString(24, QChar('x')));
    }
    if (auto* state = root.findChild<app::BinanceConnectState*>())
      state->connect(QString(24, 'x'), QString(24, 'x'));
    settle(300);
  };
  return s;
}

}  // namespace

std::vector<Scene> binanceScenes() {
  return {
      connectSheet("binance-connect-idle", false),
      connectSheet("binance-connect-checking", true),
      connectSheet("binance-connect-failed", true,
                   "Binance didn't accept this API key. Check the key and secret."),
  };
}

}  // namespace brisel::gallery
