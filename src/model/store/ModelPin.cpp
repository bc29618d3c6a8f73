/*
 * Converts pins to and from JSON and builds the compiled-in pins from the catalog tables. Every
 * field but a file's pieces is required when reading, so one incomplete file entry makes the whole
 * pin fail to decode.
 */
#include "model/store/ModelPin.h"

#include "model/CatalogData.h"

namespace brisel::model {

void to_json(core::Json& j, const ModelPin::File& file) {
  j = core::ObjectWriter()
          .put("path", file.path)
          .put("size", file.size)
          .put("sha256", file.sha256)
          .put("pieces", file.pieces)
          .take();
}

void from_json(const core::Json& j, ModelPin::File& file) {
  const core::ObjectReader reader(j);
  file.path = reader.required<std::string>("path");
  file.size = reader.required<std::int64_t>("size");
  file.sha256 = reader.required<std::string>("sha256");
  file.pieces = reader.optional<std::vector<std::string>>("pieces");
}

void to_json(core::Json& j, const ModelPin& pin) {
  j = core::ObjectWriter()
          .put("revision", pin.revision)
          .put("pieceSize", pin.pieceSize)
          .put("files", pin.files)
          .take();
}

void from_json(const core::Json& j, ModelPin& pin) {
  const core::ObjectReader reader(j);
  pin.revision = reader.required<std::string>("revision");
  pin.pieceSize = reader.required<std::int64_t>("pieceSize");
  pin.files = reader.required<std::vector<ModelPin::File>>("files");
}

namespace {

ModelPin pinOf(const catalog_data::Model& model) {
  ModelPin pin{std::string(model.revision), model.pieceSize, {}};
  for (int i = 0; i < model.fileCount; ++i) {
    const auto& f = model.files[i];
    ModelPin::File file{std::string(f.path), f.size, std::string(f.sha256), std::nullopt};
    // A null pointer means the file has no piece digests; pieces then stays unset instead of
    // becoming an empty list. Otherwise the pointer pair copies exactly pieceCount strings.
    if (f.pieces) file.pieces = std::vector<std::string>(f.pieces, f.pieces + f.pieceCount);
    pin.files.push_back(std::move(file));
  }
  return pin;
}

}  // namespace

namespace ModelPins {

// The map is built on the first call, which C++ makes thread-safe for a local static, and the
// returned reference stays good until the program exits. Keys have the owner "/" name form of
// ModelSpec::id.
const std::map<std::string, ModelPin>& all() {
  static const auto pins = [] {
    const std::string owner(catalog_data::owner);
    return std::map<std::string, ModelPin>{
        {owner + "/" + std::string(catalog_data::full.name), pinOf(catalog_data::full)},
        {owner + "/" + std::string(catalog_data::lite.name), pinOf(catalog_data::lite)},
    };
  }();
  return pins;
}

}  // namespace ModelPins

}  // namespace brisel::model
