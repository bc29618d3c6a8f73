#include "model/runtime/ModelContainer.h"

#include "model/runtime/RowStreams.h"
#include "model/runtime/RuntimeError.h"

namespace brisel::runtime {

std::shared_ptr<ModelContainer> ModelFactory::loadContainer(const std::filesystem::path& directory,
                                                            const TokenizerLoader& tokenizerLoader) const {
  std::error_code error;
  if (!std::filesystem::is_directory(directory, error))
    throw RuntimeError("The model folder does not exist.");
  ModelContext context;
  context.model = LanguageModel::load(directory, pool_);
  // The model reads its files: a copy in rows that an earlier version laid out only takes disk.
  discardRowStreams(directory);
  context.configuration = context.model->configuration();
  if (tokenizerLoader) context.tokenizer = tokenizerLoader(directory);
  context.directory = directory;
  return std::make_shared<ModelContainer>(std::move(context));
}

}  // namespace brisel::runtime
