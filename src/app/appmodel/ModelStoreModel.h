#pragma once

// moc reads this header too; it needs none of the model headers.
#ifndef Q_MOC_RUN
#include "model/store/ModelCatalog.h"
#include "model/store/ModelStore.h"
#endif

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#endif

namespace brisel::app {

class Toasts;

// The on-device models as the views see them: one row per supported catalog model for the model
// sheet, and the prompt card over an empty on-device chat for the selected model. Everything is read
// from the model store as it changes; every gesture becomes one or two calls on the store (and for
// "Use", a new chat and a toast). Lives on the main (Qt) thread, where the store runs its observers.
class ModelStoreModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The on-device models belong to the app model.")
  Q_PROPERTY(QString selectedID READ selectedIDText NOTIFY changed)
  Q_PROPERTY(QString selectedState READ selectedStateName NOTIFY changed)
  Q_PROPERTY(bool promptShown READ promptShown NOTIFY changed)
  Q_PROPERTY(QString promptTitle READ promptTitle NOTIFY changed)
  Q_PROPERTY(QString promptSubtitle READ promptSubtitle NOTIFY changed)
  Q_PROPERTY(QString promptControl READ promptControl NOTIFY changed)
  Q_PROPERTY(QString promptSymbol READ promptSymbol NOTIFY changed)
  Q_PROPERTY(QString promptLabel READ promptLabel NOTIFY changed)
  Q_PROPERTY(double promptFraction READ promptFraction NOTIFY changed)
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  // The chat-mode menu's on-device label: the selected model's name, and its percentage while it
  // downloads.
  Q_PROPERTY(QString label READ label NOTIFY changed)

 public:
  using State = model::ModelStore::State;

  // The trailing control of a sheet row.
  enum class Control { none, pause, retry, resume, download, ready };
  // What a tap on a row's ring does.
  enum class RingTap { nothing, cancel, download };
  // The prompt card's trailing control.
  enum class PromptControl { download, pause, retry, spinner };

  struct Prompt {
    bool shown = false;
    std::string title;
    std::string subtitle;
    PromptControl control = PromptControl::download;
    std::string symbol;   // of the holo button; empty with the spinner
    std::string label;    // the holo button's spoken label
    double fraction = 0;  // the bar's value while downloading
    bool operator==(const Prompt&) const = default;
  };

  // One model's row in the sheet.
  struct Row {
    model::ModelSpec spec;
    State state;
    bool fits = false;
    bool selected = false;
    std::string sizeLine;  // or, when the model does not fit, what memory it needs
    Control control = Control::none;
    bool operator==(const Row&) const = default;
  };

  enum Roles {
    IdRole = Qt::UserRole + 1,
    NameRole,
    DetailRole,
    StateRole,
    FractionRole,
    FitsRole,
    SelectedRole,
    SizeLineRole,
    ControlRole,
  };

  // `newChat` opens a fresh chat with no project (the app model's). `catalog` lists the models the
  // sheet offers, in order; empty means ModelCatalog::all().
  ModelStoreModel(model::ModelStore& store, Toasts& toasts, std::function<void()> newChat,
                  std::vector<model::ModelSpec> catalog = {}, QObject* parent = nullptr);
  ~ModelStoreModel() override;
  ModelStoreModel(const ModelStoreModel&) = delete;
  ModelStoreModel& operator=(const ModelStoreModel&) = delete;

  // ---- rules ----
  // A model fits when it is offered and this computer has at least the memory it needs.
  static bool fits(const model::ModelSpec& spec, int deviceMemoryGB);
  static Control control(const State& state, std::int64_t received, bool fits);
  static RingTap ringTap(const State& state, bool fits);
  // The card for the selected model (`waitingForWiFi`: the model that waits for Wi-Fi, if any).
  static Prompt prompt(const model::ModelSpec& spec, const State& state, std::int64_t received,
                       const std::string& sizeLine, const std::optional<std::string>& waitingForWiFi);
  static QString name(State::Kind kind);
  static QString name(Control control);
  static QString name(PromptControl control);

  // ---- state ----
  const std::vector<Row>& rows() const { return rows_; }
  const Prompt& currentPrompt() const { return prompt_; }
  QString selectedIDText() const;
  QString selectedStateName() const;
  bool promptShown() const { return prompt_.shown; }
  QString promptTitle() const { return QString::fromStdString(prompt_.title); }
  QString promptSubtitle() const { return QString::fromStdString(prompt_.subtitle); }
  QString promptControl() const { return name(prompt_.control); }
  QString promptSymbol() const { return QString::fromStdString(prompt_.symbol); }
  QString promptLabel() const { return QString::fromStdString(prompt_.label); }
  double promptFraction() const { return prompt_.fraction; }
  int count() const { return static_cast<int>(rows_.size()); }
  QString label() const { return QString::fromStdString(label_); }

  // ---- gestures ----
  // The prompt card's holo button: download (also "now", past a Wi-Fi wait) or pause.
  Q_INVOKABLE void promptAction();
  // A row's ring: pause a download, start a failed or fresh one; nothing otherwise.
  Q_INVOKABLE void ringTapped(const QString& id);
  // "Download" and "Resume": download, and select the model unless the selected one is ready.
  Q_INVOKABLE void start(const QString& id);
  Q_INVOKABLE void pause(const QString& id);
  Q_INVOKABLE void retry(const QString& id);
  // "Use": select it, open a new chat and say so.
  Q_INVOKABLE void use(const QString& id);
  // The delete button: remove it from this computer at once and say so.
  Q_INVOKABLE void remove(const QString& id);

  // QAbstractListModel
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void changed();
  void countChanged();

 private:
  void refresh();
  const model::ModelSpec* spec(const QString& id) const;

  model::ModelStore& store_;
  Toasts& toasts_;
  std::function<void()> newChat_;
  std::vector<model::ModelSpec> catalog_;
  std::vector<Row> rows_;
  Prompt prompt_;
  std::string selectedID_;
  std::string label_;
  State selectedState_;
  std::vector<std::function<void()>> disconnects_;
};

}  // namespace brisel::app
