#pragma once

// What the page-request router's tests share: a transport that sends every chain's requests to one
// endpoint, a presenter that keeps what the router shows, and readers of an approval's rows.

#include "wallet/RpcTestSupport.h"

#include "core/records/Approval.h"
#include "support/ManualExecutor.h"
#include "wallet/dapps/DappPresenter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace brisel::wallet::test {

// Every chain's requests go to one endpoint (a node, a fake, or a proxy in front of one).
class ToOneEndpoint final : public RpcTransport {
 public:
  explicit ToOneEndpoint(std::string url) : url_(std::move(url)), inner_(testTransport()) {}
  RpcAnswer post(const RpcRequest& request, std::stop_token stop) override {
    RpcRequest copy = request;
    copy.url = url_;
    return inner_->post(copy, stop);
  }

 private:
  std::string url_;
  std::shared_ptr<RpcTransport> inner_;
};

// Keeps each approval the router shows, with the call that closes it, and each notice.
class FakePresenter final : public DappPresenter {
 public:
  enum class Mode { hold, closeAtOnce, drop };
  struct Shown {
    core::Approval approval;
    std::function<void()> closed;
  };
  void present(core::Approval approval, std::function<void()> closed) override {
    if (mode == Mode::closeAtOnce) return closed();  // could not show it (the page changed)
    if (mode == Mode::drop) return;                  // lets go of it without a word
    shown.push_back({std::move(approval), std::move(closed)});
  }
  void notice(const std::string& text) override { notices.push_back(text); }

  Mode mode = Mode::hold;
  std::vector<Shown> shown;
  std::vector<std::string> notices;
};

inline bool hasRow(const core::Approval& a, const std::string& label, const std::string& value) {
  return std::find(a.lines.begin(), a.lines.end(), std::vector<std::string>{label, value}) != a.lines.end();
}

inline std::optional<std::string> rowValue(const core::Approval& a, const std::string& label) {
  for (const auto& line : a.lines) {
    if (line.size() == 2 && line[0] == label) return line[1];
  }
  return std::nullopt;
}

// Runs an approval's own operation as the approval sheet does, on a worker, while `executor` runs
// what the router posts meanwhile; the error it threw, if any. Closing the sheet is the caller's.
inline std::optional<std::string> performAsTheSheet(
    const std::shared_ptr<const core::Approval::Operation>& perform, support::ManualExecutor& executor) {
  std::atomic<bool> ran{false};
  std::optional<std::string> error;
  std::thread sheet([&] {
    try {
      if (perform) (*perform)();
    } catch (const std::exception& e) {
      error = e.what();
    }
    ran = true;
    executor.post([] {});
  });
  while (!ran) {
    executor.waitForJob(std::chrono::seconds(5));
    executor.drain();
  }
  sheet.join();
  return error;
}

}  // namespace brisel::wallet::test
