#pragma once

#ifndef Q_MOC_RUN
#include "platform/AccessPrompt.h"

#include <deque>
#include <functional>
#endif

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The desktop's access question: a dialog in the window asks whether Brisel may use something of
// the person's (their desktop calendar), and the asker hears the answer. One question shows at a
// time; later ones wait their turn. Lives on the main thread; questions are asked and answered there.
// Questions still open when the prompt goes are dropped unanswered.
class ConsentPrompt : public QObject, public platform::AccessPrompt {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The access prompt is made by the application.")
  Q_PROPERTY(bool open READ open NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString text READ text NOTIFY changed)
  Q_PROPERTY(QString allowText READ allowText NOTIFY changed)
  Q_PROPERTY(QString denyText READ denyText NOTIFY changed)

 public:
  explicit ConsentPrompt(QObject* parent = nullptr);

  void ask(Question question, std::function<void(bool)> answered) override;

  bool open() const { return !queue_.empty(); }
  QString title() const;
  QString text() const;
  QString allowText() const;
  QString denyText() const;

  // The dialog's buttons (Escape and closing are a no): answers the question on show.
  Q_INVOKABLE void answer(bool allow);

 signals:
  void changed();

 private:
  struct Pending {
    Question question;
    std::function<void(bool)> answered;
  };
  std::deque<Pending> queue_;  // the front one shows
};

}  // namespace brisel::app
