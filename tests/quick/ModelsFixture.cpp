/*
 * Runs two tiny models through a real download: a local HTTP server gives out a manifest, a config
 * and three weight pieces for each, and a model store fetches them for the app root. The bytes
 * come from a fixed formula, so the digests in the manifest match what serve() sends. Server
 * threads and the test share hold_ and held_ under lock_. The server starts before the store is
 * built, because the store's defaults need its address, and teardown runs the other way.
 */
#include "ModelsFixture.h"

#include "core/json/JsonCoding.h"
#include "model/store/ModelPin.h"
#include "platform/Hex.h"
#include "platform/NetworkMonitor.h"
#include "platform/crypto/Digest.h"
#include "ui/fixtures/Doubles.h"

#include <cstdio>
#include <cstdlib>

namespace {

using brisel::model::ModelPin;

std::string sha(const std::string& bytes) {
  return brisel::platform::hexEncode(
      brisel::platform::sha256(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
}

// Each byte is 7 further on, wrapped at 251: index 35 adds 245 and index 36 adds 1 (252 % 251).
// The cycle of 251 bytes does not divide 1000, so the three pieces differ and so do their digests.
std::string pattern(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 % 251);
  return bytes;
}

// A model of a config file and weights in three pieces of 1000, 1000 and 500 bytes.
struct Tiny {
  std::string config;
  std::string weights;
  // substr stops at the end of the string, so piece(2) of 2500 bytes starts at 2000 and gives the
  // last 500.
  std::string piece(int k) const { return weights.substr(static_cast<std::size_t>(k) * 1000, 1000); }
  ModelPin pin() const {
    return {"main",
            1000,
            {{"config.json", static_cast<std::int64_t>(config.size()), sha(config), std::nullopt},
             {"model.safetensors", static_cast<std::int64_t>(weights.size()), sha(weights),
              std::vector<std::string>{sha(piece(0)), sha(piece(1)), sha(piece(2))}}}};
  }
};

const Tiny& tiny(const std::string& id) {
  static const Tiny alpha{pattern(100, 'a'), pattern(2500, 'A')};
  static const Tiny beta{pattern(100, 'b'), pattern(2500, 'B')};
  return id == "test/Alpha" ? alpha : beta;
}

}  // namespace

ModelsFixture::ModelsFixture(brisel::platform::MainExecutor& main, const std::filesystem::path& folder,
                             std::function<brisel::cloud::VeskAICloud()> cloudClient)
    : storeDefaults_(folder / "models-defaults.json"),
      network_(std::make_unique<brisel::fixtures::SilentMonitor>()),
      session_(brisel::model::BackgroundDownloads::Options{.root = folder / "Models"}) {
  server_ = brisel::test::LocalServer::plain([this](httplib::Server& server) {
    server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      std::string body;
      int status = 200;
      serve(request.path, body, status);
      response.status = status;
      if (status == 200) response.set_content(body, "application/octet-stream");
    });
    server.set_keep_alive_max_count(1);
  });
  setenv("BRISEL_MODEL_SOURCES", "mirror", 1);
  for (const char* host : {"briselModelMirrorHost", "briselHuggingFaceHost", "briselModelScopeHost"})
    storeDefaults_.set(host, server_->origin());

  store_ = std::make_unique<brisel::model::ModelStore>(
      main, brisel::model::ModelStore::Dependencies{storeDefaults_, network_, session_, assembler_, http_},
      folder / "Models");
  brisel::model::ModelStore::DownloadEnvironment environment;
  // These hooks stand in for the machine's state: sleeps return at once, the network is up and not
  // metered, and 1 << 40 bytes (1 TiB) are free.
  environment.sleep = [](std::chrono::milliseconds, std::stop_token) {};
  environment.networkSatisfied = [] { return true; };
  environment.networkExpensive = [] { return false; };
  environment.networkKnown = [] { return true; };
  environment.freeSpace = [](const std::filesystem::path&) { return std::optional<std::int64_t>(1LL << 40); };
  store_->setDownloadEnvironment(environment);
  store_->select("test/Beta");

  appDefaults_ = std::make_shared<brisel::platform::UserDefaults>(folder / "app-defaults.json");
  cloudSettings_ = std::make_unique<brisel::cloud::CloudSettings>(*appDefaults_);
  auto parts = brisel::fixtures::rootParts(
      main, appDefaults_, *cloudSettings_,
      cloudClient ? std::move(cloudClient)
                  : [] {
                      brisel::cloud::VeskAICloud::Options o;
                      o.endpoints.apiHost = "127.0.0.1:1";
                      return brisel::cloud::VeskAICloud(o);
                    },
      std::make_shared<brisel::fixtures::SilentAgent>(), std::make_shared<brisel::app::FixedWalletSource>(),
      folder);
  parts.models = store_.get();
  parts.memoryFile = folder / "brisel.md";
  // 2600 is the 100-byte config plus the 2500 bytes of weights.
  parts.modelCatalog = {
      {"test/Alpha", "main", "Alpha", "The first tiny model.", 2600, 1, true},
      {"test/Beta", "main", "Beta", "The second tiny model.", 2600, 1, true},
  };
  app_ = std::make_unique<brisel::app::AppRoot>(std::move(parts));
}

ModelsFixture::~ModelsFixture() {
  // A handler may still be waiting in serve() and has to wake before the server can stop. The app
  // goes before the store, which it uses through a plain pointer, and the server goes last because
  // downloads talk to it.
  release();
  app_.reset();
  store_.reset();  // stops and joins its downloads
  server_.reset();
}

bool ModelsFixture::isHeld() {
  std::lock_guard guard(lock_);
  return held_;
}

void ModelsFixture::release() {
  {
    // Changed under the lock so that a handler between testing hold_ and going to sleep cannot
    // miss the wake-up.
    std::lock_guard guard(lock_);
    hold_ = false;
  }
  wake_.notify_all();
}

void ModelsFixture::serve(const std::string& path, std::string& body, int& status) {
  for (const std::string id : {"test/Alpha", "test/Beta"}) {
    const std::string base = "/" + id + "/main/";
    if (!path.starts_with(base)) continue;
    const std::string file = path.substr(base.size());
    const Tiny& model = tiny(id);
    if (file == "manifest.json") return void(body = brisel::core::Json(model.pin()).dump());
    if (file == "config.json") return void(body = model.config);
    for (int k = 0; k < 3; ++k) {
      char name[40];
      std::snprintf(name, sizeof name, "model.safetensors.parts/%03d.bin", k);
      if (file != name) continue;
      // Only Alpha's last piece waits, so pieces 0 and 1 can finish first. The wait gives up
      // lock_, which lets isHeld() and release() run meanwhile. After the 503, a new request finds
      // hold_ false and gets the 500 bytes.
      if (id == "test/Alpha" && k == 2) {
        std::unique_lock guard(lock_);
        if (hold_) {
          held_ = true;
          wake_.wait(guard, [this] { return !hold_; });
          status = 503;
          return;
        }
      }
      return void(body = model.piece(k));
    }
  }
  // Reached for an unknown model and also for an unknown file of a known one.
  status = 404;
}
