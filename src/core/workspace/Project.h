/*
 * Defines the saved form of a project, with its cost and gain lines and an optional forecast. The
 * fields() lists tie each member to its JSON key, and SavedChats encodes and decodes projects in
 * this form.
 */
#pragma once

#include "core/records/RecordFields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brisel::core {

// One project of the workspace, kept in the chats file. Every key but "forecast" is required.
struct Project {
  // One monthly cost or gain line, in dollars a month.
  struct Cost {
    std::string what;
    double amount = 0;
    static constexpr auto fields() {
      return std::tuple{core::field("what", &Cost::what), core::field("amount", &Cost::amount)};
    }
    BRISEL_LISTED_RECORD(Cost)
  };
  struct Forecast {
    double monthly = 0;
    std::string basis;
    // A stored count of hours, not a timestamp, so it doesn't grow by itself as time passes.
    std::int64_t updatedHoursAgo = 0;
    static constexpr auto fields() {
      return std::tuple{core::field("monthly", &Forecast::monthly), core::field("basis", &Forecast::basis),
                        core::field("updatedHoursAgo", &Forecast::updatedHoursAgo)};
    }
    BRISEL_LISTED_RECORD(Forecast)
  };

  // When a saved project fails to decode, SavedChats::decodeText still tries to read this key, so
  // that the name is known as unreadable.
  std::string name;  // identity
  std::string symbol;
  std::string desc;
  std::string status;
  std::string pnl;
  // These three totals are stored on their own; nothing in this struct derives them from `burn` or
  // `gains`.
  double money = 0;
  double cost = 0;
  double gain = 0;
  std::string gainLabel;
  std::string gainNote;
  std::vector<std::string> files;
  // For example 0x3366CC is the number 3368652, with red 0x33 in the highest of the three bytes.
  std::uint32_t hex = 0;  // colour as 0xRRGGBB
  std::vector<Cost> burn;
  std::optional<Forecast> forecast;
  std::vector<Cost> gains;

  // A new workspace has no projects.
  static std::vector<Project> seed() { return {}; }

  // Adding another required key makes projects saved without it fail to decode, and decodeText
  // leaves such projects out.
  static constexpr auto fields() {
    return std::tuple{core::field("name", &Project::name),
                      core::field("symbol", &Project::symbol),
                      core::field("desc", &Project::desc),
                      core::field("status", &Project::status),
                      core::field("pnl", &Project::pnl),
                      core::field("money", &Project::money),
                      core::field("cost", &Project::cost),
                      core::field("gain", &Project::gain),
                      core::field("gainLabel", &Project::gainLabel),
                      core::field("gainNote", &Project::gainNote),
                      core::field("files", &Project::files),
                      core::field("hex", &Project::hex),
                      core::field("burn", &Project::burn),
                      core::field("forecast", &Project::forecast),
                      core::field("gains", &Project::gains)};
  }
  BRISEL_LISTED_RECORD(Project)
};

}  // namespace brisel::core
