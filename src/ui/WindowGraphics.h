#pragma once

#include <QString>
#include <QStringView>

namespace brisel::ui {

// Which renderer draws the window. Qt Quick draws through OpenGL wherever the display offers it, and
// a display without a graphics processor offers it too, through a rasterizer that runs on the
// processor (Mesa's llvmpipe in a virtual machine, on a remote or a virtual display). There every
// shader and every state the first frame uses is compiled to machine code before that frame shows,
// most of a second on a first launch and a third of one later, and each frame is drawn whole.
// Qt Quick's software renderer draws with QPainter, only what changed, and compiles nothing: on
// such a display the window uses it, as the offscreen views (the gallery, the views' tests) do.
namespace WindowGraphics {

// Whether `renderer`, an OpenGL driver's GL_RENDERER text, names a rasterizer that runs on the
// processor.
bool softwareRasterizer(QStringView renderer);

// Whether this run's scene graph is chosen by Qt's own variables already (QT_QUICK_BACKEND,
// QMLSCENE_DEVICE, QSG_RHI_BACKEND): a person's choice, kept as it is.
bool chosenByEnvironment();

// The display's OpenGL renderer, as a context made current on an offscreen surface names it (the
// application's shared context where it has one, so that none is made for the question); empty
// without OpenGL. On the GUI thread, once the application is made.
QString openGlRenderer();

// What choose() found and did.
struct Choice {
  QString renderer;       // the display's OpenGL renderer, empty when it was not asked
  bool software = false;  // whether the window draws with the software renderer
};

// Chooses the software renderer when the display's OpenGL is a software rasterizer and the
// environment chose nothing. On the GUI thread, once the application is made and before the first
// window is.
Choice choose();

}  // namespace WindowGraphics
}  // namespace brisel::ui
