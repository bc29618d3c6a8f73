// The user's words and a model's output through the money rules: no crash, and the promises the
// guards rest on hold for any text.
#include "core/tools/MoneyIntent.h"
#include "core/tools/RecipientTable.h"
#include "core/agent/ScriptedAgent.h"
#include "core/tools/ToolChat.h"
#include "core/tools/ToolGuard.h"
#include "core/tools/ToolResult.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace brisel::core;

namespace {
bool hasFileTag(std::string_view text) {
  std::string lower(text);
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("<file>") != std::string::npos;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Stripped text never keeps a file frame; defused text never opens one.
  if (hasFileTag(ToolChat::withoutFiles(text)) || hasFileTag(ToolChat::fileSafe(text))) std::abort();
  const auto rows = RecipientTable::parse(text);
  for (const auto& row : rows) {
    if (!RecipientTable::looksLikeAddress(row.address)) std::abort();
    if (!row.amount.empty() && RecipientTable::amount(row.amount) != row.amount) std::abort();
  }
  // A file's rows are some of the rows the same text gives when pasted.
  for (const auto& row : RecipientTable::fileRows(text)) {
    const bool pasted = std::any_of(rows.begin(), rows.end(), [&](const auto& r) {
      return r.line == row.line && r.address == row.address;
    });
    if (!pasted) std::abort();
  }
  // Every argument text the rules build is a JSON object without repeated keys.
  for (const auto& arguments : {MoneyIntent::depositArguments(text), MoneyIntent::withdrawArguments(text),
                                MoneyIntent::multisendArguments(text)}) {
    if (!arguments) continue;
    const auto value = JSONValue::parseLenient(*arguments);
    if (!value || !value->isObject() || ToolGuard::hasDuplicateKeys(*value)) std::abort();
  }
  (void)MoneyIntent::parts(text);
  (void)ToolChat::claimsDone(text, true);
  (void)ToolChat::claimsPrepared(text, true);
  (void)ToolChat::numbersBacked(text, {BriselPrompt::Tool{std::string(text)}});
  (void)ScriptedAgent::memoryItem(text);
  const auto cleaned = ToolResult::clean(text);
  if (JSONValue::parse(text) && !JSONValue::parse(cleaned)) std::abort();
  (void)ToolGuard::userTyped(text.substr(0, size / 2), text.substr(size / 2));
  return 0;
}
