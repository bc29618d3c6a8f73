#pragma once

// What both agents' toolboxes share: the live-markets reads with their short cache, and whether the
// open chat holds text read from a picture (the app model keeps this equal to its own flag; a batch
// send planned from the chat is checked more strictly then). Safe from any thread.

#include "wallet/tools/ToolMarkets.h"

#include <atomic>
#include <memory>
#include <utility>

namespace brisel::wallet {

class ToolboxContext {
 public:
  // Without `markets`, a reader with the default hosts.
  explicit ToolboxContext(std::shared_ptr<ToolMarkets> markets = nullptr)
      : markets_(markets ? std::move(markets) : std::make_shared<ToolMarkets>(ToolMarkets::Options{})) {}

  ToolMarkets& markets() const { return *markets_; }
  const std::shared_ptr<ToolMarkets>& sharedMarkets() const { return markets_; }

  bool pictureInChat() const { return pictureInChat_.load(); }
  void setPictureInChat(bool picture) { pictureInChat_.store(picture); }

 private:
  std::shared_ptr<ToolMarkets> markets_;
  std::atomic<bool> pictureInChat_{false};
};

}  // namespace brisel::wallet
