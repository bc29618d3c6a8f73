#pragma once

// The on-device models for the Qt Quick tests: two tiny models served by a local mirror on 127.0.0.1,
// a real model store that downloads them, and an app root whose model's sheet offers exactly those two.
// One piece of "test/Alpha" can be held back until the test releases it, so that a download can be
// paused half way.

#include "app/AppRoot.h"
#include "cloud/client/CloudSettings.h"
#include "model/download/BackgroundDownloads.h"
#include "model/download/NetworkPath.h"
#include "model/download/PieceAssembler.h"
#include "model/store/ModelStore.h"
#include "platform/Http.h"
#include "platform/UserDefaults.h"
#include "support/LocalServer.h"

#include <QObject>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

class ModelsFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* app READ app CONSTANT)

 public:
  // `cloudClient`: the Private Cloud its root talks to (by default none that answers).
  ModelsFixture(brisel::platform::MainExecutor& main, const std::filesystem::path& folder,
                std::function<brisel::cloud::VeskAICloud()> cloudClient = {});
  ~ModelsFixture() override;

  QObject* app() const { return app_.get(); }
  // Whether the held piece has been asked for.
  Q_INVOKABLE bool isHeld();
  // Lets the held piece go (answered with an error, so the client fetches it again) and holds no
  // piece from now on.
  Q_INVOKABLE void release();

 private:
  void serve(const std::string& path, std::string& body, int& status);

  std::mutex lock_;
  std::condition_variable wake_;
  bool hold_ = true;
  bool held_ = false;

  std::unique_ptr<brisel::test::LocalServer> server_;
  brisel::platform::UserDefaults storeDefaults_;
  brisel::model::NetworkPath network_;
  brisel::platform::HttpSession http_;
  brisel::model::BackgroundDownloads session_;
  brisel::model::PieceAssembler assembler_;
  std::unique_ptr<brisel::model::ModelStore> store_;
  std::shared_ptr<brisel::platform::UserDefaults> appDefaults_;
  std::unique_ptr<brisel::cloud::CloudSettings> cloudSettings_;
  std::unique_ptr<brisel::app::AppRoot> app_;
};
