// Which renderer draws the window: the OpenGL renderers that run on the processor, and the
// environment's own choice, which stands.
#include "ui/WindowGraphics.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace brisel::ui {
namespace {

TEST(WindowGraphics, OnlyTheRenderersThatRunOnTheProcessorCountAsSoftware) {
  struct Case {
    const char* renderer;
    bool software;
  };
  // GL_RENDERER texts as drivers give them; several hardware ones name LLVM, their shader compiler.
  const std::vector<Case> cases{
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"llvmpipe (LLVM 11.0.1, 128 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
      {"D3D12 (Microsoft Basic Render Driver)", true},
      {"Google SwiftShader", true},
      {"LLVMPIPE (LLVM 15.0.6, 256 BITS)", true},
      {"AMD Radeon RX 6800 XT (navi21, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
      {"SVGA3D; build: RELEASE;  LLVM;", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
      {"virgl (Intel(R) Iris(R) Xe Graphics (TGL GT2))", false},
      {"D3D12 (NVIDIA GeForce RTX 3060)", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowGraphics::softwareRasterizer(QString::fromUtf8(c.renderer)), c.software) << c.renderer;
  }
}

// Sets one variable for the test's length and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) before_ = qgetenv(name);
    qputenv(name, value);
  }
  ~ScopedVariable() {
    if (before_)
      qputenv(name_, *before_);
    else
      qunsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<QByteArray> before_;
};

TEST(WindowGraphics, QtsOwnVariablesChooseAndTheirChoiceStands) {
  for (const char* name : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND"}) {
    ScopedVariable unset[] = {{"QT_QUICK_BACKEND", ""}, {"QMLSCENE_DEVICE", ""}, {"QSG_RHI_BACKEND", ""}};
    EXPECT_FALSE(WindowGraphics::chosenByEnvironment());
    ScopedVariable chosen(name, "opengl");
    EXPECT_TRUE(WindowGraphics::chosenByEnvironment()) << name;
    // The display's OpenGL is not even asked, and nothing is chosen over the variable.
    const WindowGraphics::Choice choice = WindowGraphics::choose();
    EXPECT_TRUE(choice.renderer.isEmpty()) << name;
    EXPECT_FALSE(choice.software) << name;
  }
}

}  // namespace
}  // namespace brisel::ui
