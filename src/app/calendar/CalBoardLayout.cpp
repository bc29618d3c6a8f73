/*
 * Holds the task board's rules as functions without state: which tasks a column shows and in what
 * order, how a dragged id is read back, and what a card's label and button say.
 */
#include "app/calendar/CalBoardLayout.h"

#include <algorithm>
#include <charconv>

namespace brisel::app {

namespace {

void eraseAll(std::string& text, std::string_view what) {
  // The search resumes at the cut, so a match formed by joining the two sides stays: taking "Dev:
  // " out of "DeDev: v: " leaves "Dev: ".
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at))
    text.erase(at, what.size());
}

}  // namespace

std::vector<core::CalItem> CalBoardLayout::cards(const std::vector<core::CalItem>& items,
                                                 core::CalStatus status) {
  std::vector<core::CalItem> out;
  for (const auto& item : items)
    if (!item.event && item.status == status) out.push_back(item);
  // Tasks with equal dates keep the order they have in `items`.
  std::stable_sort(out.begin(), out.end(),
                   [](const core::CalItem& a, const core::CalItem& b) { return a.date < b.date; });
  return out;
}

std::optional<std::int64_t> CalBoardLayout::parseID(std::string_view text) {
  const bool plus = !text.empty() && text.front() == '+';
  // std::from_chars takes a leading minus but not a plus, so the plus is removed here; "+-5" is
  // then refused below.
  if (plus) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  const bool minus = text.front() == '-';
  if (minus && plus) return std::nullopt;
  const auto digits = minus ? text.substr(1) : text;
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits alone can still overflow: 9223372036854775808 is refused here, while the same digits
  // after a minus are the lowest valid id.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string CalBoardLayout::projectLabel(const std::optional<std::string>& project) {
  if (!project) return "Personal";
  auto text = *project;
  eraseAll(text, "Research: ");
  eraseAll(text, "Dev: ");
  return text;
}

std::string_view CalBoardLayout::actionTitle(core::CalStatus status) {
  switch (status) {
    case core::CalStatus::todo:
      return "Start";
    case core::CalStatus::doing:
      return "Mark done";
    case core::CalStatus::done:
      return "";
  }
  return "";
}

// A done task maps to done again, so a caller that must not rewrite it has to check first.
core::CalStatus CalBoardLayout::actionTarget(core::CalStatus status) {
  return status == core::CalStatus::todo ? core::CalStatus::doing : core::CalStatus::done;
}

}  // namespace brisel::app
