#include "ui/PayDisc.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>

#include <cmath>
#include <map>
#include <tuple>

namespace brisel::ui {

namespace {

// The discs' pictures of one window, a child of it, so that they go with it. Used on the window's
// own (GUI) thread only.
class WindowDiscs : public QObject {
  Q_OBJECT

 public:
  using Key = std::tuple<QRgb, QRgb, double, double>;
  explicit WindowDiscs(QObject* parent) : QObject(parent) {}
  std::map<Key, QImage> pictures;

  static WindowDiscs& of(QQuickWindow& window) {
    if (auto* found = window.findChild<WindowDiscs*>(QString(), Qt::FindDirectChildrenOnly)) return *found;
    return *new WindowDiscs(&window);
  }
};

}  // namespace

PayDisc::PayDisc(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void PayDisc::setStart(const QColor& color) {
  if (start_ == color) return;
  start_ = color;
  emit colorsChanged();
  redraw();
}

void PayDisc::setEnd(const QColor& color) {
  if (end_ == color) return;
  end_ = color;
  emit colorsChanged();
  redraw();
}

void PayDisc::setDrawn(bool drawn) {
  if (drawn_ == drawn) return;
  drawn_ = drawn;
  emit drawnChanged();
  redraw();
}

QImage PayDisc::picture(const QColor& start, const QColor& end, double size, double ratio) {
  const int pixels = static_cast<int>(std::ceil(size * ratio - 1e-9));
  if (size <= 0 || ratio <= 0 || pixels < 1) return {};
  QImage out(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(ratio);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::Antialiasing);
  // The gradient runs along the diagonal from the top left to the bottom right, between the points
  // where it meets the circle.
  const double radius = size / 2;
  const QPointF centre(radius, radius);
  const QPointF toCorner(radius / std::sqrt(2.0), radius / std::sqrt(2.0));
  QLinearGradient fill(centre - toCorner, centre + toCorner);
  fill.setColorAt(0, start);
  fill.setColorAt(1, end);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawEllipse(QRectF(0, 0, size, size));
  // The ring lies inside the disc's edge, one point wide.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.06), 1));
  painter.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
  return out;
}

QImage PayDisc::windowPicture(QQuickWindow& window, const QColor& start, const QColor& end, double size,
                              double ratio) {
  auto& pictures = WindowDiscs::of(window).pictures;
  const WindowDiscs::Key key{start.rgba(), end.rgba(), size, ratio};
  if (const auto found = pictures.find(key); found != pictures.end()) return found->second;
  if (pictures.size() >= static_cast<std::size_t>(kept)) pictures.clear();
  QImage made = picture(start, end, size, ratio);
  pictures.emplace(key, made);
  return made;
}

void PayDisc::redraw() {
  // The picture is fetched on the GUI thread, before the frame's sync hands it to the scene.
  polish();
}

void PayDisc::updatePolish() {
  QImage next;
  // A hidden disc, or one not drawn, fetches no picture.
  if (QQuickWindow* shown = window(); shown && drawn_ && isVisible())
    next = windowPicture(*shown, start_, end_, std::min(width(), height()), shown->effectiveDevicePixelRatio());
  if (next.cacheKey() == picture_.cacheKey()) return;
  picture_ = next;
  pictureChanged_ = true;
  update();
}

void PayDisc::geometryChange(const QRectF& now, const QRectF& before) {
  QQuickItem::geometryChange(now, before);
  if (now.size() != before.size()) redraw();
}

void PayDisc::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged || change == ItemVisibleHasChanged) redraw();
}

QSGNode* PayDisc::updatePaintNode(QSGNode* node, UpdatePaintNodeData*) {
  if (picture_.isNull()) {
    delete node;
    return nullptr;
  }
  auto* image = static_cast<QSGImageNode*>(node);
  if (!image) {
    image = window()->createImageNode();
    image->setOwnsTexture(true);
    image->setFiltering(QSGTexture::Linear);
    pictureChanged_ = true;
  }
  if (pictureChanged_) {
    image->setTexture(window()->createTextureFromImage(picture_));
    pictureChanged_ = false;
  }
  // Centred in the item, a pixel of the picture to a device pixel: a picture of a size that is
  // not a whole number of pixels is a little larger than the disc drawn in its top left corner.
  const double side = std::min(width(), height());
  const double shown = picture_.width() / picture_.devicePixelRatio();
  image->setRect(QRectF((width() - side) / 2, (height() - side) / 2, shown, shown));
  return image;
}

}  // namespace brisel::ui

#include "PayDisc.moc"
