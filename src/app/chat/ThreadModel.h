#pragma once

#ifndef Q_MOC_RUN
#include "core/records/Message.h"
#endif

#include "app/chat/RichPieces.h"
#include "app/stores/CloudStatus.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include <vector>
#endif

namespace brisel::app {

class AppModel;

// The open chat's messages as a list for the thread view, fed by the app model. Each change of the
// thread is matched against what the list shows: a reply streaming into its message changes that
// one row, an appended message inserts rows, and only a different chat resets the list, so a long
// thread is never rebuilt per token.
//
// Each row gives the message's form (the user's bubble, a note, an automation run or a reply) and
// the fields the message view draws, already worked out: styled text, the steps line, the chip of
// an attachment, the blocks and buttons, the card and the proof.
class ThreadModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  // Describes the proofs of cloud replies (with the provider's page to check them again); without
  // it a proof is described with no such page.
  Q_PROPERTY(brisel::app::CloudStatus* cloud READ cloud WRITE setCloud NOTIFY cloudChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(QVariantMap crumb READ crumb NOTIFY crumbChanged)
  Q_PROPERTY(bool newestFirst READ newestFirst WRITE setNewestFirst NOTIFY newestFirstChanged)

 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    FormRole,        // "user", "note", "run" or "reply"
    TextRole,        // as typed ("typedText")
    RichTextRole,    // a note's text: inline Markdown as styled text, whitespace kept
    ParagraphsRole,  // a reply's text the same way: one piece once done, pieces while it streams;
                     // nothing for the other forms
    StatusRole,      // "" when the reply is not working
    ShowStepsRole,   // no status and at least one step
    StepsLabelRole,
    ToolsRole,
    AttachmentRole,  // {name, kind, chipLine, restored}, or nothing
    CardRole,        // the card (CardValue), or nothing
    BlocksRole,      // [{kind: "text" | "card" | "actions", richText, card, actions}]
    ActionsRole,     // [{title, symbol, primary}]
    RunRole,
    ProofRole,  // the proof as the chip and the sheet show it (ProofDisplay::map), or nothing
    // What the view draws as plain text ("text"): a reply's comes in its pieces instead. Last, so
    // that the roles before it keep their numbers.
    ShownTextRole,
    // A reply's money line, {text, first}, or nothing (MoneyLine).
    MoneyLineRole,
  };

  explicit ThreadModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  AppModel* app() const { return model_; }
  // Shows this app model's thread and follows it.
  void setApp(AppModel* app);
  CloudStatus* cloud() const { return cloud_; }
  void setCloud(CloudStatus* cloud);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return static_cast<int>(shown_.size()); }
  // Rows from the newest message to the oldest, for a view that lays out from the bottom up and
  // so stays at the newest text as the thread grows.
  bool newestFirst() const { return newestFirst_; }
  void setNewestFirst(bool newestFirst);

  // Hands a tapped button to the app model: the message's own buttons when `block` is -1, else
  // those of its block at that position. A button that is gone by now does nothing.
  Q_INVOKABLE void runAction(int viewRow, int block, int index);
  // The project the chat belongs to, {name, color: "#RRGGBB"}, while such a project exists.
  QVariantMap crumb() const;
  // The crumb's tap: that project's page, with the drawer closed.
  Q_INVOKABLE void openCrumb();

  // "1 step" or "N steps" for the larger of the step count and the number of tool lines.
  static QString stepsLabel(const core::Message& message);
  // The attachment's chip fields.
  static QVariantMap chip(const core::Attachment& attachment);

 signals:
  void countChanged();
  void appChanged();
  void cloudChanged();
  void crumbChanged();
  void newestFirstChanged();

 private:
  void sync();
  QStringList paragraphs(const core::Message& message) const;
  // The view row of a message's place in the thread, and back (the same mapping both ways).
  int row(std::size_t place) const;

  QPointer<AppModel> model_;
  QPointer<CloudStatus> cloud_;
  QMetaObject::Connection connection_, projectConnection_, projectsConnection_;
  std::vector<core::Message> shown_;
  bool newestFirst_ = false;
  // The pieces of the reply that streams now, kept from token to token.
  struct Streaming {
    platform::Uuid id;
    RichPieces pieces;
    QStringList styled;
  };
  mutable Streaming streaming_;
};

}  // namespace brisel::app
