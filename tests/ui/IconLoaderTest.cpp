// The logo loader against a local stand-in of the logo services: what marks an address failed and
// what does not, the order of memory, disk and network, the rules every address is held to, and the
// decoded thumbnails. Request counts of the server show what went out.

#include "ui/IconLoader.h"
#include "ui/IconProvider.h"
#include "support/IconServer.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace brisel::ui::test {
namespace {

using brisel::test::IconServer;

class IconLoaderTest : public testing::Test {
 protected:
  IconLoader::Options options(bool disk = false) {
    IconLoader::Options o;
    o.allowLoopbackHttp = true;
    o.maxBodyBytes = 1024 * 1024;
    if (disk) o.cacheFolder = home.cacheHome() / "logos";
    return o;
  }
  std::string url(const std::string& path) const { return server.url(path); }

  brisel::test::TempHome home;
  IconServer server;
};

TEST_F(IconLoaderTest, AFailedAddressIsNotAskedAgainAndTheNextCandidateAnswers) {
  IconLoader loader(options());
  for (const char* bad : {"/missing.png", "/empty.png", "/error.png", "/page.png"}) {
    SCOPED_TRACE(bad);
    const std::vector<std::string> list{url(bad), url("/png/good.png")};
    const auto found = loader.load(list);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->url, url("/png/good.png"));
    EXPECT_TRUE(loader.hasFailed(url(bad)));
    // Again: the failed address is skipped unasked and the good one comes from memory.
    ASSERT_TRUE(loader.load(list));
    EXPECT_EQ(server.requests(bad), 1);
    EXPECT_EQ(server.requests("/png/good.png"), 1);
  }
  // A list of failed addresses only, and an empty list, send nothing.
  const int before = server.total();
  EXPECT_FALSE(loader.load({url("/missing.png"), url("/error.png")}));
  EXPECT_FALSE(loader.load({}));
  EXPECT_EQ(server.total(), before);
  // An address listed twice is asked once (a new loader: a new run of the app).
  IconLoader again(options());
  EXPECT_FALSE(again.load({url("/missing.png"), url("/missing.png")}));
  EXPECT_EQ(server.requests("/missing.png"), 2);
}

TEST_F(IconLoaderTest, TheMemoryAnswersFirstInListOrder) {
  IconLoader loader(options());
  ASSERT_TRUE(loader.load({url("/png/a.png")}));
  ASSERT_TRUE(loader.load({url("/png/b.png")}));
  EXPECT_EQ(loader.cached({url("/png/a.png"), url("/png/b.png")})->url, url("/png/a.png"));
  EXPECT_EQ(loader.cached({url("/png/c.png"), url("/png/b.png")})->url, url("/png/b.png"));
  EXPECT_FALSE(loader.cached({url("/png/c.png")}));
  EXPECT_EQ(server.requests("/png/c.png"), 0);
  // The memory holds the newest logos up to its count.
  IconLoader::Options small = options();
  small.memoryCount = 2;
  IconLoader few(small);
  for (const char* name : {"/png/1.png", "/png/2.png", "/png/3.png"}) ASSERT_TRUE(few.load({url(name)}));
  EXPECT_FALSE(few.cached({url("/png/1.png")}));
  EXPECT_TRUE(few.cached({url("/png/3.png")}));
}

TEST_F(IconLoaderTest, AStoppedLoadMarksNothingAndAsksNoFurtherCandidate) {
  IconLoader loader(options());
  std::stop_source stop;
  std::optional<IconLoader::Found> found;
  std::thread load([&] { found = loader.load({url("/slow.png"), url("/png/after.png")}, stop.get_token()); });
  ASSERT_TRUE(server.waitForRequests("/slow.png", 1));
  const auto asked = std::chrono::steady_clock::now();
  stop.request_stop();
  load.join();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
  EXPECT_FALSE(found);
  EXPECT_FALSE(loader.hasFailed(url("/slow.png")));
  EXPECT_EQ(server.requests("/png/after.png"), 0);
  // Not marked: the next view that shows it asks again.
  server.release();
  EXPECT_TRUE(loader.load({url("/slow.png")}));
  EXPECT_EQ(server.requests("/slow.png"), 2);
}

TEST_F(IconLoaderTest, AConnectionThatNeverOpenedMarksNothing) {
  IconLoader loader(options());
  // Nothing listens on port 1 of this computer.
  const std::string closed = "http://127.0.0.1:1/a.png";
  const auto found = loader.load({closed, url("/png/next.png")});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->url, url("/png/next.png"));
  EXPECT_FALSE(loader.hasFailed(closed));
}

TEST_F(IconLoaderTest, TheDiskAnswersAtAnyAgeAfterARestart) {
  {
    IconLoader first(options(true));
    ASSERT_TRUE(first.load({url("/png/kept.png"), url("/nostore.png")}));
    ASSERT_TRUE(first.load({url("/nostore.png")}));
  }
  EXPECT_EQ(server.requests("/png/kept.png"), 1);
  // A new loader has nothing in memory and no failed set: a restart of the app.
  IconLoader second(options(true));
  EXPECT_FALSE(second.cached({url("/png/kept.png")}));
  const auto found = second.load({url("/png/kept.png")});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->image.pixelColor(5, 5), IconServer::colourOf("kept.png"));
  EXPECT_EQ(server.requests("/png/kept.png"), 1);  // "max-age=0" and still no request
  // A logo gone from memory is still on disk, without the network.
  IconLoader::Options one = options(true);
  one.memoryCount = 1;
  IconLoader small(one);
  ASSERT_TRUE(small.load({url("/png/kept.png")}));
  ASSERT_TRUE(small.load({url("/png/other.png")}));
  EXPECT_FALSE(small.cached({url("/png/kept.png")}));
  EXPECT_TRUE(small.kept(url("/png/kept.png")));
  EXPECT_FALSE(small.kept(url("/png/never.png")));
  EXPECT_EQ(server.requests("/png/kept.png"), 1);
  EXPECT_EQ(server.requests("/png/never.png"), 0);
  // An answer marked "no-store" was not kept.
  ASSERT_TRUE(second.load({url("/nostore.png")}));
  EXPECT_EQ(server.requests("/nostore.png"), 2);
}

TEST_F(IconLoaderTest, RedirectsStayOnTheirSchemeAndOnAllowedAddresses) {
  IconLoader loader(options());
  const auto found = loader.load({url("/redirect.png")});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->url, url("/redirect.png"));
  EXPECT_EQ(server.requests("/png/redirected.png"), 1);

  EXPECT_FALSE(loader.load({url("/redirect-https.png")}));
  EXPECT_TRUE(loader.hasFailed(url("/redirect-https.png")));
  EXPECT_FALSE(loader.load({url("/redirect-away.png")}));
  EXPECT_TRUE(loader.hasFailed(url("/redirect-away.png")));
  EXPECT_EQ(server.requests("/png/a.png"), 0);
}

TEST_F(IconLoaderTest, PlainHttpIsRefusedUnlessToThisComputerInTests) {
  IconLoader::Options strict = options();
  strict.allowLoopbackHttp = false;
  IconLoader loader(strict);
  EXPECT_FALSE(loader.load({url("/png/plain.png")}));
  EXPECT_EQ(server.requests("/png/plain.png"), 0);
  EXPECT_TRUE(loader.allowed("https://coins.test/a.png"));
  EXPECT_FALSE(loader.allowed("ftp://coins.test/a.png"));
  IconLoader tests(options());
  EXPECT_TRUE(tests.allowed(url("/a.png")));
  EXPECT_TRUE(tests.allowed("http://localhost:8080/a.png"));
  EXPECT_FALSE(tests.allowed("http://192.0.2.1/a.png"));
  EXPECT_FALSE(tests.allowed("http://127.0.0.1.example.test/a.png"));
}

TEST_F(IconLoaderTest, AnswersAndPicturesAreHeldToTheirCaps) {
  IconLoader loader(options());
  EXPECT_FALSE(loader.load({url("/large.png")}));          // over the body cap, by its length
  EXPECT_FALSE(loader.load({url("/large-chunked.png")}));  // over it as it arrives
  EXPECT_TRUE(loader.hasFailed(url("/large.png")));
  EXPECT_TRUE(loader.hasFailed(url("/large-chunked.png")));

  IconLoader::Options fewPixels = options();
  fewPixels.maxSourcePixels = 100 * 100;
  IconLoader small(fewPixels);
  EXPECT_FALSE(small.load({url("/big.png")}));
  EXPECT_TRUE(small.load({url("/png/fits.png")}));  // 64 × 64
}

TEST_F(IconLoaderTest, LogosAreThumbnailsWithTheirOrientationApplied) {
  IconLoader loader(options());
  const auto big = loader.load({url("/big.png")});
  ASSERT_TRUE(big);
  EXPECT_EQ(big->image.size(), QSize(128, 64));

  const auto turned = loader.load({url("/oriented.jpg")});
  ASSERT_TRUE(turned);
  ASSERT_EQ(turned->image.size(), QSize(32, 64));
  const QColor top = turned->image.pixelColor(16, 8);
  const QColor bottom = turned->image.pixelColor(16, 56);
  EXPECT_GT(top.red(), 200);
  EXPECT_LT(top.blue(), 60);
  EXPECT_GT(bottom.blue(), 200);
  EXPECT_LT(bottom.red(), 60);

  EXPECT_TRUE(IconLoader::decode("<html></html>").isNull());
  EXPECT_TRUE(IconLoader::decode("").isNull());
}

TEST(IconProvider, ListsTravelInTheImageIdAndLogosAreDrawnRound) {
  const std::vector<std::string> urls{"https://a.test/x.png?q=1&r=%2F", "https://b.test/ipfs/Qm/é.png"};
  const QString id = IconProvider::idOf(urls);
  EXPECT_FALSE(id.contains('/'));
  EXPECT_FALSE(id.contains('?'));
  EXPECT_EQ(IconProvider::urlsOf(id), urls);
  EXPECT_TRUE(IconProvider::urlsOf(QStringLiteral("not base64 at all!")).empty());

  QImage wide(80, 40, QImage::Format_ARGB32);
  wide.fill(Qt::red);
  const QImage round = IconProvider::round(wide);
  EXPECT_EQ(round.size(), QSize(40, 40));
  EXPECT_EQ(round.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(round.pixelColor(20, 20), QColor(Qt::red));
}

}  // namespace
}  // namespace brisel::ui::test
