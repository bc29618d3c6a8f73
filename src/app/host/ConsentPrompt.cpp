/*
 * Keeps access questions in a queue and shows the front one: the getters read its texts, or give
 * empty strings when none waits, and answer removes it and calls its asker back.
 */
#include "app/host/ConsentPrompt.h"

namespace brisel::app {

ConsentPrompt::ConsentPrompt(QObject* parent) : QObject(parent) {}

void ConsentPrompt::ask(Question question, std::function<void(bool)> answered) {
  queue_.push_back({std::move(question), std::move(answered)});
  // A question behind another changes nothing on show; its signal comes when answer brings it to
  // the front.
  if (queue_.size() == 1) emit changed();
}

QString ConsentPrompt::title() const {
  return queue_.empty() ? QString() : QString::fromStdString(queue_.front().question.title);
}

QString ConsentPrompt::text() const {
  return queue_.empty() ? QString() : QString::fromStdString(queue_.front().question.text);
}

QString ConsentPrompt::allowText() const {
  return queue_.empty() ? QString() : QString::fromStdString(queue_.front().question.allow);
}

QString ConsentPrompt::denyText() const {
  return queue_.empty() ? QString() : QString::fromStdString(queue_.front().question.deny);
}

void ConsentPrompt::answer(bool allow) {
  if (queue_.empty()) return;
  // Moved out first, since pop_front destroys the entry.
  auto answered = std::move(queue_.front().answered);
  queue_.pop_front();
  emit changed();
  // Last: the asker may ask again from here.
  if (answered) answered(allow);
}

}  // namespace brisel::app
