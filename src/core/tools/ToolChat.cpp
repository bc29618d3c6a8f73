/*
 * Keeps one conversation (system text, history, config) behind mutex_, renders it into prompts,
 * and works out which payees the user's messages give. Public methods that touch this state take
 * the lock themselves, while promptLocked() expects it to be held already, because the mutex is
 * not recursive. The payee and file helpers are static and work on plain strings, so they need no
 * lock. They rest on the file frame: an intro with the file's name, then the content between the
 * file tags, matched without regard to ASCII case.
 */
#include "core/tools/ToolChat.h"

#include "core/text/Graphemes.h"
#include "core/tools/MoneyIntent.h"
#include "core/tools/RecipientTable.h"
#include "core/tools/TypedFigure.h"
#include "core/text/TextPattern.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>

namespace brisel::core {

namespace {

constexpr std::string_view kFileOpen = "<file>";
constexpr std::string_view kFileClose = "</file>";
constexpr std::string_view kFileIntro = "The user attached the file";

// Byte offset of `needle` (ASCII) in `text` from `from`, ignoring ASCII case; npos when absent.
std::size_t findFolded(std::string_view text, std::string_view needle, std::size_t from = 0) {
  if (needle.size() > text.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    bool equal = true;
    for (std::size_t k = 0; k < needle.size(); ++k) {
      if (platform::asciiLower(text[i + k]) != platform::asciiLower(needle[k])) {
        equal = false;
        break;
      }
    }
    if (equal) return i;
  }
  return std::string_view::npos;
}

// Steps on from each hit to the next and keeps the last one at or after `from`; npos when there is
// none.
std::size_t rfindFolded(std::string_view text, std::string_view needle, std::size_t from) {
  std::size_t last = std::string_view::npos;
  for (std::size_t at = findFolded(text, needle, from); at != std::string_view::npos;
       at = findFolded(text, needle, at + 1)) {
    last = at;
  }
  return last;
}

std::string replacingFolded(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t hit = findFolded(text, from); hit != std::string_view::npos;
       hit = findFolded(text, from, at)) {
    out.append(text, at, hit - at);
    out += to;
    // The search resumes after the match in the source text, so a replacement is never scanned
    // again.
    at = hit + from.size();
  }
  out.append(text, at);
  return out;
}

}  // namespace

ToolChat::ToolChat(std::string system, Config config, std::shared_ptr<AgentClock> clock)
    : config_(std::move(config)),
      system_(std::move(system)),
      toolNames_([&] {
        // Reads config_, not the parameter, which has been moved from by now; this relies on
        // config_ being declared before toolNames_. The set is const, so toolNames() can hand it
        // out without the lock, and setConfig() leaves it as it is.
        std::set<std::string> names;
        if (config_.tools) {
          for (auto& name : BriselPrompt::names(*config_.tools)) names.insert(std::move(name));
        }
        return names;
      }()),
      clock_(clock ? std::move(clock) : AgentClock::system()) {}

ToolChat::Config ToolChat::config() const {
  std::lock_guard lock(mutex_);
  return config_;
}

void ToolChat::setConfig(Config config) {
  std::lock_guard lock(mutex_);
  config_ = std::move(config);
}

std::vector<BriselPrompt::Message> ToolChat::history() const {
  std::lock_guard lock(mutex_);
  return history_;
}

std::vector<BriselPrompt::Message> ToolChat::messages() const {
  std::lock_guard lock(mutex_);
  std::vector<BriselPrompt::Message> out{BriselPrompt::System{system_}};
  out.insert(out.end(), history_.begin(), history_.end());
  return out;
}

std::string ToolChat::system() const {
  std::lock_guard lock(mutex_);
  return system_;
}

void ToolChat::setSystem(std::string text) {
  std::lock_guard lock(mutex_);
  // A running conversation keeps the system text it began with. Of several texts set meanwhile,
  // the last one waits in nextSystem_ for reset().
  if (history_.empty()) {
    system_ = std::move(text);
    nextSystem_.reset();
  } else {
    nextSystem_ = std::move(text);
  }
}

void ToolChat::setFamily(BriselPrompt::Family family) {
  std::lock_guard lock(mutex_);
  if (config_.family != family) config_.family = family;
}

void ToolChat::reset() {
  std::lock_guard lock(mutex_);
  history_.clear();
  if (nextSystem_) {
    system_ = std::move(*nextSystem_);
    nextSystem_.reset();
  }
}

std::string ToolChat::prompt(bool tools) const {
  std::lock_guard lock(mutex_);
  return promptLocked(tools);
}

// The caller holds mutex_. Approval words are replaced after rendering, so the length
// trimHistory() measures is that of the final prompt.
std::string ToolChat::promptLocked(bool tools) const {
  std::vector<BriselPrompt::Message> all{BriselPrompt::System{system_}};
  all.insert(all.end(), history_.begin(), history_.end());
  return withBioWord(BriselPrompt::render(all, tools ? config_.tools : std::nullopt, config_.family, true));
}

std::string ToolChat::systemTurn() const {
  std::lock_guard lock(mutex_);
  return withBioWord(
      BriselPrompt::render({BriselPrompt::System{system_}}, config_.tools, config_.family, false));
}

std::string ToolChat::withBioWord(std::string_view rendered) {
  using platform::PlatformWords;
  return text::replacingAll(rendered, PlatformWords::tunedApprovalWord, PlatformWords::approvalWord);
}

void ToolChat::append(BriselPrompt::Message message) {
  std::lock_guard lock(mutex_);
  history_.push_back(std::move(message));
}

namespace {
// Every user turn of `history`, each passed through `view`, one a line.
std::string joinedUserTexts(const std::vector<BriselPrompt::Message>& history,
                            std::string (*view)(std::string_view)) {
  std::string out;
  // A flag rather than a test for empty output: a first turn that is only a file yields "", and
  // its line break must still be written.
  bool first = true;
  for (const auto& message : history) {
    if (const auto* user = std::get_if<BriselPrompt::User>(&message)) {
      if (!first) out += '\n';
      out += view(user->text);
      first = false;
    }
  }
  return out;
}
}  // namespace

std::string ToolChat::userText() const {
  std::lock_guard lock(mutex_);
  return joinedUserTexts(history_, &ToolChat::withoutFiles);
}

// Returns copies, so the pattern work of the payee rules runs after the lock is released.
std::vector<std::string> ToolChat::userMessages() const {
  std::vector<std::string> messages;
  std::lock_guard lock(mutex_);
  for (const auto& message : history_) {
    if (const auto* user = std::get_if<BriselPrompt::User>(&message)) messages.push_back(user->text);
  }
  return messages;
}

std::string ToolChat::userTextWithFiles() const { return withPaidFiles(userMessages()); }

std::vector<RecipientTable::Row> ToolChat::paidRows() const { return paidFileRows(userMessages()); }

namespace {

// The attached file's name as the message's frame gives it ("payees.csv"), without the notes in
// parentheses after it; none for a message without a file.
std::optional<std::string> attachedName(std::string_view message) {
  if (findFolded(message.substr(0, kFileIntro.size()), kFileIntro) != 0) return std::nullopt;
  const auto open = findFolded(message, kFileOpen);
  if (open == std::string_view::npos) return std::nullopt;
  // The intro holds no tag, so `open` lies at or past its end and the subtraction can't wrap. "
  // payees.csv (first 50 rows):" loses its colon, then everything from " (", and leaves
  // "payees.csv".
  std::string line(message.substr(kFileIntro.size(), open - kFileIntro.size()));
  line = text::trimmed(line);
  if (line.ends_with(":")) line.pop_back();
  if (line.ends_with(")")) {
    if (const auto notes = line.find(" ("); notes != std::string::npos) line.erase(notes);
  }
  line = text::trimmed(line);
  if (line.empty()) return std::nullopt;
  return line;
}

// The payee rows read from every file frame of `message`.
std::vector<RecipientTable::Row> frameRows(std::string_view message) {
  std::vector<RecipientTable::Row> out;
  for (std::size_t open = findFolded(message, kFileOpen); open != std::string_view::npos;) {
    const std::size_t start = open + kFileOpen.size();
    // Takes the first closing tag after the opening one, where withoutFiles() takes the last. A
    // frame that is never closed runs to the end of the message.
    const auto close = findFolded(message, kFileClose, start);
    const auto body =
        message.substr(start, close == std::string_view::npos ? std::string_view::npos : close - start);
    for (auto& row : RecipientTable::fileRows(body)) out.push_back(std::move(row));
    if (close == std::string_view::npos) break;
    open = findFolded(message, kFileOpen, close + kFileClose.size());
  }
  return out;
}

}  // namespace

std::vector<RecipientTable::Row> ToolChat::paidFileRows(const std::vector<std::string>& messages) {
  if (messages.empty()) return {};
  const auto& latest = messages.back();
  const auto words = withoutFiles(latest);
  // Only a message about a money move pays a file: a question about one ("what's in this file?")
  // makes none of its rows a payee.
  if (!asksMoneyMove(words) && !TypedFigure::namesAmount(words) && !MoneyIntent::asksToMultisend(words))
    return {};
  // The chat's files in the order they came; a frame without a readable name can't be named.
  std::vector<std::string> names;
  // Runs parallel to `names`: names[k] belongs to messages[at[k]]. An unreadable name is therefore
  // stored as "" and not skipped, or the chosen index would point at another file. With files in
  // messages 0 and 2, `at` is {0, 2} and choice index 1 means message 2.
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (findFolded(messages[i], kFileOpen) == std::string::npos) continue;
    names.push_back(attachedName(messages[i]).value_or(""));
    at.push_back(i);
  }
  const bool attachedNow = !at.empty() && at.back() == messages.size() - 1;
  const auto choice = MoneyIntent::paidFile(latest, names, attachedNow);
  // Any other outcome, such as an unclear choice, pays no one.
  if (choice.kind != MoneyIntent::FileChoice::Kind::pay) return {};
  return frameRows(messages[at[choice.index]]);
}

std::string ToolChat::withPaidFiles(const std::vector<std::string>& messages) {
  if (messages.empty()) return {};
  // Payees come from this message only: an address typed in an earlier question is not typed now.
  std::string out = withoutFiles(messages.back());
  for (const auto& row : paidFileRows(messages)) {
    out += '\n';
    out += row.address;
  }
  return out;
}

bool ToolChat::speaksOfFile(std::string_view words) {
  // A file's own name ("payees.csv") is no talk of "the csv".
  static const TextPattern name(R"([\w-]+\.[a-z0-9]{2,8}\b)");
  static const TextPattern generic(R"(\b(file|attachment|attached|csv|spreadsheet|sheet|xlsx|list|rows?)\b)");
  std::string plain;
  std::size_t from = 0;
  const std::string lowered = text::lowercased(words);
  // Each file name gives way to a space, which keeps its neighbours apart. "pay payees.csv" leaves
  // no "csv" to match, while "pay the csv" still does.
  for (const auto& match : name.all(lowered)) {
    plain.append(lowered, from, match.begin - from);
    plain += ' ';
    from = match.end;
  }
  plain.append(lowered, from);
  return generic.search(plain);
}

std::string ToolChat::withoutFiles(std::string_view text) {
  std::string out(text);
  while (true) {
    const auto open = findFolded(out, kFileOpen);
    if (open == std::string::npos) return out;
    // A message that begins with the intro loses it together with the frame; otherwise the cut
    // starts at the tag, and words before it stay. This is tested anew each round, on the
    // shortened text.
    const bool framed =
        out.size() >= kFileIntro.size() && findFolded(out.substr(0, kFileIntro.size()), kFileIntro) == 0;
    const std::size_t start = framed ? 0 : open;
    const auto close = rfindFolded(out, kFileClose, open + kFileOpen.size());
    const std::size_t end = close == std::string::npos ? out.size() : close + kFileClose.size();
    out.erase(start, end - start);
  }
}

std::string ToolChat::fileSafe(std::string_view text) {
  return replacingFolded(replacingFolded(text, kFileClose, "</ file>"), kFileOpen, "< file>");
}

// Unlike withPaidFiles(), this takes the rows of every frame, whatever the message asks for.
std::string ToolChat::withFileRows(std::string_view text) {
  std::string out = withoutFiles(text);
  for (const auto& row : frameRows(text)) {
    out += '\n';
    out += row.address;
  }
  return out;
}

// Drops the oldest exchanges once the prompt exceeds its budget, and tells whether any went. The
// length always includes the tool list, and is counted in graphemes, not bytes.
bool ToolChat::trimHistory() {
  std::lock_guard lock(mutex_);
  // A negative limit becomes 0 before the cast, which would otherwise turn it into a huge budget.
  const auto budget = static_cast<std::size_t>(std::max(config_.maxPromptChars, 0));
  auto length = graphemeCount(promptLocked(true));
  if (length <= budget) return false;
  // Trimming goes on below the limit, so that it isn't needed again at every turn: with 22000
  // characters it starts above 22000 and aims for 15400.
  const std::size_t target = budget * 7 / 10;
  bool removed = false;
  while (length > target) {
    if (history_.size() < 2) break;
    // Cuts just before the next user turn, so an exchange goes as a whole and no reply or tool
    // result is left without its question. The search starts at the second message, so every cut
    // removes at least one.
    auto next = std::find_if(history_.begin() + 1, history_.end(),
                             [](const auto& m) { return std::holds_alternative<BriselPrompt::User>(m); });
    // The latest user turn and what follows it always stay, even if the prompt is then still over
    // budget.
    if (next == history_.end()) break;
    history_.erase(history_.begin(), next);
    removed = true;
    length = graphemeCount(promptLocked(true));
  }
  return removed;
}

}  // namespace brisel::core
