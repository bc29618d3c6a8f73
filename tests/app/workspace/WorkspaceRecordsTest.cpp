/*
 * Reads projects, to-dos and automations from JSON, writes them back and compares the results, and
 * checks which keys may be absent. The comparisons are made on parsed values and not on text, so
 * key order and spacing play no part. Most variants start from one complete record and take away
 * or add a key, which leaves that key as the only cause of a different outcome.
 */
#include "app/workspace/WorkspaceRecords.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace brisel::app {
namespace {

using nlohmann::json;

json parsed(const std::string& text) { return json::parse(text); }

const char* projectText =
    R"({"name":"Shop","symbol":"cart","desc":"Store","status":"Live","pnl":"+$120","money":500,"cost":12.5,)"
    R"("gain":40,"gainLabel":"Gain","gainNote":"This month","files":["project.md"],"hex":16711680,)"
    R"("burn":[{"what":"Hosting","amount":20}],"forecast":{"monthly":300,"basis":"Last 30 days","updatedHoursAgo":3},)"
    R"("gains":[{"what":"Sales","amount":80.5}]})";

TEST(WorkspaceRecords, ProjectsRoundTrip) {
  // Read, written and compared as JSON, so a key that either direction forgets makes the two sides
  // differ.
  const auto project = nlohmann::json::parse(projectText).get<Project>();
  EXPECT_EQ(json(project), parsed(projectText));
  ASSERT_TRUE(project.forecast.has_value());
  EXPECT_EQ(project.forecast->updatedHoursAgo, 3);

  // Without a forecast, or with null, there is none, and none is written.
  for (const char* forecast : {"", R"(,"forecast":null)"}) {
    auto j = nlohmann::json::parse(projectText);
    j.erase("forecast");
    auto text = j.dump();
    // The insert position is just before the closing brace: {"name":"Shop"} would become
    // {"name":"Shop","forecast":null}. The empty string leaves the key out altogether.
    text.insert(text.size() - 1, forecast);
    const auto decoded = nlohmann::json::parse(text).get<Project>();
    EXPECT_FALSE(decoded.forecast.has_value());
    EXPECT_FALSE(json(decoded).contains("forecast"));
  }
  // Every other key is required.
  for (const char* key : {"gains", "hex", "files", "gainNote", "money"}) {
    auto j = nlohmann::json::parse(projectText);
    j.erase(key);
    EXPECT_ANY_THROW(j.get<Project>()) << key;
  }
  auto wrong = nlohmann::json::parse(projectText);
  // A fault inside a nested cost fails the whole project; the entry is not skipped.
  wrong["burn"][0].erase("amount");
  EXPECT_ANY_THROW(wrong.get<Project>());
  // Unknown keys are ignored.
  auto extra = nlohmann::json::parse(projectText);
  extra["later"] = 1;
  EXPECT_EQ(extra.get<Project>(), project);

  auto other = project;
  // Equality has to reach into the nested lists, so a change of 20 to 21 in one cost makes the
  // projects differ.
  other.burn[0].amount = 21;
  EXPECT_NE(other, project);
  EXPECT_EQ(Project::Cost("Hosting", 20), Project::Cost("Hosting", 20));
}

TEST(WorkspaceRecords, TodosWriteOnlyWhatIsThere) {
  const char* full =
      R"({"id":7,"title":"Pay rent","day":3,"time":"09:00","project":"Home","route":"wallets",)"
      R"("ask":"How much?","event":false,"done":true})";
  const auto todo = nlohmann::json::parse(full).get<Todo>();
  EXPECT_EQ(todo.route, Route::wallets);
  EXPECT_EQ(json(todo), parsed(full));

  const auto bare =
      nlohmann::json::parse(R"({"id":1,"title":"t","day":0,"time":null,"event":true,"done":false})")
          .get<Todo>();
  // The null time is read as none and then left out, so the output is shorter than the input.
  EXPECT_EQ(json(bare), parsed(R"({"id":1,"title":"t","day":0,"event":true,"done":false})"));

  // A page name that names no page reads as none; another type fails.
  const auto unknown =
      nlohmann::json::parse(R"({"id":1,"title":"t","day":0,"route":"moon","event":true,"done":false})")
          .get<Todo>();
  EXPECT_FALSE(unknown.route.has_value());
  EXPECT_FALSE(json(unknown).contains("route"));
  // Unlike the unknown name "moon", the number 3 is an error and not an empty route.
  EXPECT_ANY_THROW(
      nlohmann::json::parse(R"({"id":1,"title":"t","day":0,"route":3,"event":true,"done":false})")
          .get<Todo>());
  // The key done is missing here, and it has no default.
  EXPECT_ANY_THROW(nlohmann::json::parse(R"({"id":1,"title":"t","day":0,"event":true})").get<Todo>());
}

TEST(WorkspaceRecords, AutomationsRoundTripWithTheirOptionalKeys) {
  const char* text =
      R"({"name":"Brief","trigger":"Every hour","action":"Summarise","limit":"No spending","on":true,)"
      R"("last":"Not run yet","prompt":"Summarise my day","asks":false,"thread":[],"lastRun":780000000,)"
      R"("since":779999000})";
  const auto a = nlohmann::json::parse(text).get<Automation>();
  EXPECT_EQ(json(a), parsed(text));
  // The stored number is taken as seconds since the reference date, with no conversion on the way.
  EXPECT_EQ(a.lastRun->secondsSinceReferenceDate, 780000000);

  auto without = nlohmann::json::parse(text);
  without.erase("prompt");
  without.erase("lastRun");
  without.erase("since");
  const auto bare = without.get<Automation>();
  // Comparing with the shortened input shows that absent optional keys do not come back as null.
  EXPECT_EQ(json(bare), without);
  auto missing = nlohmann::json::parse(text);
  // limit is required even though its neighbours prompt, lastRun and since are not.
  missing.erase("limit");
  EXPECT_ANY_THROW(missing.get<Automation>());
}

}  // namespace
}  // namespace brisel::app
