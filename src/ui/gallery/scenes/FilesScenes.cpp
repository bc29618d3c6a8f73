#include "ui/gallery/Scenes.h"

#include "app/AppRoot.h"
#include "app/files/FileViewerState.h"
#include "ui/fixtures/SampleFiles.h"

#include <QCoreApplication>

namespace brisel::gallery {

namespace {

// The library holding the sample files, newest first in the order picked; `open` names the files
// opened as tabs (the last one in front), and `lost` a file whose copy is gone.
std::function<void(app::AppRoot&)> library(std::vector<std::string> open = {}, std::string lost = {}) {
  return [open = std::move(open), lost = std::move(lost)](app::AppRoot& root) {
    auto& store = *root.library();
    fixtures::importSampleFiles(store, std::nullopt, [] { QCoreApplication::processEvents(); });
    for (const auto& file : store.files()) {
      if (file.name == lost) std::filesystem::remove(store.folder() / file.stored);
    }
    for (const auto& name : open)
      for (const auto& file : store.files())
        if (file.name == name) store.open(file);
  };
}

// The library with one more file whose name is longer than any row or tab has room for, open as a
// tab beside the notes when `open`.
std::function<void(app::AppRoot&)> longNamed(bool open) {
  return [open](app::AppRoot& root) {
    library()(root);
    auto& store = *root.library();
    const auto picked = store.folder().parent_path() / "picked-long";
    const auto file =
        picked / "Quarterly household budget for the flat by the harbour, with every receipt since January.md";
    std::filesystem::create_directories(picked);
    fixtures::writeFile(file, "# Budget\n\nRent, food, the boat.\n");
    fixtures::importNow(store, {file}, std::nullopt, [] { QCoreApplication::processEvents(); });
    if (!open) return;
    for (const auto& name : {std::string("notes.md"), file.filename().string()})
      for (const auto& f : store.files())
        if (f.name == name) store.open(f);
  };
}

Scene page(std::string name, std::function<void(app::AppRoot&)> state,
           std::function<void(QQuickItem&)> afterLoad = {}) {
  return {.name = std::move(name),
          .source = rootView,
          .width = 1180,
          .height = 860,
          .setUp =
              [](app::AppModel& model, app::ToastCenter& toasts) {
                namedAda(model, toasts);
                model.openPage("files");
              },
          .afterLoad = std::move(afterLoad),
          .state = std::move(state)};
}

// The viewer showing `file` in front of a second tab, at `zoom`.
Scene viewer(std::string name, std::string file, double zoom, std::string lost = {}) {
  const std::string other = file == "notes.md" ? "main.py" : "notes.md";
  return page(std::move(name), library({other, file}, std::move(lost)), [zoom](QQuickItem& root) {
    if (auto* state = find<app::FileViewerState>(root)) state->setZoom(zoom);
  });
}

}  // namespace

std::vector<Scene> filesScenes() {
  std::vector<Scene> scenes{
      page("files-empty", {}),
      page("files-filled", library()),
      page("files-long-name", longNamed(false)),
      page("files-viewer-long-name", longNamed(true)),
      page("files-no-match", library(),
           [](QQuickItem& root) {
             for (auto* page : itemsNamed(&root, "filesPage"))
               if (auto* list = page->property("list").value<QObject*>()) list->setProperty("query", "zebra");
           }),
      viewer("files-viewer-pdf", "brief.pdf", 1.0),
      // The table's end, with the footer that says how many rows it shows.
      page("files-viewer-table-footer", library({"notes.md", "ledger.csv"}),
           [](QQuickItem& root) {
             settle(300);
             for (auto* list : itemsNamed(&root, "filePage"))
               QMetaObject::invokeMethod(list, "positionViewAtEnd");
           }),
  };
  for (const auto& [zoom, label] :
       std::vector<std::pair<double, std::string>>{{0.5, "50"}, {1.0, "100"}, {2.0, "200"}}) {
    scenes.push_back(viewer("files-viewer-text-" + label, "notes.md", zoom));
    scenes.push_back(viewer("files-viewer-code-" + label, "main.py", zoom));
    scenes.push_back(viewer("files-viewer-table-" + label, "ledger.csv", zoom));
    scenes.push_back(viewer("files-viewer-image-" + label, "harbour.png", zoom));
    scenes.push_back(viewer("files-viewer-unreadable-" + label, "notes.md", zoom, "notes.md"));
  }
  return scenes;
}

}  // namespace brisel::gallery
