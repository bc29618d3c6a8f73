/*
 * Decides what the home page says and shows, as functions of their arguments plus the calendar's
 * clock. They keep no state between calls, so a caller asks again whenever an input changes. The
 * today card's functions chain: todayRows picks and orders the tasks, todayTitle names the list
 * from those rows, and taskOpen says where one of them leads.
 */
#include "app/home/HomeRules.h"

#include "app/kit/Money.h"
#include "app/kit/MoneyFmt.h"
#include "core/text/TextPattern.h"

#include <algorithm>
#include <cstdio>

namespace brisel::app::HomeRules {

std::string greeting(int hour) {
  if (hour < 12) return "Good morning";
  if (hour <= 17) return "Good afternoon";
  return "Good evening";
}

std::string greetingLine(int hour, const std::string& user) {
  return user.empty() ? greeting(hour) : greeting(hour) + ", " + user;
}

std::string greetingLine(const CalendarData& cal, const std::string& user) {
  // Whole division drops the minutes: 17:55 is minute 1075, which gives hour 17 and still "Good
  // afternoon".
  return greetingLine(cal.minuteOfDay(cal.now()) / 60, user);
}

CardSlots cardSlots(const CardInputs& in) {
  CardSlots out;
  // In a chat project the today card shows even when empty; outside one it needs at least one
  // task.
  out.today = in.showToday && (in.chatProject || in.todayHasTasks);
  // Until the wallets have loaded, the money card keeps its place. If they load with none outside
  // a project, it gives way and the markets card can take the slot.
  out.money = in.showBalance && (in.chatProject || !in.walletsLoaded || in.walletCount > 0);
  // Money and markets share one slot, so they never show together, and a chat project never shows
  // markets.
  out.markets = !out.money && in.showMarkets && !in.chatProject;
  out.sideBySide = !in.compact && (out.money || out.markets) && out.today;
  // A chat project whose name matches no project still gets the money slot, but filled by the
  // balance card.
  out.projectMoney = out.money && in.projectKnown;
  return out;
}

std::vector<CalItem> todayRows(const std::vector<CalItem>& items, const std::optional<std::string>& project,
                               const CalendarData& cal) {
  const platform::Date now = cal.now();
  const platform::Date today = cal.startOfDay(now);
  std::vector<CalItem> out;
  for (const auto& item : items) {
    if (item.event) continue;
    if (project) {
      // Measured from the start of the day, not from now, so a task from earlier today stays and
      // yesterday's drops out.
      if (item.project != project || item.date < today) continue;
    } else if (!cal.sameDay(item.date, now)) {
      continue;
    }
    out.push_back(item);
  }
  // An untimed task counts as -1, which puts it before one at midnight, minute 0.
  const auto time = [](const CalItem& item) { return item.time.value_or(-1); };
  if (project) {
    std::stable_sort(out.begin(), out.end(), [&](const CalItem& a, const CalItem& b) {
      if (a.date != b.date) return a.date < b.date;
      return time(a) < time(b);
    });
  } else {
    std::stable_sort(out.begin(), out.end(),
                     [&](const CalItem& a, const CalItem& b) { return time(a) < time(b); });
  }
  return out;
}

std::string todayTitle(const std::vector<CalItem>& rows, const std::optional<std::string>& project,
                       const CalendarData& cal) {
  if (!project) return "Today";
  const platform::Date now = cal.now();
  const bool any =
      std::any_of(rows.begin(), rows.end(), [&](const CalItem& i) { return cal.sameDay(i.date, now); });
  return any ? "Today" : "Up next";
}

std::string timeText(std::optional<int> minutes) {
  if (!minutes) return {};
  char text[16];
  // 545 minutes split into 9 and 5, written "09:05".
  std::snprintf(text, sizeof text, "%02d:%02d", *minutes / 60, *minutes % 60);
  return text;
}

TaskOpen taskOpen(const CalItem& task) {
  if (task.ask) return TaskOpen::ask(*task.ask, task.project);
  if (task.to) {
    // A `to` that names no known page isn't an error: the task falls through to the calendar or
    // its project.
    if (const auto page = routeFromRawValue(*task.to)) return TaskOpen::toPage(*page);
  }
  if (!task.project) return TaskOpen::calendar();
  return TaskOpen::toProject(*task.project);
}

BalanceFigure balanceFigure(std::optional<double> total, bool loaded) {
  // A known total wins whatever `loaded` says, so the placeholder and "Unavailable" appear only
  // without one.
  if (total) return {BalanceFigure::Kind::amount, MoneyFmt::usd(*total, MoneyFmt::usdDigits(*total))};
  if (!loaded) return {BalanceFigure::Kind::placeholder, MoneyFmt::usd(0, 0)};
  return {BalanceFigure::Kind::unavailable, std::string(unavailableText)};
}

std::string walletCountText(std::size_t count) {
  return count == 1 ? "1 wallet" : std::to_string(count) + " wallets";
}

ProjectMoney projectMoney(const Project& project, double burn, const std::string& locale) {
  ProjectMoney out;
  out.money = Money::usd(project.money, false, locale);
  out.gainLine = Money::usd(project.gain, true, locale) + " " + core::text::lowercased(project.gainLabel);
  // Zero counts as up, for the gain and the forecast alike. A missing forecast is also marked up,
  // so "None" isn't drawn as a loss.
  out.gainUp = project.gain >= 0;
  if (project.forecast) {
    out.forecast = Money::usd(project.forecast->monthly, true, locale);
    out.forecastUp = project.forecast->monthly >= 0;
  } else {
    out.forecast = "None";
    out.forecastUp = true;
  }
  // The amount is formatted unsigned and gets its minus sign here. A burn of zero or less leaves
  // the field unset.
  if (burn > 0) out.burn = "\u2212" + Money::usd(burn, false, locale) + "/mo";
  return out;
}

std::array<WalletAction, 3> walletActions(bool hasFunds) {
  // The texts are views of string literals, so the result stays valid after the call.
  return {{{"Send", "arrow.up.right", "send"},
           hasFunds ? WalletAction{"Swap", "arrow.triangle.2.circlepath", "swap"}
                    : WalletAction{"Quote", "sparkle.magnifyingglass", "quote"},
           {"Receive", "arrow.down.left", "receive"}}};
}

}  // namespace brisel::app::HomeRules
