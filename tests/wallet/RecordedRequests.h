#pragma once

// What the tests' HTTP stand-ins keep: every request they were sent, in order, and the function that
// answers them. The server's threads record and answer while the test swaps the function and reads
// the record, so both sit behind one lock; the function itself runs outside it.

#include <mutex>
#include <utility>
#include <vector>

namespace brisel::wallet::test {

template <class Request, class Responder>
class RecordedRequests {
 public:
  explicit RecordedRequests(Responder respond = {}) : respond_(std::move(respond)) {}

  void respondWith(Responder respond) {
    std::lock_guard lock(mutex_);
    respond_ = std::move(respond);
  }
  std::vector<Request> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // Records a request and gives the function of the moment to answer it with.
  Responder record(Request request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
    return respond_;
  }

 private:
  mutable std::mutex mutex_;
  Responder respond_;
  std::vector<Request> requests_;
};

}  // namespace brisel::wallet::test
