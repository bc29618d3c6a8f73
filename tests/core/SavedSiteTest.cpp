// The stored form of the user's own sites: the JSON text in list order, and which texts read back.

#include "core/records/SavedSite.h"

#include <gtest/gtest.h>

#include <string>

namespace brisel::core {
namespace {

TEST(SavedSiteCoding, WritesTheListInOrderAndReadsItBack) {
  const std::vector<SavedSite> sites{{"https://b.example", "B \"site\""}, {"http://a.example:8080", ""}};
  const std::string text = encodeSavedSites(sites);
  EXPECT_EQ(
      text,
      R"([{"url":"https://b.example","title":"B \"site\""},{"url":"http://a.example:8080","title":""}])");
  EXPECT_EQ(decodeSavedSites(text), sites);
  EXPECT_EQ(decodeSavedSites("[]"), std::vector<SavedSite>{});
}

TEST(SavedSiteCoding, OnlyAnArrayOfObjectsWithBothTextsReads) {
  for (const char* text :
       {"", "{}", "null", "\"x\"", "[1]", R"([{"url":"https://a.example"}])", R"([{"title":"A"}])",
        R"([{"url":1,"title":"A"}])", R"([{"url":"a","title":null}])", R"([{"url":"a","title":"b"},[]])",
        "[{\"url\":\"a\",\"title\":\"b\"}", "[[[[[[]]]]]]"}) {
    EXPECT_EQ(decodeSavedSites(text), std::nullopt) << text;
  }
  // Members beyond the two are ignored.
  EXPECT_EQ(decodeSavedSites(R"([{"url":"a","title":"b","extra":[1,2]}])"),
            (std::vector<SavedSite>{{"a", "b"}}));
}

TEST(SavedSiteCoding, DeepNestingIsRefusedWithoutBuildingIt) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(decodeSavedSites(deep), std::nullopt);
  EXPECT_EQ(decodeSavedSites(std::string(savedSitesMaxBytes + 1, ' ')), std::nullopt);
}

}  // namespace
}  // namespace brisel::core
