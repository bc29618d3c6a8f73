#pragma once

#include "app/assistant/AutomationNotes.h"
#include "app/host/Wakeups.h"
#include "platform/MainExecutor.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace brisel::app {

// Automation notifications on the desktop's notification service (org.freedesktop.Notifications on
// the session bus). The service shows notifications at once and keeps none for later, so the due
// reminders wait on timers inside the app and show only while it runs: when one falls due the
// scheduler checks at once, and the reminder shows unless the app is in front (where the run itself
// is seen). The app keeps its own map from each identifier to the service's id, to replace and
// close; a click on a notification reaches the tap handler on the main thread. Without a session bus
// nothing shows and nothing fails. Used on the main thread.
class DesktopNotifications : public AutomationNotes {
 public:
  struct Services {
    platform::MainExecutor& main;
    Wakeups& wakeups;
    std::function<bool()> appActive = {};        // whether the window is in front; never when empty
    std::function<platform::Date()> clock = {};  // the system clock when empty
  };
  // What a notification does when it acts: a due reminder fell due; the user clicked one.
  struct Handlers {
    std::function<void()> due;
    std::function<void(const std::string& name, const std::optional<std::string>& chat)> tapped;
  };

  explicit DesktopNotifications(Services services);
  ~DesktopNotifications() override;
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  void setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

  void requestPermission() override {}
  void schedule(const std::vector<Reminder>& reminders) override;
  void postRan(const std::string& name, const std::string& chat, bool needsApproval,
               const std::string& time) override;

  // Whether the session bus could be reached.
  bool connected() const;
  // The due reminders last asked for, to hand to the user manager's timers when the app closes.
  const std::vector<Reminder>& reminders() const { return wanted_; }

 private:
  struct Shown {
    std::string identifier;
    std::string name;
    std::string kind;
    std::optional<std::string> chat;
  };
  struct Bus;

  void fire(const Reminder& reminder);
  void show(const std::string& identifier, const std::string& title, const std::string& body, Shown info);
  void close(const std::string& identifier);
  void clicked(std::uint32_t id);
  void closed(std::uint32_t id);

  platform::MainExecutor& main_;
  Wakeups& wakeups_;
  std::function<bool()> appActive_;
  std::function<platform::Date()> clock_;
  Handlers handlers_;
  std::vector<Reminder> wanted_;
  std::map<std::string, Wakeups::Id> pending_;      // due identifier to its timer
  std::map<std::string, std::uint32_t> serverIDs_;  // identifier to the service's id
  std::map<std::uint32_t, Shown> shown_;            // the service's id to what it shows
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::unique_ptr<Bus> bus_;
};

}  // namespace brisel::app
