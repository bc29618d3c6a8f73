#include "services/Services.h"

#include "platform/Paths.h"

namespace brisel::services {

Services::Folders Services::Folders::fromEnvironment() {
  return {platform::paths::applicationSupport(), platform::paths::configuration(), platform::paths::caches()};
}

namespace {

std::unique_ptr<platform::NetworkMonitor> monitorOrSystem(std::unique_ptr<platform::NetworkMonitor> monitor) {
  return monitor ? std::move(monitor) : std::make_unique<platform::SystemNetworkMonitor>();
}

}  // namespace

Services::Services(platform::MainExecutor& executor, Options options)
    : executor_(executor),
      folders_(std::move(options.folders)),
      lock_(folders_.data),
      defaults_(folders_.config / "defaults.json"),
      pool_(options.runtimeThreads),
      factory_(pool_),
      network_(monitorOrSystem(std::move(options.monitor))),
      downloads_(model::BackgroundDownloads::Options{
          .root = folders_.data / "Models",
          .maxConnectionsPerHost = model::BackgroundDownloads::concurrency()}),
      store_(std::make_unique<model::ModelStore>(
          executor, model::ModelStore::Dependencies{defaults_, network_, downloads_, assembler_, lists_},
          folders_.data / "Models")),
      cloud_(defaults_),
      rpc_(std::make_shared<wallet::HttpRpcTransport>(std::make_shared<platform::HttpSession>())) {}

Services::~Services() {
  // Streams first, then the store's downloads; the members' own order does the rest.
  tasks_.requestStop();
  tasks_.wait();
  store_.reset();
}

cloud::VeskAICloud Services::cloudClient() const {
  cloud::VeskAICloud::Options options;
  options.endpoints = cloud_.endpoints();
  return cloud::VeskAICloud(std::move(options));
}

}  // namespace brisel::services
