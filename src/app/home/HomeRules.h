#pragma once

// The home page's rules, apart from Qt: the greeting by the hour, which cards show and how, the
// today card's tasks and where a click on one leads, the balance card's figure and the project money
// card's texts, the wallet's quick actions and the prompt chips. Pure, and safe on any thread.

#include "app/stores/CalendarData.h"
#include "app/workspace/WorkspaceRecords.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app::HomeRules {

// "Good morning" before 12, "Good afternoon" from 12 to 17, "Good evening" from 18 on.
std::string greeting(int hour);
// The greeting alone without a name, else the greeting, ", " and the name.
std::string greetingLine(int hour, const std::string& user);
// The same for the current hour (0 to 23) of the calendar's clock, in its zone.
std::string greetingLine(const CalendarData& cal, const std::string& user);

// What the card row is decided on, read afresh each time.
struct CardInputs {
  bool showBalance = false;
  bool showMarkets = true;
  bool showToday = true;
  // A chat project is set (whether or not a project of that name exists).
  bool chatProject = false;
  // The chat project names a project of the workspace.
  bool projectKnown = false;
  // The today card's tasks outside a project are not empty.
  bool todayHasTasks = false;
  bool walletsLoaded = false;
  std::size_t walletCount = 0;
  bool compact = false;
};
struct CardSlots {
  bool today = false;
  bool money = false;
  bool markets = false;
  bool sideBySide = false;
  // The money slot holds the project money card (else the balance card).
  bool projectMoney = false;
  bool any() const { return today || money || markets; }
  bool operator==(const CardSlots&) const = default;
};
CardSlots cardSlots(const CardInputs& in);

// The create-wallet card stands in for the quick actions once the wallets loaded with none.
inline bool invitesWallet(bool loaded, std::size_t walletCount) { return loaded && walletCount == 0; }
// The projects strip: outside a chat project, with at least one project. The desktop window is
// always the regular layout, so the strip shows there too: it is the home page's one way to a project.
inline bool showsProjects(bool chatProject, std::size_t projects) { return !chatProject && projects > 0; }

// ---- the today card ----

inline constexpr std::size_t todayShown = 5;
// The own tasks (not events) of `items` for the card: without a project, those dated today by
// time (untimed first); with one, that project's tasks from the start of today on, by date and then
// time. Stable: equal keys keep the items' order. All of them; the card shows the first five.
std::vector<CalItem> todayRows(const std::vector<CalItem>& items, const std::optional<std::string>& project,
                               const CalendarData& cal);
// "Up next" for a project none of whose tasks falls on today (none at all included), else "Today".
std::string todayTitle(const std::vector<CalItem>& rows, const std::optional<std::string>& project,
                       const CalendarData& cal);
inline constexpr std::string_view todayEmptyText = "Nothing scheduled for this project.";
// "09:05" on a 24-hour clock; empty without a time.
std::string timeText(std::optional<int> minutes);

// Where a click on a task leads, by the first rule that holds: its prompt to the assistant in a
// new chat (of its project); the page its `to` names; the calendar when it has no project; its
// project's page.
struct TaskOpen {
  enum class Kind { ask, page, calendar, project };
  Kind kind = Kind::calendar;
  std::string prompt;                  // ask
  std::optional<std::string> project;  // ask (the new chat's), project
  Route page = Route::calendar;        // page
  static TaskOpen ask(std::string prompt, std::optional<std::string> project) {
    return {Kind::ask, std::move(prompt), std::move(project), Route::home};
  }
  static TaskOpen toPage(Route page) { return {Kind::page, {}, std::nullopt, page}; }
  static TaskOpen calendar() { return {Kind::calendar, {}, std::nullopt, Route::calendar}; }
  static TaskOpen toProject(std::string project) {
    return {Kind::project, {}, std::move(project), Route::projects};
  }
  bool operator==(const TaskOpen&) const = default;
};
TaskOpen taskOpen(const CalItem& task);

// ---- the balance card ----

struct BalanceFigure {
  enum class Kind { amount, placeholder, unavailable };
  Kind kind = Kind::amount;
  std::string text;
  bool operator==(const BalanceFigure&) const = default;
};
// The total in dollars (no cents for a whole number or from 100 on); while the first load runs "$0"
// drawn as a placeholder; after it, without a total, "Unavailable".
BalanceFigure balanceFigure(std::optional<double> total, bool loaded);
inline constexpr std::string_view unavailableText = "Unavailable";
// "1 wallet", else the count and " wallets" (zero too).
std::string walletCountText(std::size_t count);

// ---- the project money card ----

struct ProjectMoney {
  std::string money;     // unsigned
  std::string gainLine;  // the signed gain, a space and the label in lower case
  bool gainUp = true;
  std::string forecast;  // the signed monthly figure, or "None"
  bool forecastUp = true;
  std::optional<std::string> burn;  // "−$300/mo", only for a burn above 0
  bool operator==(const ProjectMoney&) const = default;
};
// In `locale` (an ICU id; the user's, userLocale(), when empty).
ProjectMoney projectMoney(const Project& project, double burn, const std::string& locale = {});

// ---- the wallet's quick actions and the prompt chips ----

struct WalletAction {
  std::string_view title;
  std::string_view symbol;
  std::string_view tab;
  bool operator==(const WalletAction&) const = default;
};
// Send; Swap with funds on a main network, else Quote; Receive.
std::array<WalletAction, 3> walletActions(bool hasFunds);

struct Chip {
  std::string_view title;
  std::string_view prompt;
};
inline constexpr std::array<Chip, 4> chips{{
    {"What's a seed phrase?", "What is a seed phrase, and how should I keep mine safe?"},
    {"Stablecoins, simply", "Explain how stablecoins keep their price, in a few sentences."},
    {"Plan my week", "Help me plan my week. Ask me what I have on first."},
    {"Write a message",
     "Help me write a short, friendly message to a friend I haven't talked to in a while."},
}};

}  // namespace brisel::app::HomeRules
