#pragma once

#ifndef Q_MOC_RUN
#include "platform/DeviceAuth.h"
#endif

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#endif

namespace brisel::app {

// The desktop's wallet-password dialog behind device-owner authentication. A worker that needs the
// password (the key vault, while an approval's operation runs) calls requestPassword() and waits;
// the dialog shows on the main thread with the reason, and the worker goes on with the person's
// answer. One prompt shows at a time; later ones wait their turn. Asked on the main thread itself
// (which would wait for its own dialog forever) it fails at once; when the prompt goes away, every
// waiting worker is told the request was cancelled.
//
// The password travels from the field straight into a secret buffer; the dialog clears its field.
class PasswordPrompt : public QObject, public platform::DeviceAuthenticator {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The password prompt is made by the application.")
  Q_PROPERTY(bool open READ open NOTIFY changed)
  Q_PROPERTY(QString reason READ reason NOTIFY changed)
  Q_PROPERTY(bool choosing READ choosing NOTIFY changed)

 public:
  explicit PasswordPrompt(QObject* parent = nullptr);
  ~PasswordPrompt() override;

  Answer requestPassword(std::string_view reason) override;
  Answer choosePassword(std::string_view reason) override;

  bool open() const;
  QString reason() const;
  bool choosing() const;

  // The dialog's buttons. `repeat` is the second field while choosing a password; a new password
  // that is empty or differs from it keeps the dialog open and returns the sentence to show.
  Q_INVOKABLE QString answer(const QString& password, const QString& repeat = QString());
  Q_INVOKABLE void cancel();
  // Closes the prompt for good, before the window goes: every waiting worker is told the request
  // was cancelled (and has left when this returns), and later requests are cancelled at once. The
  // program calls it when its loop ends, since the services that ask through it outlive the window.
  void close();

 signals:
  void changed();

 private:
  struct Request {
    std::uint64_t id = 0;
    std::string reason;
    bool choosing = false;
    std::optional<Answer> answer;
  };
  Answer ask(std::string_view reason, bool choosing);
  void settle(Answer answer);

  mutable std::mutex lock_;
  std::condition_variable answered_;
  std::deque<Request*> queue_;  // the front one shows
  std::uint64_t next_ = 0;
  bool closing_ = false;
};

}  // namespace brisel::app
