#pragma once

#ifndef Q_MOC_RUN
#include "cloud/client/Preflight.h"
#include "cloud/client/VeskAICloud.h"
#include "core/records/CloudProof.h"
#include "platform/MainExecutor.h"
#include "platform/TaskGroup.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::cloud {
class CloudSettings;
}

namespace brisel::app {

class Toasts;

// The shared state of Private Cloud that the chat's cloud prompt, the mode menu and the cloud
// settings page show: the chat mode, whether a key is available (and whether it is the user's own),
// the chosen model and the models on offer, and the last enclave check. The check kept here is for
// display; the cloud agent runs its own before every reply. Network work runs on threads of its own
// and lands on the main thread; everything else happens there.
class CloudStatus : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The cloud status is made by the application.")
  Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
  Q_PROPERTY(bool hasKey READ hasKey NOTIFY keyChanged)
  Q_PROPERTY(bool hasOwnKey READ hasOwnKey NOTIFY keyChanged)
  Q_PROPERTY(QString model READ modelText WRITE setModelText NOTIFY modelChanged)
  Q_PROPERTY(QString shortModel READ shortModelText NOTIFY modelChanged)
  Q_PROPERTY(QVariantList models READ modelList NOTIFY modelsChanged)
  Q_PROPERTY(bool hasPreflight READ hasPreflight NOTIFY preflightChanged)
  Q_PROPERTY(QVariantMap preflightProof READ preflightProof NOTIFY preflightChanged)
  Q_PROPERTY(QString chatMode READ chatModeText NOTIFY chatModeChanged)
  Q_PROPERTY(bool cloudMode READ cloudMode WRITE setCloudMode NOTIFY chatModeChanged)
  Q_PROPERTY(QString promptTitle READ promptTitle NOTIFY textsChanged)
  Q_PROPERTY(QString promptLine READ promptLine NOTIFY textsChanged)
  Q_PROPERTY(QString keySub READ keySub NOTIFY textsChanged)
  Q_PROPERTY(QString enclaveLine READ enclaveLine NOTIFY textsChanged)
  Q_PROPERTY(bool checkingKey READ checkingKey NOTIFY checkingKeyChanged)
  Q_PROPERTY(QString keyError READ keyError NOTIFY keyErrorChanged)
  Q_PROPERTY(QString consoleHost READ consoleHost CONSTANT)
  Q_PROPERTY(QString keyPlaceholder READ keyPlaceholder CONSTANT)
  Q_PROPERTY(QString dashboardURL READ dashboardURL CONSTANT)
  Q_PROPERTY(QString buildersURL READ buildersURL CONSTANT)

 public:
  enum class State { failed, idle, checking, done };

  struct Services {
    platform::MainExecutor& main;
    cloud::CloudSettings& settings;
    Toasts& toasts;
    // A client on the cloud's endpoints as the settings give them now.
    std::function<cloud::VeskAICloud()> client;
  };

  // Reads the key flags and the chosen model; fetches nothing.
  explicit CloudStatus(Services services, QObject* parent = nullptr);
  ~CloudStatus() override;

  State state() const { return state_; }
  // The sentence of the last failed check.
  const std::string& failure() const { return failure_; }
  const std::optional<cloud::Preflight>& preflight() const { return preflight_; }
  const std::vector<cloud::VeskAICloud::Model>& models() const { return models_; }
  bool hasKey() const { return hasKey_; }
  bool hasOwnKey() const { return hasOwnKey_; }
  const std::string& model() const { return model_; }
  // Stores the model as the cloud's model and drops the check kept for the one before, also when
  // the id is the same.
  void setModel(const std::string& model);

  // Runs one enclave check for the chosen model, unless one is running. A check that comes back for
  // a model no longer chosen is dropped and the check runs again for the chosen one. `done` (when
  // given) runs on the main thread once a check has ended.
  void check(std::function<void()> done = {});
  // Fetches the model list once; when the chosen model is no longer offered, switches to the default
  // (or the first) and gives the notice for the user to `done`.
  void loadModels(std::function<void(std::optional<std::string> notice)> done = {});
  // Saves (or with none removes) the user's own key and reads the key flags again.
  bool setKey(const std::optional<std::string>& key);
  // Reads the key flags again (the shared allowance may have run out since).
  Q_INVOKABLE void refreshKey();

  // The key check and save of the settings page: a key of at least 8 characters (trimmed) is checked
  // with the cloud, then saved and read back; a rejected key is not saved. The outcome shows as
  // `keyError` or a toast; `keySaved` tells the page to clear its field. False when nothing started.
  Q_INVOKABLE bool saveKey(const QString& draft);
  Q_INVOKABLE void removeKey();
  Q_INVOKABLE void clearKeyError() { setKeyError({}); }
  // The mode menu's pick: stores the mode and says so, unless it is the mode already.
  Q_INVOKABLE void pick(const QString& mode);
  // What the cloud prompt and the settings page do when they come on screen: read the key flags,
  // fetch the model list (a replaced model is announced), then check the enclave if nothing is kept.
  Q_INVOKABLE void appeared();
  Q_INVOKABLE void checkAgain() { check(); }
  // The menus' one-line description of a mode ("device" or "cloud").
  Q_INVOKABLE QString modeDetail(const QString& mode) const;
  // Shows the given state as it is, without asking the cloud or the keyring from then on: the
  // gallery's pictures of the views.
  void present(State state, std::optional<cloud::Preflight> preflight, bool hasKey, bool hasOwnKey,
               std::string failure = {}, std::vector<cloud::VeskAICloud::Model> models = {});
  // The display name of a model id in the list, else the id.
  Q_INVOKABLE QString modelTitle(const QString& id) const;
  // A proof as the proof views show it.
  QVariantMap describe(const core::CloudProof& proof) const;
  // The proof of the last reply in an app model's open thread, as the chip under it shows it; empty
  // when that reply came from the device.
  Q_INVOKABLE QVariantMap lastReplyProof(QObject* appModel) const;

  // ---- texts ----
  std::string promptTitleText() const;
  std::string promptLineText() const;
  std::string keySubText() const;
  std::string enclaveLineText() const;

  // Property adapters.
  QString stateName() const;
  QString modelText() const { return QString::fromStdString(model_); }
  void setModelText(const QString& model) { setModel(model.toStdString()); }
  QString shortModelText() const;
  QVariantList modelList() const;
  bool hasPreflight() const { return preflight_.has_value(); }
  QVariantMap preflightProof() const;
  QString chatModeText() const;
  bool cloudMode() const;
  // The settings switch: "cloud" on, "device" off, without a notice.
  void setCloudMode(bool cloud);
  QString promptTitle() const { return QString::fromStdString(promptTitleText()); }
  QString promptLine() const { return QString::fromStdString(promptLineText()); }
  QString keySub() const { return QString::fromStdString(keySubText()); }
  QString enclaveLine() const { return QString::fromStdString(enclaveLineText()); }
  bool checkingKey() const { return checkingKey_; }
  QString keyError() const { return QString::fromStdString(keyError_); }
  QString consoleHost() const;
  QString keyPlaceholder() const;
  QString dashboardURL() const;
  QString buildersURL() const;

  static constexpr const char* rejectedKeyText = "VESK AI didn't accept this key. Check it and try again.";

 signals:
  void stateChanged();
  void keyChanged();
  void modelChanged();
  void modelsChanged();
  void preflightChanged();
  void chatModeChanged();
  void textsChanged();
  void checkingKeyChanged();
  void keyErrorChanged();
  // A key was saved: the page clears its field and takes the focus from it.
  void keySaved();

 private:
  void setState(State state, std::string failure = {});
  void setKeyError(std::string error);
  void finishCheck(const std::string& model, std::optional<cloud::Preflight> result, std::string failure);
  void post(std::function<void()> job);

  platform::MainExecutor& main_;
  cloud::CloudSettings& settings_;
  Toasts& toasts_;
  std::function<cloud::VeskAICloud()> client_;

  State state_ = State::idle;
  std::string failure_;
  std::optional<cloud::Preflight> preflight_;
  std::vector<cloud::VeskAICloud::Model> models_;
  bool hasKey_ = false;
  bool hasOwnKey_ = false;
  std::string model_;
  bool checkingKey_ = false;
  bool presented_ = false;
  std::string keyError_;
  std::vector<std::function<void()>> checkWaiters_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  platform::TaskGroup tasks_;  // last: stopped and joined before the rest goes
};

}  // namespace brisel::app
