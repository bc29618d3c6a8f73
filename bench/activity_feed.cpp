// What the activity feed costs on the main thread. First its merge, which runs after every ledger
// record, every load and every fresh refresh: 300 ledger rows against 5,000 history rows of 20
// wallets (plus 200 logged sends and 50 tracked swaps), in ms per call beside the main thread's
// 16.7 ms frame: a fresh refresh whose result is unchanged, a record that changes one row's status,
// a record of a new row (the oldest ledger row goes), the same record with the activity list's state
// following the feed (and that state's own part of it), and the end of a load (the longest
// main-thread job of a forced refresh). Then the activity list with 5,000 rows in a scrolled page,
// offscreen: each frame moves the page by 40 points and is timed from the move to the swapped frame,
// beside the main thread's 16 ms frame.
//   bench_activity_feed [ROWS]   (build in Release; ROWS of the list, 5,000 unless given)

#include "Frames.h"
#include "Smoke.h"
#include "app/QmlTypes.h"
#include "app/activity/ActivityFeed.h"
#include "app/activity/ActivityLedger.h"
#include "app/activity/ActivityListState.h"
#include "app/wallets/WalletsViewModel.h"
#include "app/activity/ActivityRows.h"
#include "app/host/QtMainExecutor.h"
#include "app/kit/RecordListModel.h"
#include "app/shell/Toasts.h"
#include "app/stores/LocalJSON.h"
#include "ui/Fonts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(BriselPlugin)

using namespace brisel;
using Clock = std::chrono::steady_clock;
using Kind = app::ActivityItem::Kind;

namespace {

constexpr int kWallets = 20;
const int kHistory = brisel::bench::sized(5000, 500);
constexpr int kLedger = 300;
const int kRepeats = brisel::bench::sized(7, 1);
const platform::Date start = platform::Date::fromUnix(1'767'261'600);
const char* chains[] = {"ethereum", "base", "arbitrum", "polygon", "solana", "vesk"};

// The main thread's executor, timing each job it runs.
class TimedMain final : public platform::MainExecutor {
 public:
  explicit TimedMain(platform::MainExecutor& inner) : inner_(inner) {}
  void post(Job job) override {
    inner_.post([this, job = std::move(job)] {
      const auto t0 = Clock::now();
      job();
      longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    });
  }
  double longest = 0;

 private:
  platform::MainExecutor& inner_;
};

class NoToasts final : public app::Toasts {
 public:
  void show(const std::string&, std::optional<Kind>) override {}
};

wallet::WalletRecord record(int n) {
  platform::Uuid::Bytes bytes{};
  bytes.fill(static_cast<std::uint8_t>(n + 1));
  wallet::WalletRecord out;
  out.id = platform::Uuid(bytes);
  out.name = "Wallet " + std::to_string(n);
  out.evmAddress = "0x" + std::string(40, 'a');
  return out;
}

app::ActivityItem item(std::string id, Kind kind, int n, const std::string& wallet) {
  app::ActivityItem out;
  out.id = std::move(id);
  out.kind = kind;
  out.chainID = chains[n % 6];
  out.walletID = wallet;
  out.what = "Received " + std::to_string(n % 97) + " USDC";
  out.detail = "From 0x12ab…9f3c";
  out.amount = (n % 97) + 0.25;
  out.symbol = n % 3 ? "USDC" : "ETH";
  out.date = start.adding(-37.0 * n);
  out.status = "Confirmed";
  return out;
}

// Every history job answers its wallet's share of the 5,000 rows.
class Rows final : public app::HistorySource {
 public:
  std::vector<app::ActivityItem> fetch(const app::HistoryJob& job, std::stop_token) override {
    if (job.label != "Ethereum") return {};
    std::vector<app::ActivityItem> out;
    const int wallet = std::stoi(job.walletID.substr(0, 2), nullptr, 16) - 1;
    for (int i = 0; i < kHistory / kWallets; ++i) {
      const int n = i * kWallets + wallet;
      out.push_back(item("0xh" + std::to_string(n), n % 2 ? Kind::received : Kind::sent, n, job.walletID));
    }
    return out;
  }
};

std::pair<double, double> msPerCall(int calls, const std::function<void()>& work) {
  std::vector<double> ms;
  for (int r = 0; r < kRepeats; ++r) {
    const auto t0 = Clock::now();
    for (int i = 0; i < calls; ++i) work();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / calls);
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back() - ms.front()};
}

double percentile(const std::vector<double>& sorted, double p) {
  const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(at, sorted.size() - 1)];
}

const char* listQml = R"(
import QtQuick
import Brisel
Flickable {
    id: page
    property var rows: null
    contentHeight: list.height + 48
    ActivityListBody {
        id: list
        x: 24; y: 24
        width: page.width - 48
        rows: page.rows
        viewport: page
        countText: "5000 recent"
        sourceNote: "Solana and VESK from the chain."
    }
}
)";

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QSG_RENDER_LOOP", "basic");
  QGuiApplication application(argc, argv);
  ui::registerFonts();
  app::registerQmlTypes();
  app::QtMainExecutor main(application);
  NoToasts toasts;
  app::LocalJSON files(std::nullopt, toasts, main);
  app::ActivityLedger ledger(files, nullptr);

  std::vector<wallet::WalletRecord> wallets;
  for (int w = 0; w < kWallets; ++w) wallets.push_back(record(w));
  std::vector<wallet::SendLog::Entry> sends;
  for (int i = 0; i < 200; ++i)
    sends.push_back({"0xh" + std::to_string(i * 25), chains[i % 4],
                     wallets[static_cast<std::size_t>(i % kWallets)].id, "12.5", "USDC",
                     "0x8ba1f109551bD432803012645Ac136ddd64DBA72", std::nullopt,
                     start.adding(-37.0 * i * 25)});
  std::vector<wallet::TrackedSwap> swaps;
  for (int i = 0; i < 50; ++i) {
    wallet::TrackedSwap s;
    s.depositAddress = "dep" + std::to_string(i);
    s.walletID = wallets[static_cast<std::size_t>(i % kWallets)].id;
    s.from = "0.5 ETH";
    s.to = "about 1,500 USDC";
    s.fromChainID = "base";
    s.toPlaceName = "Solana";
    s.created = start.adding(-500.0 * i);
    swaps.push_back(s);
  }
  // Wallet ids start with the wallet's number plus one in hex ("01010101-..."): the source reads it back.
  TimedMain timed(main);
  app::ActivityFeed feed({.main = timed,
                          .ledger = ledger,
                          .wallets = [&] { return wallets; },
                          .sendLog = [&] { return sends; },
                          .swaps = [&] { return swaps; },
                          .history = std::make_shared<Rows>()});
  ledger.setRecorded([&] { feed.rebuild(); });
  bool loaded = false;
  feed.refresh(true, [&] { loaded = true; });
  while (!loaded) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // 300 ledger rows: deposits and swaps that explain some transfers, and rows of their own.
  for (int i = 0; i < kLedger; ++i) {
    const auto& wallet = wallets[static_cast<std::size_t>(i % kWallets)].id.uuidString();
    auto row = item("ledger-" + std::to_string(i), i % 2 ? Kind::deposit : Kind::swap, i * 7, wallet);
    ledger.record(row);
  }

  std::printf(
      "activity feed: %zu history rows of %d wallets, %d ledger rows, %zu sends, %zu swaps -> %zu rows\n",
      feed.chainItems().size(), kWallets, kLedger, sends.size(), swaps.size(), feed.items().size());
  const auto unchanged = msPerCall(20, [&] { feed.rebuild(); });
  int flip = 0;
  const auto changed = msPerCall(20, [&] {
    auto row = ledger.items().back();
    row.status = ++flip % 2 ? "Pending" : "Confirmed";
    ledger.record(row);  // moves it first and merges again
  });
  int fresh = 0;
  const auto recordNew = [&] {
    const auto& wallet = wallets[static_cast<std::size_t>(fresh % kWallets)].id.uuidString();
    auto row = item("new-" + std::to_string(fresh), Kind::deposit, fresh, wallet);
    row.date = start.adding(++fresh);
    ledger.record(row);  // the newest row; the oldest of the 300 goes
  };
  const auto added = msPerCall(20, recordNew);
  std::pair<double, double> followed, ownPart;
  {
    // The list state's own part: from the feed's signal to the end of the state's update, which
    // runs between these two listeners.
    Clock::time_point told;
    std::vector<double> parts;
    QObject::connect(&feed, &app::ActivityFeed::itemsChanged, [&] { told = Clock::now(); });
    app::ActivityListState state;
    state.setFeed(&feed);
    QObject::connect(&feed, &app::ActivityFeed::itemsChanged, [&] {
      parts.push_back(std::chrono::duration<double, std::milli>(Clock::now() - told).count());
    });
    followed = msPerCall(20, recordNew);
    std::sort(parts.begin(), parts.end());
    ownPart = {parts[parts.size() / 2], parts.back() - parts.front()};
    QObject::disconnect(&feed, &app::ActivityFeed::itemsChanged, nullptr, nullptr);
  }
  std::vector<double> loads;
  for (int r = 0; r < kRepeats; ++r) {
    bool done = false;
    timed.longest = 0;
    feed.refresh(true, [&] { done = true; });
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    loads.push_back(timed.longest);
  }
  std::sort(loads.begin(), loads.end());
  const std::pair<double, double> ended{loads[loads.size() / 2], loads.back() - loads.front()};
  std::printf("%-44s %8s %8s %8s\n", "main thread", "ms/call", "spread", "frame");
  const auto line = [](const char* what, std::pair<double, double> ms) {
    std::printf("%-44s %8.2f %8.2f %8.1f%s\n", what, ms.first, ms.second, 16.7, ms.first > 16.7 ? "  over" : "");
  };
  line("fresh refresh (unchanged result)", unchanged);
  line("after a record (one row changed)", changed);
  line("after a record (a new row)", added);
  line("after a record (a new row), list state too", followed);
  line("  the list state's own part (per record)", ownPart);
  line("end of a load (longest job)", ended);
  std::printf("\n");

  // The list: 5,000 rows of the merged feed in a scrolled page.
  app::RecordListModel model(app::activityRoles());
  std::vector<app::RecordListModel::Row> rows;
  const app::ActivityWhen when;
  const int listRows = argc > 1 ? std::max(1, std::atoi(argv[1])) : kHistory;
  for (int i = 0; i < listRows && i < static_cast<int>(feed.items().size()); ++i)
    rows.push_back(
        app::activityRow(feed.items()[static_cast<std::size_t>(i)], std::string("Wallet 1"), when));
  model.setRows(std::move(rows));
  QQuickView view;
  view.engine()->addImportPath("qrc:/qt/qml");
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  view.resize(720, 822);
  QQmlComponent component(view.engine());
  component.setData(listQml, QUrl::fromLocalFile(QDir::tempPath() + "/activity_list.qml"));
  if (!component.isReady()) {
    std::fprintf(stderr, "bench_activity_feed: the list did not load: %s\n",
                 qPrintable(component.errorString()));
    return 1;
  }
  QElapsedTimer built;
  built.start();
  auto* page = qobject_cast<QQuickItem*>(
      component.createWithInitialProperties({{"rows", QVariant::fromValue(&model)}}));
  if (!page) {
    std::fprintf(stderr, "bench_activity_feed: the list did not load: %s\n",
                 qPrintable(component.errorString()));
    return 1;
  }
  page->setParentItem(view.contentItem());
  page->setSize(QSizeF(720, 822));
  const double buildMs = static_cast<double>(built.nsecsElapsed()) / 1e6;
  view.show();

  auto frames = brisel::bench::scrollFrames(view, *page, brisel::bench::sized(600, 60));
  std::sort(frames.begin(), frames.end());
  const auto over = std::count_if(frames.begin(), frames.end(), [](double f) { return f >= 16.0; });
  std::printf("activity list: %d rows in a scrolled page, 40 points a frame, offscreen 720x822\n",
              model.count());
  std::printf("%-10s %8.1f ms\n", "built in", buildMs);
  std::printf("%-10s %8s\n", "frames", "ms");
  for (const double p : {0.5, 0.99}) std::printf("p%-9.0f %8.2f\n", p * 100, percentile(frames, p));
  std::printf("%-10s %8.2f\n", "max", frames.back());
  std::printf("frames at or over 16 ms: %lld of %zu\n", static_cast<long long>(over), frames.size());
  std::printf("target: p99 at most 16.7 ms (p99 %.2f)\n", percentile(frames, 0.99));
  return 0;
}
