#pragma once

// A caller's own record of its transactions kept beside the pending book, as the app keeps its
// activity rows (SendRecorder::Alongside), for the tests of the senders: which hashes are on record
// now, whether each was on the book when it was written, what was taken back, and each outcome the
// book told, with whether the book still held the entry at that moment. Safe from any thread: the
// senders call it on their workers.

#include "wallet/service/PendingSends.h"
#include "wallet/service/SendRecorder.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace brisel::wallet::test {

class RecordAlongside {
 public:
  struct Outcome {
    std::string hash;
    bool landed = false;
    bool onBook = false;  // the book still held its entry when it told
    friend bool operator==(const Outcome&, const Outcome&) = default;
  };

  // Listens to `book` (its one listener) while it lives.
  explicit RecordAlongside(std::shared_ptr<PendingSends> book) : state_(std::make_shared<State>()) {
    state_->book = std::move(book);
    state_->book->setSettled([state = state_](const std::string& hash, bool landed) {
      const bool onBook = state->book->contains(hash);
      std::lock_guard guard(state->lock);
      state->outcomes.push_back({hash, landed, onBook});
    });
  }
  ~RecordAlongside() { state_->book->setSettled({}); }
  RecordAlongside(const RecordAlongside&) = delete;
  RecordAlongside& operator=(const RecordAlongside&) = delete;

  SendRecorder::Alongside hooks() const {
    return {[state = state_](const std::string& hash) {
              if (state->refuse) throw std::runtime_error("the record couldn't be written");
              const bool onBook = state->book->contains(hash);
              std::lock_guard guard(state->lock);
              state->kept.push_back(hash);
              state->bookedFirst.push_back(onBook);
            },
            [state = state_](const std::string& hash) {
              std::lock_guard guard(state->lock);
              std::erase(state->kept, hash);
              state->takenBack.push_back(hash);
            }};
  }
  // While set, writing a record fails as on a full disk.
  void refuse(bool refuse) { state_->refuse = refuse; }

  std::vector<std::string> kept() const { return read(&State::kept); }
  std::vector<std::string> takenBack() const { return read(&State::takenBack); }
  std::vector<Outcome> outcomes() const { return read(&State::outcomes); }
  // Every record was written while its transaction was on the book already.
  bool bookedFirst() const {
    const auto all = read(&State::bookedFirst);
    return std::all_of(all.begin(), all.end(), [](bool booked) { return booked; });
  }
  void clear() {
    std::lock_guard guard(state_->lock);
    state_->kept.clear();
    state_->takenBack.clear();
    state_->outcomes.clear();
    state_->bookedFirst.clear();
  }

 private:
  struct State {
    std::shared_ptr<PendingSends> book;
    std::atomic<bool> refuse = false;
    std::mutex lock;
    std::vector<std::string> kept;
    std::vector<bool> bookedFirst;
    std::vector<std::string> takenBack;
    std::vector<Outcome> outcomes;
  };
  template <class T>
  T read(T State::*field) const {
    std::lock_guard guard(state_->lock);
    return (*state_).*field;
  }

  std::shared_ptr<State> state_;
};

}  // namespace brisel::wallet::test
