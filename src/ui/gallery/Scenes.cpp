#include "ui/gallery/Scenes.h"

#include <QEventLoop>
#include <QTimer>

#include <future>
#include <memory>

namespace brisel::gallery {

namespace {

// Work a scene holds up until its picture is taken (a read or a signing that is still running),
// let go right after it.
std::vector<std::function<void()>> afterPicture;

}  // namespace

void settle(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

std::function<void()> heldUntilPicture() {
  auto release = std::make_shared<std::promise<void>>();
  auto released = release->get_future().share();
  afterPicture.push_back([release] { release->set_value(); });
  return [released] { released.wait(); };
}

void releaseHeldWork() {
  for (auto& release : afterPicture) release();
  afterPicture.clear();
}

Scene acting(std::string name, QString source, int width, int height, SetUp setUp,
             std::function<void(QQuickItem&)> afterLoad) {
  Scene scene{std::move(name), std::move(source), width, height, std::move(setUp)};
  scene.afterLoad = std::move(afterLoad);
  return scene;
}

std::vector<QQuickItem*> itemsNamed(QQuickItem* item, const QString& name) {
  std::vector<QQuickItem*> found;
  if (!item) return found;
  if (item->objectName() == name) found.push_back(item);
  for (auto* child : item->childItems()) {
    auto more = itemsNamed(child, name);
    found.insert(found.end(), more.begin(), more.end());
  }
  return found;
}

void namedAda(app::AppModel& model, app::ToastCenter&) { model.setUser("Ada"); }

std::function<void(model::ModelStore&)> selectedIs(model::ModelStore::State state, std::int64_t received,
                                                   std::int64_t total) {
  return [=](model::ModelStore& store) {
    const auto id = store.selectedID().get();
    if (total) store.setTotal(id, total);
    if (received) store.setReceived(id, received);
    store.setState(id, state);
  };
}

}  // namespace brisel::gallery
