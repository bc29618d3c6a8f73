// The model's output through the tool-call splitter and the output filter, in chunks chosen by the
// input: no crash, and no chunk makes the filter show text once it is finished.
#include "core/tools/OutputFilter.h"
#include "core/tools/ToolCallStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace brisel::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const unsigned step = data[0] % 16 + 1;  // chunk length
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  ToolCallStream stream({"get_price", "calculator"});
  OutputFilter filter;
  const auto take = [&](const std::vector<ToolCallStream::Piece>& pieces) {
    for (const auto& piece : pieces) {
      if (const auto* t = std::get_if<ToolCallStream::Text>(&piece)) {
        const bool wasFinished = filter.finished();
        const std::string shown = filter.push(t->text);
        if (wasFinished && !shown.empty()) std::abort();
      } else if (const auto* c = std::get_if<ToolCallStream::Call>(&piece)) {
        if (!c->call.arguments.isObject() || c->call.name.empty()) std::abort();
        (void)c->call.rendered();
      }
    }
  };
  for (std::size_t i = 0; i < text.size(); i += step) take(stream.push(text.substr(i, step)));
  take(stream.finish());
  (void)filter.newTurn();
  (void)filter.flush();
  return 0;
}
