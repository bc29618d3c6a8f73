/*
 * Turns a worker's blocking password request into a dialog on the object's own thread. ask()
 * queues a Request and sleeps on answered_; answer() and cancel() go through settle(), which fills
 * in the front request, and the woken worker removes its own entry and returns the answer. lock_
 * guards the queue, the requests in it and closing_.
 */
#include "app/host/PasswordPrompt.h"

#include <QThread>

#include <span>

namespace brisel::app {

namespace {

platform::DeviceAuthenticator::Answer cancelled() {
  return {platform::DeviceAuthenticator::Status::cancelled, {}, {}};
}

}  // namespace

PasswordPrompt::PasswordPrompt(QObject* parent) : QObject(parent) {}

PasswordPrompt::~PasswordPrompt() { close(); }

void PasswordPrompt::close() {
  std::unique_lock guard(lock_);
  closing_ = true;
  // This also overwrites an answer already given but not yet collected by its worker.
  for (Request* request : queue_) request->answer = cancelled();
  answered_.notify_all();
  // Workers still hold their requests; they leave once they see the answers.
  answered_.wait(guard, [this] { return queue_.empty(); });
}

platform::DeviceAuthenticator::Answer PasswordPrompt::requestPassword(std::string_view reason) {
  return ask(reason, false);
}

platform::DeviceAuthenticator::Answer PasswordPrompt::choosePassword(std::string_view reason) {
  return ask(reason, true);
}

platform::DeviceAuthenticator::Answer PasswordPrompt::ask(std::string_view reason, bool choosing) {
  if (QThread::currentThread() == thread()) {
    return {Status::failed, {}, "The wallet password can't be asked for while the window waits."};
  }
  Request request;
  request.reason = std::string(reason);
  request.choosing = choosing;
  std::unique_lock guard(lock_);
  if (closing_) return cancelled();
  request.id = ++next_;
  // The queue holds a pointer to this stack variable, which stays valid because ask() doesn't
  // return before erasing it.
  queue_.push_back(&request);
  QMetaObject::invokeMethod(this, &PasswordPrompt::changed, Qt::QueuedConnection);
  answered_.wait(guard, [&] { return request.answer.has_value(); });
  // Erased by address, not popped from the front: after close() the workers may wake in any order.
  std::erase(queue_, &request);
  // Read under the lock: once it is let go, a closing prompt may be gone.
  const bool showNext = !queue_.empty() && !closing_;
  answered_.notify_all();
  guard.unlock();
  if (showNext) QMetaObject::invokeMethod(this, &PasswordPrompt::changed, Qt::QueuedConnection);
  return std::move(*request.answer);
}

bool PasswordPrompt::open() const {
  std::lock_guard guard(lock_);
  // An answered request stays in front until its worker wakes, but the dialog already counts as
  // closed.
  return !queue_.empty() && !queue_.front()->answer;
}

QString PasswordPrompt::reason() const {
  std::lock_guard guard(lock_);
  return queue_.empty() ? QString() : QString::fromStdString(queue_.front()->reason);
}

bool PasswordPrompt::choosing() const {
  std::lock_guard guard(lock_);
  return !queue_.empty() && queue_.front()->choosing;
}

QString PasswordPrompt::answer(const QString& password, const QString& repeat) {
  if (choosing()) {
    if (password.isEmpty()) return QStringLiteral("Choose a password.");
    if (password != repeat) return QStringLiteral("The two passwords don't match.");
  }
  QByteArray bytes = password.toUtf8();
  Answer answer{
      Status::success,
      platform::SecretBytes(std::span<const std::uint8_t>(
          reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()))),
      {}};
  // The UTF-8 bytes are a further copy of the password made here, so they are overwritten before
  // being freed.
  platform::secureWipe(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(bytes.data()),
                                               static_cast<std::size_t>(bytes.size())));
  settle(std::move(answer));
  return {};
}

void PasswordPrompt::cancel() { settle(cancelled()); }

void PasswordPrompt::settle(Answer answer) {
  {
    std::lock_guard guard(lock_);
    // A second click finds the front request already answered and is ignored.
    if (queue_.empty() || queue_.front()->answer) return;
    queue_.front()->answer = std::move(answer);
    answered_.notify_all();
  }
  // Emitted after the lock is released, since a directly connected slot that reads open() or
  // reason() takes the same non-recursive mutex.
  emit changed();
}

}  // namespace brisel::app
