#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace brisel::app {

class RecordListModel;

// The funding-carry list of the Explore tab over the market feed's perps as the feed describes them
// (coin, funding, vol): the eight main-dex markets over $20M a day with the largest funding, their
// texts in the regular or the compact form, the status while the feed holds no perps, and whether the
// source note shows. Rebuilt whenever the perps, their state or the form changes. Made by the list's
// view; lives on the main thread.
class EarnCarryState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantMap perps READ perps WRITE setPerps NOTIFY perpsChanged)
  Q_PROPERTY(QString perpState READ perpState WRITE setPerpState NOTIFY perpStateChanged)
  Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY compactChanged)
  // Rows: coin, symbol, logo, title, detail, rate, question.
  Q_PROPERTY(QObject* rows READ rows CONSTANT)
  // "loading", "failed" or "" (the feed holds perps).
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(bool showsSource READ showsSource NOTIFY changed)
  Q_PROPERTY(QString explainer READ explainer CONSTANT)
  Q_PROPERTY(QString source READ source CONSTANT)
  Q_PROPERTY(QString rateCaption READ rateCaption CONSTANT)

 public:
  explicit EarnCarryState(QObject* parent = nullptr);
  ~EarnCarryState() override;

  QVariantMap perps() const { return perps_; }
  void setPerps(const QVariantMap& perps);
  QString perpState() const { return perpState_; }
  void setPerpState(const QString& state);
  bool compact() const { return compact_; }
  void setCompact(bool compact);
  QObject* rows() const;
  RecordListModel& rowList() const { return *rows_; }
  QString status() const;
  QString statusText() const;
  bool showsSource() const { return !perps_.isEmpty(); }
  QString explainer() const;
  QString source() const;
  QString rateCaption() const;

 signals:
  void perpsChanged();
  void perpStateChanged();
  void compactChanged();
  void changed();

 private:
  void rebuild();

  QVariantMap perps_;
  QString perpState_ = "loading";
  bool compact_ = false;
  std::unique_ptr<RecordListModel> rows_;
};

}  // namespace brisel::app
