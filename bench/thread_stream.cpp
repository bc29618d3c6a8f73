// Frame times of the chat while a reply streams: a 2,000-token reply streamed into a thread of 200
// messages, one token a frame, offscreen at the window's default size. Each frame is timed from the
// token reaching the app model to the frame being swapped (model update, the one changed row's
// bindings and layout, scene sync and render), on the single-threaded render loop so that all of it
// is on one clock. Prints the distribution of the 2,000 frame times.
//   bench_thread_stream [TOKENS]   (build in Release)

#include "Frames.h"
#include "Smoke.h"
#include "app/AppRoot.h"
#include "app/QmlTypes.h"
#include "app/host/QtMainExecutor.h"
#include "cloud/client/CloudSettings.h"
#include "ui/fixtures/Doubles.h"
#include "platform/UserDefaults.h"
#include "ui/Fonts.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(BriselPlugin)

namespace {

brisel::core::Message message(brisel::core::Message::Role role, std::string text) {
  brisel::core::Message m;
  m.id = brisel::platform::Uuid::random();
  m.role = role;
  m.text = std::move(text);
  m.done = true;
  return m;
}

// A history of 200 messages: questions and replies of a few sentences with some Markdown.
std::vector<brisel::core::Message> history() {
  std::vector<brisel::core::Message> thread;
  for (int i = 0; i < 100; ++i) {
    thread.push_back(
        message(brisel::core::Message::Role::user,
                "Question " + std::to_string(i) + ": what changed in my balances since yesterday?"));
    thread.push_back(
        message(brisel::core::Message::Role::assistant,
                "Your **USDC** on Base is unchanged at 1,240. ETH moved by *0.4%*, so your total is "
                "about the same. Nothing is waiting for your approval, and `no` sends are pending."));
  }
  return thread;
}

double percentile(std::vector<double> sorted, double p) {
  const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(at, sorted.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  const int tokens = argc > 1 ? std::max(1, std::atoi(argv[1])) : brisel::bench::sized(2000, 50);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QSG_RENDER_LOOP", "basic");
  QGuiApplication application(argc, argv);
  brisel::ui::registerFonts();
  brisel::app::registerQmlTypes();

  QTemporaryDir folder;
  brisel::app::QtMainExecutor main(application);
  const std::filesystem::path data = folder.path().toStdString();
  auto defaults = std::make_shared<brisel::platform::UserDefaults>(data / "defaults.json");
  brisel::cloud::CloudSettings cloudSettings(*defaults);
  // The window's own root over fixtures: a silent assistant, a wallet list that never loads and no
  // cloud host, so that nothing but the streamed reply moves the thread.
  brisel::app::AppRoot app(brisel::fixtures::rootParts(
      main, defaults, cloudSettings,
      [] {
        brisel::cloud::VeskAICloud::Options o;
        o.endpoints.apiHost = "127.0.0.1:1";
        return brisel::cloud::VeskAICloud(o);
      },
      std::make_shared<brisel::fixtures::SilentAgent>(),
      std::make_shared<brisel::fixtures::NeverLoadingWallets>(), data));
  auto& model = *app.model();
  model.setUser("Ada");
  auto thread = history();
  thread.push_back(message(brisel::core::Message::Role::user, "Write me a long summary of the month."));
  auto reply = message(brisel::core::Message::Role::assistant, "");
  reply.done = false;
  reply.status = "Thinking";
  thread.push_back(reply);
  model.setMessages(thread);

  QQuickView view;
  view.engine()->addImportPath("qrc:/qt/qml");
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  view.setInitialProperties({{"app", QVariant::fromValue(&app)}});
  view.resize(1320, 822);
  view.setSource(QUrl("qrc:/qt/qml/Brisel/qml/shell/RootView.qml"));
  if (view.status() != QQuickView::Ready) {
    for (const auto& error : view.errors()) std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
    std::fprintf(stderr, "bench_thread_stream: the window did not load\n");
    return 1;
  }
  view.show();

  const char* words[] = {"The ",     "month ", "closed ", "with ", "**1,240 USDC** ", "on ",
                         "Base, ",   "and ",   "your ",   "ETH ",  "rose ",           "by ",
                         "*2.1%*. ", "Gas ",   "was ",    "low.\n"};
  // The first frames lay out the thread; streaming starts after them.
  int sent = 0;
  std::vector<brisel::core::Message> messages;
  const auto frames = brisel::bench::timeFrames(
      view, tokens,
      [&] {
        messages = model.messages();
        if (sent == 0) brisel::app::AppModel::fold(brisel::core::AgentEvent::status("Writing"), messages.back());
        brisel::app::AppModel::fold(brisel::core::AgentEvent::text(words[sent % 16]), messages.back());
        ++sent;
      },
      [&] { model.setMessages(std::move(messages)); });

  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  const auto over = std::count_if(sorted.begin(), sorted.end(), [](double f) { return f >= 16.0; });
  std::printf(
      "chat thread: %d-token reply streamed into 200 messages, one token a frame, offscreen 1320x822\n",
      tokens);
  std::printf("%-10s %8s\n", "frames", "ms");
  std::printf("%-10s %8.2f\n", "min", sorted.front());
  for (const double p : {0.5, 0.9, 0.99}) std::printf("p%-9.0f %8.2f\n", p * 100, percentile(sorted, p));
  std::printf("%-10s %8.2f\n", "max", sorted.back());
  std::printf("frames at or over 16 ms: %lld of %zu\n", static_cast<long long>(over), sorted.size());
  std::printf("target: no frame over 16.7 ms (%lld over)\n",
              static_cast<long long>(std::count_if(sorted.begin(), sorted.end(), [](double f) { return f > 16.7; })));
  // The distribution in 2-ms buckets.
  std::printf("\n%-12s %s\n", "bucket", "frames");
  for (int low = 0; low < 32; low += 2) {
    const auto n =
        std::count_if(sorted.begin(), sorted.end(), [&](double f) { return f >= low && f < low + 2; });
    if (n) std::printf("%2d-%2d ms     %lld\n", low, low + 2, static_cast<long long>(n));
  }
  const auto slow = std::count_if(sorted.begin(), sorted.end(), [](double f) { return f >= 32; });
  if (slow) std::printf(">= 32 ms     %lld\n", static_cast<long long>(slow));
  return 0;
}
