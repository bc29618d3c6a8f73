#include "app/swap/SwapClients.h"

namespace brisel::app {

SwapClients::SwapClients(std::shared_ptr<SwapRoutes> routes, Wakeups& wakeups, QObject* parent)
    : QObject(parent),
      routes_(routes ? std::move(routes) : std::make_shared<NoSwapRoutes>()),
      wakeups_(wakeups) {}

}  // namespace brisel::app
