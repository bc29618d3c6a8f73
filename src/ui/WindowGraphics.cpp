/*
 * Asks the display's OpenGL for its renderer name and switches Qt Quick to its software renderer
 * when that name is a known software rasterizer's. An empty name matches none, so a failed query
 * leaves Qt's default in place.
 */
#include "ui/WindowGraphics.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <memory>

namespace brisel::ui::WindowGraphics {

bool softwareRasterizer(QStringView renderer) {
  // Mesa's rasterizers (llvmpipe also under zink, whose name quotes the Vulkan device's), the older
  // Mesa one, WARP under the Direct3D 12 driver of a Windows host's Linux, and Google's.
  for (const QStringView name :
       {u"llvmpipe", u"softpipe", u"Software Rasterizer", u"Basic Render Driver", u"SwiftShader"}) {
    if (renderer.contains(name, Qt::CaseInsensitive)) return true;
  }
  return false;
}

bool chosenByEnvironment() {
  for (const char* name : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND"}) {
    if (!qEnvironmentVariableIsEmpty(name)) return true;
  }
  return false;
}

QString openGlRenderer() {
  QOffscreenSurface surface;
  surface.create();
  if (!surface.isValid()) return {};
  QOpenGLContext* context = QOpenGLContext::globalShareContext();
  // Declared after the surface, so a context made here is destroyed before it.
  std::unique_ptr<QOpenGLContext> own;
  if (!context) {
    own = std::make_unique<QOpenGLContext>();
    if (!own->create()) return {};
    context = own.get();
  }
  if (!context->makeCurrent(&surface)) return {};
  const auto* text = reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
  // Copied while the context is still current, as the driver owns the text.
  QString renderer = text ? QString::fromUtf8(text) : QString();
  context->doneCurrent();
  return renderer;
}

Choice choose() {
  // Returns before any context is made, so `renderer` stays empty here.
  if (chosenByEnvironment()) return {};
  Choice choice{.renderer = openGlRenderer()};
  choice.software = softwareRasterizer(choice.renderer);
  // Qt Quick takes this setting only before the first window's scene graph starts.
  if (choice.software) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  return choice;
}

}  // namespace brisel::ui::WindowGraphics
