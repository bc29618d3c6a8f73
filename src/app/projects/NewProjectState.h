#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;

// The new-project sheet's state: the typed name and description and the chosen kind, whether the
// name is taken, and the creation itself. Made by the sheet's QML file.
class NewProjectState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(QString desc READ desc WRITE setDesc NOTIFY descChanged)
  Q_PROPERTY(QString templateName READ templateName WRITE setTemplateName NOTIFY templateNameChanged)
  // The kinds offered, each {name, symbol}, from "DeFi yield" to "Blank".
  Q_PROPERTY(QVariantList templates READ templates CONSTANT)
  Q_PROPERTY(bool taken READ taken NOTIFY takenChanged)
  Q_PROPERTY(bool canCreate READ canCreate NOTIFY takenChanged)

 public:
  explicit NewProjectState(QObject* parent = nullptr);

  AppModel* model() const { return model_; }
  void setModel(AppModel* model);
  QString name() const { return name_; }
  void setName(const QString& name);
  QString desc() const { return desc_; }
  void setDesc(const QString& desc);
  QString templateName() const { return template_; }
  void setTemplateName(const QString& name);
  QVariantList templates() const;
  // Whether a project already has the typed name, trimmed of spaces and tabs.
  bool taken() const { return taken_; }
  // A name is typed and not taken.
  bool canCreate() const { return canCreate_; }

  // Creates the project under the trimmed name, opens its page and says so; true when it did, and
  // the sheet then closes. A blank or taken name does nothing.
  Q_INVOKABLE bool create();

 signals:
  void modelChanged();
  void nameChanged();
  void descChanged();
  void templateNameChanged();
  void takenChanged();

 private:
  void refresh();

  QPointer<AppModel> model_;
  QString name_;
  QString desc_;
  QString template_ = QStringLiteral("Blank");
  bool taken_ = false;
  bool canCreate_ = false;
  QMetaObject::Connection projectsConnection_;
};

}  // namespace brisel::app
