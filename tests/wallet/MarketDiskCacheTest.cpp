// The stores' disk cache: file names, the age rule on the file's modification time (including the
// exact limit and dates in the future: a small skew passes, a clock far ahead does not), copies of another shape left in place, keys that may not
// name a file, and atomic rewrites.

#include "support/TempHome.h"
#include "wallet/market/MarketDiskCache.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

struct Pool {
  std::string id;
  double apy = 0;
  bool operator==(const Pool&) const = default;
};
void to_json(nlohmann::json& j, const Pool& p) { j = nlohmann::json{{"id", p.id}, {"apy", p.apy}}; }
void from_json(const nlohmann::json& j, Pool& p) {
  j.at("id").get_to(p.id);
  j.at("apy").get_to(p.apy);
}

class DiskCache : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder()); }
  std::filesystem::path folder() const { return home_.cacheHome() / "Brisel"; }
  MarketDiskCache cache() const {
    return MarketDiskCache(folder(), [this] { return now_; });
  }
  std::filesystem::path file(const std::string& key) const { return folder() / ("brisel-" + key + ".json"); }
  // Sets the file's modification time to `seconds` before now_ (negative: after).
  void age(const std::string& key, double seconds) const {
    const double when = now_.unixSeconds() - seconds;
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(when);
    times[0].tv_nsec = times[1].tv_nsec =
        static_cast<long>((when - static_cast<double>(times[0].tv_sec)) * 1e9);
    ASSERT_EQ(::utimensat(AT_FDCWD, file(key).c_str(), times, 0), 0);
  }
  std::string contents(const std::string& key) const {
    std::ifstream in(file(key));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    std::error_code e;
    for (const auto& entry : std::filesystem::directory_iterator(folder(), e))
      out.push_back(entry.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  brisel::test::TempHome home_;
  platform::Date now_ = platform::Date::now();
};

TEST_F(DiskCache, NoFileIsNoCopy) {
  EXPECT_EQ(cache().load<std::vector<Pool>>("yields", 21600), std::nullopt);
  EXPECT_EQ(cache().saved("yields"), std::nullopt);
}

TEST_F(DiskCache, SavesCompactJSONUnderTheKeysName) {
  const std::vector<Pool> pools{{"a", 1.5}, {"b", 2}};
  cache().save("yields", pools);
  EXPECT_EQ(files(), (std::vector<std::string>{"brisel-yields.json"}));
  EXPECT_EQ(contents("yields"), R"([{"apy":1.5,"id":"a"},{"apy":2.0,"id":"b"}])");
  EXPECT_EQ(cache().load<std::vector<Pool>>("yields", 21600), pools);
  // An empty list is a copy too; whether it counts is the reader's business.
  cache().save("yields", std::vector<Pool>{});
  EXPECT_EQ(contents("yields"), "[]");
  EXPECT_EQ(cache().load<std::vector<Pool>>("yields", 21600), std::vector<Pool>{});
}

TEST_F(DiskCache, TheAgeIsTheModificationTimeAndTheLimitIsStrict) {
  cache().save("yields", std::vector<Pool>{{"a", 1}});
  struct Case {
    double age;
    bool fresh;
  };
  for (const Case c : {Case{21599, true}, Case{21600, false}, Case{21600.5, false}, Case{0, true},
                       Case{-299, true}, Case{-300, true}, Case{-300.5, false}, Case{-3600, false}}) {
    age("yields", c.age);
    EXPECT_EQ(cache().load<std::vector<Pool>>("yields", 21600).has_value(), c.fresh) << c.age;
    // The date is there whether or not the copy is fresh.
    ASSERT_TRUE(cache().saved("yields").has_value());
    EXPECT_NEAR(cache().saved("yields")->unixSeconds(), now_.unixSeconds() - c.age, 1e-3);
  }
  EXPECT_TRUE(std::filesystem::exists(file("yields")));  // a stale copy stays
}

TEST_F(DiskCache, ACopyOfAnotherShapeReadsAsNoneAndStays) {
  std::filesystem::create_directories(folder());
  for (const std::string& text : std::vector<std::string>{R"({"a":1})", R"([{"id":"a"}])", "[1,", "",
                                                          std::string(100, '[') + std::string(100, ']')}) {
    std::ofstream(file("yields")) << text;
    EXPECT_EQ(cache().load<std::vector<Pool>>("yields", 21600), std::nullopt) << text;
    EXPECT_EQ(contents("yields"), text);
  }
  // The same file read as the shape it has.
  std::ofstream(file("yields")) << R"({"a":1})";
  EXPECT_EQ((cache().load<std::map<std::string, int>>("yields", 21600)),
            (std::map<std::string, int>{{"a", 1}}));
}

TEST_F(DiskCache, KeysThatCouldNameAnotherFileReadAndWriteNothing) {
  for (const std::string& key : std::vector<std::string>{"", "../escape", "a/b", "a.b", "yields ", "Ü",
                                                         "a\\b", "..", "x\ny", std::string("a\0b", 3)}) {
    EXPECT_FALSE(MarketDiskCache::acceptsKey(key));
    cache().save(key, std::vector<Pool>{{"x", 1}});
    EXPECT_EQ(cache().load<std::vector<Pool>>(key, 1e9), std::nullopt);
    EXPECT_EQ(cache().saved(key), std::nullopt);
  }
  EXPECT_TRUE(files().empty());
  EXPECT_FALSE(std::filesystem::exists(home_.cacheHome() / "brisel-..json"));
  // The keys in use fit, a wallet id and a Solana address included.
  for (const std::string key : {"yields", "explore-tvl-v2", "jupiter-verified",
                                "sol-history-3F2504E0-4F89-11D3-9A0C-0305E82C3301-"
                                "9xQeWvG816bUx9EPjHmaT23yvVM2ZWbrrpZb9PusVFin"}) {
    EXPECT_TRUE(MarketDiskCache::acceptsKey(key)) << key;
    cache().save(key, std::vector<Pool>{{"x", 1}});
    EXPECT_TRUE(cache().load<std::vector<Pool>>(key, 60).has_value()) << key;
  }
}

TEST_F(DiskCache, ASecondSaveReplacesTheFirstAndRestartsTheAge) {
  cache().save("explore-change", std::map<std::string, double>{{"a", 1}});
  age("explore-change", 50000);
  cache().save("explore-change", std::map<std::string, double>{{"b", 2}});
  EXPECT_EQ((cache().load<std::map<std::string, double>>("explore-change", 86400)),
            (std::map<std::string, double>{{"b", 2}}));
  EXPECT_LT(std::abs(platform::Date::now().secondsSince(*cache().saved("explore-change"))), 60);
  // A value that has no JSON text leaves the file as it was; no temporary file stays behind.
  cache().save("explore-change", std::map<std::string, double>{{"c", std::nan("")}});
  EXPECT_EQ(contents("explore-change"), R"({"b":2.0})");
  EXPECT_EQ(files(), (std::vector<std::string>{"brisel-explore-change.json"}));
}

TEST_F(DiskCache, AValueThatIsNoJSONIsNotWrittenAndTheOldCopyStays) {
  cache().save("yields", std::vector<Pool>{{"a", 1}});
  const auto before = contents("yields");
  cache().save("yields", std::vector<Pool>{{"b", std::numeric_limits<double>::infinity()}});
  cache().save("yields", std::vector<Pool>{{"b", std::numeric_limits<double>::quiet_NaN()}});
  EXPECT_EQ(contents("yields"), before);
  EXPECT_EQ(cache().load<std::vector<Pool>>("yields", 21600), (std::vector<Pool>{{"a", 1}}));
}

TEST_F(DiskCache, WithoutItsFolderNothingIsWrittenAndTheFolderIsNotMade) {
  std::filesystem::remove_all(folder());
  cache().save("yields", std::vector<Pool>{{"a", 1}});
  EXPECT_FALSE(std::filesystem::exists(folder()));
  EXPECT_EQ(cache().load<std::vector<Pool>>("yields", 21600), std::nullopt);
  EXPECT_EQ(cache().saved("yields"), std::nullopt);
}

}  // namespace
}  // namespace brisel::wallet
