#pragma once

// The task board: the app's tasks in three columns by status, each column by date, and the ids a
// card carries when it is dragged.

#include "core/calendar/CalItem.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app {

struct CalBoardLayout {
  struct Column {
    core::CalStatus status;
    std::string_view title;
  };
  static constexpr std::array<Column, 3> columns{{
      {core::CalStatus::todo, "To do"},
      {core::CalStatus::doing, "In progress"},
      {core::CalStatus::done, "Done"},
  }};
  // The type a card's drag carries its id under; nothing from outside the app offers it.
  static constexpr std::string_view dragType = "application/x-brisel-calendar-item";

  // The tasks (not events) of `status`, stably by date; the time plays no part.
  static std::vector<core::CalItem> cards(const std::vector<core::CalItem>& items, core::CalStatus status);
  // A base-10 signed 64-bit integer: one optional leading sign, then digits only.
  static std::optional<std::int64_t> parseID(std::string_view text);
  // The id as a drag carries it: "12", "-3".
  static std::string idText(std::int64_t id) { return std::to_string(id); }
  // The card's project line: "Research: " then "Dev: " taken out wherever they occur; "Personal"
  // without a project.
  static std::string projectLabel(const std::optional<std::string>& project);
  // The card's button: "Start" for a to-do, "Mark done" in progress, none when done.
  static std::string_view actionTitle(core::CalStatus status);
  static core::CalStatus actionTarget(core::CalStatus status);
};

}  // namespace brisel::app
